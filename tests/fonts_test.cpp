// Every character of every text the program shows has a glyph in every face
// it may be drawn in: the texts are the string literals of the sources.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "imgui.h"
#include "platform/text.h"
#include "shell/style.h"

namespace kavro {
namespace {

namespace fs = std::filesystem;

// The code points above ASCII in the sources of the parts that draw or
// produce texts (the platform layer's tables of letters are no texts).
std::set<char32_t> characters_in_sources() {
  std::set<char32_t> found;
  std::error_code ec;
  for (const char* dir : {"shell", "pages", "failure", "engine", "discovery", "main"})
    for (const auto& entry :
         fs::recursive_directory_iterator(fs::path(KAVRO_SOURCE_DIR) / "src" / dir, ec)) {
      if (!entry.is_regular_file(ec)) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      std::stringstream ss;
      ss << in.rdbuf();
      std::u16string u = text::to_utf16(ss.str());
      for (std::size_t i = 0; i < u.size(); ++i) {
        char32_t c = u[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < u.size()) {
          c = 0x10000 + ((c - 0xD800) << 10) + (u[i + 1] - 0xDC00);
          ++i;
        }
        if (c > 0x7E) found.insert(c);
      }
    }
  return found;
}

TEST(Fonts, EveryCharacterOfTheTextsHasAGlyph) {
  std::set<char32_t> chars = characters_in_sources();
  // The texts use Cyrillic and these signs; the scan must have seen them.
  for (char32_t c : {U'Ш', U'ё', U'«', U'»', U'—', U'…', U'•', U'→', U'·'}) {
    EXPECT_TRUE(chars.count(c)) << "U+" << std::hex << static_cast<unsigned>(c);
  }
  ImGuiContext* ctx = ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  style::load_fonts(io, 1.0f);
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
  ASSERT_NE(pixels, nullptr);
  struct Face {
    style::Face face;
    float size;
  } faces[] = {{style::Face::Regular, 14}, {style::Face::Regular, 12}, {style::Face::Strong, 17},
               {style::Face::Strong, 24},  {style::Face::Italic, 12},  {style::Face::Mono, 12},
               {style::Face::Mono, 11}};
  for (const Face& f : faces) {
    ImFont* font = style::font(f.face, f.size);
    ASSERT_NE(font, nullptr);
    for (char32_t c : chars) {
      // Emoji and other signs outside the basic plane are not texts of the
      // program (only test data), and the toolkit's 16-bit glyphs cannot hold them.
      if (c > 0xFFFF) continue;
      EXPECT_NE(font->FindGlyphNoFallback(static_cast<ImWchar>(c)), nullptr)
          << "no glyph for U+" << std::hex << static_cast<unsigned>(c) << " in face "
          << static_cast<int>(f.face) << " size " << std::dec << f.size;
    }
  }
  ImGui::DestroyContext(ctx);
}

}  // namespace
}  // namespace kavro

namespace kavro {
namespace {

// Moving to a monitor of another scale makes the fonts anew at that scale.
TEST(Fonts, ReloadedForAnotherScale) {
  ImGuiContext* ctx = ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  for (float scale : {1.0f, 2.0f, 1.5f}) {
    style::load_fonts(io, scale);
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    ASSERT_NE(pixels, nullptr);
    EXPECT_FLOAT_EQ(style::scale(), scale);
    EXPECT_FLOAT_EQ(style::font(style::Face::Regular, 14)->FontSize, 14 * scale);
    EXPECT_FLOAT_EQ(style::font(style::Face::Strong, 24)->FontSize, 24 * scale);
    EXPECT_EQ(io.FontDefault, style::font(style::Face::Regular, style::kPlainSize));
    EXPECT_FLOAT_EQ(style::px(28), 28 * scale);
  }
  style::load_fonts(io, 1.0f);
  ImGui::DestroyContext(ctx);
}

}  // namespace
}  // namespace kavro
