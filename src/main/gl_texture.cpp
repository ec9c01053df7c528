// Texture upload through the same OpenGL function loader the toolkit's
// renderer uses (loaded when the renderer starts).
#include <cstdint>

#include "imgui_impl_opengl3_loader.h"
#include "main/window.h"

// The loader declares only what the renderer needs; the rest of the
// constants are the standard values.
#ifndef GL_CLAMP_TO_EDGE
#define GL_CLAMP_TO_EDGE 0x812F
#endif
#ifndef GL_TEXTURE_WRAP_S
#define GL_TEXTURE_WRAP_S 0x2802
#endif
#ifndef GL_TEXTURE_WRAP_T
#define GL_TEXTURE_WRAP_T 0x2803
#endif
#ifndef GL_UNPACK_ALIGNMENT
#define GL_UNPACK_ALIGNMENT 0x0CF5
#endif

namespace kavro {

std::optional<TextureHandle> upload_texture(const RgbaImage& image) {
  if (image.width <= 0 || image.height <= 0 || image.pixels.empty()) return std::nullopt;
  if (!imgl3wProcs.gl.GenTextures) return std::nullopt;
  GLuint tex = 0;
  glGenTextures(1, &tex);
  if (!tex) return std::nullopt;
  glBindTexture(GL_TEXTURE_2D, tex);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               image.pixels.data());
  return reinterpret_cast<TextureHandle>(static_cast<std::uintptr_t>(tex));
}

std::optional<TextureHandle> adopt_texture(RgbaImage&& image) { return upload_texture(image); }

}  // namespace kavro
