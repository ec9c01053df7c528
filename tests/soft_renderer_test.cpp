// The processor-drawn frames: solid fills exact, blending as OpenGL blends,
// clip rectangles, shared edges drawn once, textures sampled bilinearly, and
// a whole frame of the wizard's own style drawn with its fonts.
#include "render/soft_renderer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "imgui.h"
#include "imgui_internal.h"  // ImDrawListSharedData, for a draw list of our own
#include "shell/style.h"

namespace kavro::soft {
namespace {

constexpr std::uint32_t kClear = 0xFAFAF9;

std::uint32_t rgb(const Renderer& r, int x, int y) {
  return r.pixels()[static_cast<std::size_t>(y) * r.width() + x] & 0xFFFFFF;
}

// A draw list of our own, without a toolkit frame.
class Frame {
 public:
  Frame() : list_(&shared_) {
    shared_.TexUvWhitePixel = ImVec2(0, 0);
    list_._ResetForNewFrame();
    list_.PushClipRect(ImVec2(0, 0), ImVec2(64, 64));
    list_.PushTextureID(nullptr);
  }
  ImDrawList& list() { return list_; }
  void render(Renderer& r, int w = 64, int h = 64) {
    ImDrawList* lists[] = {&list_};
    ImDrawData data;
    data.Valid = true;
    data.CmdLists = lists;
    data.CmdListsCount = 1;
    data.TotalVtxCount = list_.VtxBuffer.Size;
    data.TotalIdxCount = list_.IdxBuffer.Size;
    data.DisplayPos = ImVec2(0, 0);
    data.DisplaySize = ImVec2(static_cast<float>(w), static_cast<float>(h));
    data.FramebufferScale = ImVec2(1, 1);
    r.render(data, w, h, kClear);
  }

 private:
  ImDrawListSharedData shared_;
  ImDrawList list_;
};

// Two triangles over [x0, x1) x [y0, y1) of one colour, sampling texel uv.
void quad(ImDrawList& l, float x0, float y0, float x1, float y1, ImU32 col,
          ImVec2 uv0 = ImVec2(0, 0), ImVec2 uv1 = ImVec2(0, 0)) {
  l.PrimReserve(6, 4);
  l.PrimRectUV(ImVec2(x0, y0), ImVec2(x1, y1), uv0, uv1, col);
}

TEST(SoftRenderer, SolidFillIsExactAndStaysInside) {
  Renderer r;
  Frame f;
  quad(f.list(), 10, 20, 30, 25, IM_COL32(59, 111, 214, 255));
  f.render(r);
  ASSERT_EQ(r.width(), 64);
  ASSERT_EQ(r.height(), 64);
  int inside = 0;
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      const bool in = x >= 10 && x < 30 && y >= 20 && y < 25;
      EXPECT_EQ(rgb(r, x, y), in ? 0x3B6FD6u : kClear) << x << "," << y;
      inside += in;
    }
  }
  EXPECT_EQ(inside, 100);
  EXPECT_EQ(r.pixels()[0] >> 24, 0xFFu);  // opaque
}

TEST(SoftRenderer, TranslucentBlendsAsOpenGLAndSharedEdgesOnce) {
  Renderer r;
  Frame f;
  // Half-transparent black over the clear colour, as two triangles sharing
  // a diagonal through pixel centres: blended once everywhere.
  quad(f.list(), 0, 0, 16, 16, IM_COL32(0, 0, 0, 128));
  // And two quads meeting at x = 40 (a shared vertical edge).
  quad(f.list(), 32, 0, 40, 8, IM_COL32(255, 0, 0, 128));
  quad(f.list(), 40, 0, 48, 8, IM_COL32(255, 0, 0, 128));
  f.render(r);
  // 250 * (1 - 128/255) = 124.5..., rounded as an 8-bit framebuffer rounds.
  const float a = 128.0f / 255.0f;
  auto expect = [a](float dst, float src) {
    return static_cast<std::uint32_t>((src / 255.0f * a + dst / 255.0f * (1 - a)) * 255.0f + 0.5f);
  };
  const std::uint32_t grey = expect(0xFA, 0) << 16 | expect(0xFA, 0) << 8 | expect(0xF9, 0);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) ASSERT_EQ(rgb(r, x, y), grey) << x << "," << y;
  const std::uint32_t pink = expect(0xFA, 255) << 16 | expect(0xFA, 0) << 8 | expect(0xF9, 0);
  for (int x = 32; x < 48; ++x) EXPECT_EQ(rgb(r, x, 4), pink) << x;
}

TEST(SoftRenderer, ClipRectangleCutsTheDrawing) {
  Renderer r;
  Frame f;
  f.list().PushClipRect(ImVec2(8, 8), ImVec2(20.7f, 12), true);
  quad(f.list(), 0, 0, 64, 64, IM_COL32(255, 255, 255, 255));
  f.list().PopClipRect();
  f.render(r);
  int white = 0;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) white += rgb(r, x, y) == 0xFFFFFF;
  // The scissor box takes whole pixels: x from 8, width (int)(12.7) = 12.
  EXPECT_EQ(white, 12 * 4);
  EXPECT_EQ(rgb(r, 8, 8), 0xFFFFFFu);
  EXPECT_EQ(rgb(r, 19, 11), 0xFFFFFFu);
  EXPECT_EQ(rgb(r, 20, 11), kClear);
  EXPECT_EQ(rgb(r, 7, 8), kClear);
}

TEST(SoftRenderer, TexturesSampleBilinearlyAndClampAtTheEdges) {
  Renderer r;
  // 2 x 1: opaque red, opaque blue.
  const unsigned char px[] = {255, 0, 0, 255, 0, 0, 255, 255};
  ImTextureID tex = r.add_texture(2, 1, px);
  ASSERT_NE(tex, nullptr);
  EXPECT_EQ(r.add_texture(0, 1, px), nullptr);
  EXPECT_EQ(r.add_texture(2, 2, std::vector<unsigned char>(px, px + 8)), nullptr);  // short
  Frame f;
  f.list().PushTextureID(tex);
  // One texel per pixel: the colours exactly.
  quad(f.list(), 0, 0, 2, 1, IM_COL32_WHITE, ImVec2(0, 0), ImVec2(1, 1));
  // Stretched over 8 pixels: red at the left edge (clamped), blue at the
  // right, a blend between.
  quad(f.list(), 0, 10, 8, 11, IM_COL32_WHITE, ImVec2(0, 0), ImVec2(1, 1));
  // Tinted: the vertex colour multiplies the texel.
  quad(f.list(), 0, 20, 1, 21, IM_COL32(255, 255, 255, 255), ImVec2(0.25f, 0.5f),
       ImVec2(0.25f, 0.5f));
  f.render(r);
  EXPECT_EQ(rgb(r, 0, 0), 0xFF0000u);
  EXPECT_EQ(rgb(r, 1, 0), 0x0000FFu);
  EXPECT_EQ(rgb(r, 0, 10), 0xFF0000u);
  EXPECT_EQ(rgb(r, 1, 10), 0xFF0000u);
  EXPECT_EQ(rgb(r, 7, 10), 0x0000FFu);
  const std::uint32_t mid = rgb(r, 4, 10);  // u = 4.5/8: a little more blue than red
  EXPECT_GT(mid & 0xFF, (mid >> 16) & 0xFF);
  EXPECT_GT((mid >> 16) & 0xFF, 0x40u);
  EXPECT_EQ(rgb(r, 0, 20), 0xFF0000u);  // the texel centre of red
}

TEST(SoftRenderer, DrawsAToolkitFrameWithTheProgramsFonts) {
  ImGuiContext* ctx = ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  style::load_fonts(io, 1.0f);
  Renderer r;
  r.set_font_atlas(*io.Fonts);
  EXPECT_NE(io.Fonts->TexID, nullptr);
  style::apply_style();
  io.DisplaySize = ImVec2(200, 80);
  io.DeltaTime = 1.0f / 60;
  ImGui::NewFrame();
  ImGui::SetNextWindowPos(ImVec2(0, 0));
  ImGui::SetNextWindowSize(ImVec2(200, 80));
  ImGui::Begin("frame", nullptr, ImGuiWindowFlags_NoDecoration);
  ImGui::TextUnformatted("Далее");
  ImGui::Button("Установить");
  ImGui::End();
  ImGui::Render();
  r.render(*ImGui::GetDrawData(), 200, 80, kClear);

  // The button's fill is the palette's tint, exactly, over a wide area; the
  // text left ink: dark pixels where the words are.
  const ImVec4 tint = ImGui::GetStyle().Colors[ImGuiCol_Button];
  const std::uint32_t tint_rgb = static_cast<std::uint32_t>(tint.x * 255 + 0.5f) << 16 |
                                 static_cast<std::uint32_t>(tint.y * 255 + 0.5f) << 8 |
                                 static_cast<std::uint32_t>(tint.z * 255 + 0.5f);
  int button = 0, ink = 0;
  for (int y = 0; y < 80; ++y) {
    for (int x = 0; x < 200; ++x) {
      const std::uint32_t c = rgb(r, x, y);
      button += c == tint_rgb;
      ink += ((c >> 16) & 0xFF) < 0x80 && ((c >> 8) & 0xFF) < 0x80 && (c & 0xFF) < 0x80;
    }
  }
  EXPECT_GT(button, 300);
  EXPECT_GT(ink, 40);
  ImGui::DestroyContext(ctx);
}

}  // namespace
}  // namespace kavro::soft
