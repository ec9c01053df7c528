// The toolkit's frames drawn by the processor into a picture in memory, for
// a window that shows pictures (Windows: a device-independent bitmap), with
// no graphics driver to load or to lack.
//
// What it draws matches the toolkit's OpenGL renderer: triangles with
// per-vertex colours, textures sampled bilinearly with clamped edges,
// straight-alpha blending (source alpha, one minus source alpha), each draw
// command cut to its clip rectangle. Pixel centres sit at +0.5; a pixel on
// an edge two triangles share is drawn by exactly one of them, so seams of
// translucent shapes are not blended twice. A triangle of one colour and one
// texel is filled with that colour exactly.
//
// One renderer per window, used from the window thread only.
#pragma once

#include <cstdint>
#include <list>
#include <vector>

#include "imgui.h"

namespace kavro::soft {

class Renderer {
 public:
  // Takes the atlas's pixels (built here if not yet) as the font texture
  // and gives the atlas its id. The atlas must outlive the renderer or be
  // given anew after it was rebuilt.
  void set_font_atlas(ImFontAtlas& atlas);

  // Keeps an RGBA picture (straight alpha, rows top to bottom, width *
  // height * 4 bytes) and returns its id for ImGui::Image. Null for an empty
  // picture or too few bytes. The first form takes a copy.
  ImTextureID add_texture(int width, int height, const unsigned char* rgba);
  ImTextureID add_texture(int width, int height, std::vector<unsigned char> rgba);

  // Draws a frame of width x height pixels: the clear colour (0xRRGGBB),
  // then the draw data. The picture stays valid until the next render.
  void render(const ImDrawData& data, int width, int height, std::uint32_t clear_rgb);

  int width() const { return width_; }
  int height() const { return height_; }
  // Row-major, top row first, one 0xAARRGGBB word per pixel (in memory B,
  // G, R, A: the layout of a 32-bit top-down bitmap); alpha is always 255.
  const std::uint32_t* pixels() const { return pixels_.data(); }

  struct Texture {
    int width = 0, height = 0;
    int channels = 0;  // 1: alpha only (white ink), 4: RGBA
    const unsigned char* data = nullptr;
    std::vector<unsigned char> owned;  // the pixels, when the renderer keeps them
  };

 private:
  std::list<Texture> textures_;  // stable addresses: an id is a Texture*
  Texture fonts_;
  std::vector<std::uint32_t> pixels_;
  int width_ = 0, height_ = 0;
};

}  // namespace kavro::soft
