/*
 * Rasterises Dear ImGui draw data in software into an opaque 0xFFRRGGBB pixel buffer. render
 * clears the buffer, maps each draw command's clip rectangle to pixels, and hands every three
 * indices to a Triangle. The Triangle maps positions by DisplayPos and FramebufferScale and fills
 * the covered pixel centres using edge functions. Colour and texture coordinates are interpolated
 * by barycentric weights, textures are sampled bilinearly, and each result is blended over the
 * buffer. Texture ids are addresses of Texture records: fonts_ for the font atlas and entries of
 * textures_ for added images.
 */
#include "render/soft_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace kavro::soft {
namespace {

using Texture = Renderer::Texture;

struct Colour {
  float r, g, b, a;  // 0..1, straight alpha
};

Colour unpack(ImU32 c) {
  constexpr float k = 1.0f / 255.0f;
  return {static_cast<float>((c >> IM_COL32_R_SHIFT) & 0xFF) * k,
          static_cast<float>((c >> IM_COL32_G_SHIFT) & 0xFF) * k,
          static_cast<float>((c >> IM_COL32_B_SHIFT) & 0xFF) * k,
          static_cast<float>((c >> IM_COL32_A_SHIFT) & 0xFF) * k};
}

Colour operator*(Colour x, Colour y) { return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a}; }

Colour mix(Colour x, Colour y, float t) {
  return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t,
          x.a + (y.a - x.a) * t};
}

Colour texel(const Texture& t, int x, int y) {
  x = std::clamp(x, 0, t.width - 1);
  y = std::clamp(y, 0, t.height - 1);
  const unsigned char* p =
      t.data + (static_cast<std::size_t>(y) * t.width + x) * static_cast<std::size_t>(t.channels);
  constexpr float k = 1.0f / 255.0f;
  // A one-channel texture, such as the alpha-only font atlas, reads as white with that alpha, so
  // the vertex colour tints the glyphs.
  if (t.channels == 1) return {1.0f, 1.0f, 1.0f, p[0] * k};
  return {p[0] * k, p[1] * k, p[2] * k, p[3] * k};
}

// Bilinear sample at texture coordinates (u, v), edges clamped; no texture
// samples as opaque white.
Colour sample(const Texture* t, float u, float v) {
  if (!t || !t->data || t->width <= 0 || t->height <= 0) return {1.0f, 1.0f, 1.0f, 1.0f};
  // The half-texel shift puts texel centres at whole numbers: with width 4, u = 0.5 gives x = 1.5,
  // an even mix of texels 1 and 2.
  const float x = u * static_cast<float>(t->width) - 0.5f;
  const float y = v * static_cast<float>(t->height) - 0.5f;
  const float fx0 = std::floor(x), fy0 = std::floor(y);
  const int x0 = static_cast<int>(fx0), y0 = static_cast<int>(fy0);
  const float fx = x - fx0, fy = y - fy0;
  const Colour top = mix(texel(*t, x0, y0), texel(*t, x0 + 1, y0), fx);
  const Colour bottom = mix(texel(*t, x0, y0 + 1), texel(*t, x0 + 1, y0 + 1), fx);
  return mix(top, bottom, fy);
}

std::uint32_t to8(float v) {
  return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

std::uint32_t pack(float r, float g, float b) {
  return 0xFF000000u | to8(r) << 16 | to8(g) << 8 | to8(b);
}

// dst = src * src.a + dst * (1 - src.a)
void blend(std::uint32_t& dst, Colour s) {
  if (s.a <= 0.0f) return;
  if (s.a >= 1.0f) {
    dst = pack(s.r, s.g, s.b);
    return;
  }
  // The destination is treated as opaque and its alpha is never read. For example, red at alpha
  // 0.5 over black gives a red value of 128.
  constexpr float k = 1.0f / 255.0f;
  const float keep = 1.0f - s.a;
  dst = pack(s.r * s.a + static_cast<float>((dst >> 16) & 0xFF) * k * keep,
             s.g * s.a + static_cast<float>((dst >> 8) & 0xFF) * k * keep,
             s.b * s.a + static_cast<float>(dst & 0xFF) * k * keep);
}

struct Point {
  double x, y;
};

// Twice the signed area of (a, b, p): positive when p lies to the same side
// of a→b as the third corner of a triangle of positive area.
double edge(Point a, Point b, Point p) {
  return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}

// Of the two triangles sharing the edge a→b (they see it in opposite
// directions), the one that owns pixel centres lying exactly on it.
bool owns_edge(Point a, Point b) { return b.y > a.y || (b.y == a.y && b.x > a.x); }

struct Clip {
  int x0, y0, x1, y1;  // pixels [x0, x1) x [y0, y1)
};

class Triangle {
 public:
  // Keeps pointers to the three vertices, so they must outlive the Triangle. Positions become
  // framebuffer pixels as (pos - offset) * scale.
  Triangle(const ImDrawVert& a, const ImDrawVert& b, const ImDrawVert& c, ImVec2 offset,
           ImVec2 scale)
      : v_{&a, &b, &c} {
    for (int i = 0; i < 3; ++i) {
      p_[i] = {(static_cast<double>(v_[i]->pos.x) - offset.x) * scale.x,
               (static_cast<double>(v_[i]->pos.y) - offset.y) * scale.y};
    }
    area_ = edge(p_[0], p_[1], p_[2]);
    if (area_ < 0) {  // either winding is drawn
      // Swapping two corners makes the area positive, so points inside give positive edge
      // functions for either winding.
      std::swap(v_[1], v_[2]);
      std::swap(p_[1], p_[2]);
      area_ = -area_;
    }
  }

  void draw(std::uint32_t* pixels, int stride, const Clip& clip, const Texture* tex) const {
    if (!(area_ > 0)) return;
    const double min_x = std::min({p_[0].x, p_[1].x, p_[2].x});
    const double max_x = std::max({p_[0].x, p_[1].x, p_[2].x});
    const double min_y = std::min({p_[0].y, p_[1].y, p_[2].y});
    const double max_y = std::max({p_[0].y, p_[1].y, p_[2].y});
    // The box is widened by one pixel past the ceiling and then cut to the clip. The span test and
    // the per-pixel test below decide actual coverage.
    const int x0 = std::max(clip.x0, static_cast<int>(std::floor(min_x)));
    const int x1 = std::min(clip.x1, static_cast<int>(std::ceil(max_x)) + 1);
    const int y0 = std::max(clip.y0, static_cast<int>(std::floor(min_y)));
    const int y1 = std::min(clip.y1, static_cast<int>(std::ceil(max_y)) + 1);
    if (x0 >= x1 || y0 >= y1) return;

    // Edge i is opposite corner i; its function is that corner's weight.
    const Point from[3] = {p_[1], p_[2], p_[0]};
    const Point to[3] = {p_[2], p_[0], p_[1]};
    bool owned[3];
    // owns_edge picks one of the two triangles that share an edge, so a centre lying on it is
    // drawn once and a translucent seam is not blended twice.
    for (int i = 0; i < 3; ++i) owned[i] = owns_edge(from[i], to[i]);

    const bool one_colour = v_[0]->col == v_[1]->col && v_[1]->col == v_[2]->col;
    const bool one_texel = !tex || (v_[0]->uv.x == v_[1]->uv.x && v_[1]->uv.x == v_[2]->uv.x &&
                                    v_[0]->uv.y == v_[1]->uv.y && v_[1]->uv.y == v_[2]->uv.y);
    const Colour c[3] = {unpack(v_[0]->col), unpack(v_[1]->col), unpack(v_[2]->col)};
    const Colour fixed = c[0] * sample(tex, v_[0]->uv.x, v_[0]->uv.y);
    // A constant triangle has one colour, computed once. If it is fully transparent nothing is
    // drawn; if it is opaque it is written without blending.
    const bool constant = one_colour && one_texel;
    if (constant && fixed.a <= 0.0f) return;
    const std::uint32_t opaque = pack(fixed.r, fixed.g, fixed.b);

    for (int y = y0; y < y1; ++y) {
      const double py = y + 0.5;
      // The columns where every edge function can be non-negative: each is
      // linear in x, so its sign changes once along the row.
      double lo = x0, hi = x1 - 1;
      for (int i = 0; i < 3; ++i) {
        // Along the row each edge function equals at0 + slope * x for column x, because at0 is
        // taken at the centre of column 0.
        const double slope = -(to[i].y - from[i].y);              // d/dx
        const double at0 = edge(from[i], to[i], Point{0.5, py});  // value at x = 0
        if (slope > 0) {
          // With a positive slope the function is non-negative from -at0 / slope on. The extra
          // column covers rounding, and the exact test below still decides. For example, at0 = -10
          // and slope = 4 give a lo of at least 1.
          lo = std::max(lo, std::floor(-at0 / slope) - 1);
        } else if (slope < 0) {
          hi = std::min(hi, std::ceil(-at0 / slope) + 1);
        } else if (at0 < 0) {
          // A horizontal edge with a negative value puts the whole row outside, so the span is
          // made empty.
          hi = lo - 1;
        }
      }
      if (lo > hi) continue;
      std::uint32_t* row = pixels + static_cast<std::size_t>(y) * stride;
      for (int x = static_cast<int>(lo); x <= static_cast<int>(hi); ++x) {
        const Point p{x + 0.5, py};
        double w[3];
        bool inside = true;
        for (int i = 0; i < 3 && inside; ++i) {
          w[i] = edge(from[i], to[i], p);
          // A centre exactly on an edge counts only for the owning triangle. The loop stops at the
          // first failing edge, so w is complete only when the pixel is inside.
          inside = w[i] > 0 || (w[i] == 0 && owned[i]);
        }
        if (!inside) continue;
        if (constant) {
          if (fixed.a >= 1.0f) {
            row[x] = opaque;
          } else {
            blend(row[x], fixed);
          }
          continue;
        }
        // w[i] / area_ is the weight of corner i. l2 is taken as the remainder so the three
        // weights sum to one.
        const float l0 = static_cast<float>(w[0] / area_);
        const float l1 = static_cast<float>(w[1] / area_);
        const float l2 = 1.0f - l0 - l1;
        Colour col = one_colour ? c[0]
                                : Colour{c[0].r * l0 + c[1].r * l1 + c[2].r * l2,
                                         c[0].g * l0 + c[1].g * l1 + c[2].g * l2,
                                         c[0].b * l0 + c[1].b * l1 + c[2].b * l2,
                                         c[0].a * l0 + c[1].a * l1 + c[2].a * l2};
        if (one_texel) {
          col = col * sample(tex, v_[0]->uv.x, v_[0]->uv.y);
        } else {
          const float u = v_[0]->uv.x * l0 + v_[1]->uv.x * l1 + v_[2]->uv.x * l2;
          const float v = v_[0]->uv.y * l0 + v_[1]->uv.y * l1 + v_[2]->uv.y * l2;
          col = col * sample(tex, u, v);
        }
        blend(row[x], col);
      }
    }
  }

 private:
  const ImDrawVert* v_[3];
  Point p_[3];
  double area_ = 0;
};

}  // namespace

// The Texture points at the atlas's own alpha-8 pixels without copying them. The id given to the
// atlas is the address of fonts_, which render casts back.
void Renderer::set_font_atlas(ImFontAtlas& atlas) {
  unsigned char* pixels = nullptr;
  int width = 0, height = 0;
  atlas.GetTexDataAsAlpha8(&pixels, &width, &height);
  fonts_ = Texture{width, height, 1, pixels, {}};
  atlas.SetTexID(static_cast<ImTextureID>(&fonts_));
}

ImTextureID Renderer::add_texture(int width, int height, const unsigned char* rgba) {
  if (width <= 0 || height <= 0 || !rgba) return nullptr;
  return add_texture(
      width, height,
      std::vector<unsigned char>(rgba, rgba + static_cast<std::size_t>(width) * height * 4));
}

ImTextureID Renderer::add_texture(int width, int height, std::vector<unsigned char> rgba) {
  // A non-positive size, or a buffer shorter than width * height * 4 bytes, gets no texture and a
  // null id.
  if (width <= 0 || height <= 0 ||
      rgba.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
    return nullptr;
  }
  Texture& t = textures_.emplace_back();
  t.width = width;
  t.height = height;
  t.channels = 4;
  t.owned = std::move(rgba);
  t.data = t.owned.data();
  return static_cast<ImTextureID>(&t);
}

void Renderer::render(const ImDrawData& data, int width, int height, std::uint32_t clear_rgb) {
  width_ = std::max(0, width);
  height_ = std::max(0, height);
  // The whole buffer is refilled with the opaque clear colour on each call, even when nothing is
  // drawn.
  pixels_.assign(static_cast<std::size_t>(width_) * height_, 0xFF000000u | clear_rgb);
  if (width_ == 0 || height_ == 0) return;
  const ImVec2 offset = data.DisplayPos;
  const ImVec2 scale = data.FramebufferScale;
  for (int n = 0; n < data.CmdListsCount; ++n) {
    const ImDrawList* list = data.CmdLists[n];
    for (const ImDrawCmd& cmd : list->CmdBuffer) {
      if (cmd.UserCallback) {
        // The reset sentinel is skipped because there is no render state to reset; any other
        // callback runs in order with the commands.
        if (cmd.UserCallback != ImDrawCallback_ResetRenderState) cmd.UserCallback(list, &cmd);
        continue;
      }
      // The clip rectangle as the OpenGL renderer's scissor box takes it.
      const float cx0 = (cmd.ClipRect.x - offset.x) * scale.x;
      const float cy0 = (cmd.ClipRect.y - offset.y) * scale.y;
      const float cx1 = (cmd.ClipRect.z - offset.x) * scale.x;
      const float cy1 = (cmd.ClipRect.w - offset.y) * scale.y;
      if (cx1 <= cx0 || cy1 <= cy0) continue;
      // Position and size are truncated separately. ClipRect x from 10.7 to 50.2 at scale 1 gives
      // x0 = 10 and x1 = 10 + 39 = 49, because the size 39.5 truncates to 39.
      const int ix = static_cast<int>(cx0), iy = static_cast<int>(cy0);
      const Clip clip{std::max(0, ix), std::max(0, iy),
                      std::min(width_, ix + static_cast<int>(cx1 - cx0)),
                      std::min(height_, iy + static_cast<int>(cy1 - cy0))};
      if (clip.x0 >= clip.x1 || clip.y0 >= clip.y1) continue;
      const auto* tex = static_cast<const Texture*>(cmd.GetTexID());
      const ImDrawIdx* idx = list->IdxBuffer.Data + cmd.IdxOffset;
      const ImDrawVert* vtx = list->VtxBuffer.Data + cmd.VtxOffset;
      // Only whole triples are drawn. Indices are relative to the command's VtxOffset, and each
      // triangle uses this command's clip and texture.
      for (unsigned i = 0; i + 2 < cmd.ElemCount; i += 3) {
        Triangle(vtx[idx[i]], vtx[idx[i + 1]], vtx[idx[i + 2]], offset, scale)
            .draw(pixels_.data(), width_, clip, tex);
      }
    }
  }
}

}  // namespace kavro::soft
