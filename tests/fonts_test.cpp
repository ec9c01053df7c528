// Every character of every text the program shows has a glyph in every face
// it may be drawn in: the texts are the string literals of the sources.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <span>
#include <sstream>
#include <vector>

#include "imgui.h"
#include "platform/text.h"
#include "shell/fonts_data.h"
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

// A toolkit context with the program's fonts made at scale 1, and their
// atlas's alpha pixels.
struct LoadedFonts {
  LoadedFonts() : ctx(ImGui::CreateContext()) {
    style::load_fonts(ImGui::GetIO(), 1.0f);
    ImGui::GetIO().Fonts->GetTexDataAsAlpha8(&pixels, &width, &height);
  }
  ~LoadedFonts() { ImGui::DestroyContext(ctx); }
  LoadedFonts(const LoadedFonts&) = delete;
  LoadedFonts& operator=(const LoadedFonts&) = delete;

  ImGuiContext* ctx;
  unsigned char* pixels = nullptr;
  int width = 0, height = 0;
};

TEST(Fonts, EveryCharacterOfTheTextsHasAGlyph) {
  std::set<char32_t> chars = characters_in_sources();
  // The texts use Cyrillic and these signs; the scan must have seen them.
  for (char32_t c : {U'Ш', U'ё', U'«', U'»', U'—', U'…', U'•', U'→', U'·'}) {
    EXPECT_TRUE(chars.count(c)) << "U+" << std::hex << static_cast<unsigned>(c);
  }
  const LoadedFonts loaded;
  ASSERT_NE(loaded.pixels, nullptr);
  struct Face {
    style::Face face;
    float size;
  } faces[] = {{style::Face::Regular, 14}, {style::Face::Regular, 12}, {style::Face::Strong, 17},
               {style::Face::Italic, 12},  {style::Face::Mono, 12},    {style::Face::Mono, 11}};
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
  // The header's product name is the only text of its size, and all of its
  // font's glyphs are Basic Latin.
  const ImFont* name_font = style::font(style::Face::Strong, style::kProductNameSize);
  EXPECT_FLOAT_EQ(name_font->FontSize, style::kProductNameSize);
  for (char c : style::kProductName) {
    EXPECT_NE(name_font->FindGlyphNoFallback(static_cast<ImWchar>(c)), nullptr) << c;
  }
  for (const ImFontGlyph& g : name_font->Glyphs) {
    EXPECT_TRUE(g.Codepoint <= 0x7E || g.Codepoint == style::kReplacementStandIn) << g.Codepoint;
  }
}

}  // namespace
}  // namespace kavro

namespace kavro {
namespace {

// The alpha of a glyph's rectangle in the atlas `pixels` of `width` x
// `height`, row by row.
std::vector<unsigned char> glyph_pixels(const ImFontGlyph& g, const unsigned char* pixels,
                                        int width, int height) {
  const int x0 = static_cast<int>(std::lround(g.U0 * width));
  const int x1 = static_cast<int>(std::lround(g.U1 * width));
  const int y0 = static_cast<int>(std::lround(g.V0 * height));
  const int y1 = static_cast<int>(std::lround(g.V1 * height));
  std::vector<unsigned char> out;
  for (int y = y0; y < y1; ++y)
    out.insert(out.end(), pixels + y * width + x0, pixels + y * width + x1);
  return out;
}

// A character the fonts lack, U+FFFD among them, is drawn as the face's own
// replacement character, exactly as that glyph is made from U+FFFD; the
// fonts' glyph index stays short.
TEST(Fonts, CharactersTheFontsLackAreDrawnAsTheReplacementCharacter) {
  const LoadedFonts loaded;
  ASSERT_NE(loaded.pixels, nullptr);
  struct Face {
    style::Face face;
    float size;
    std::span<const std::byte> (*data)();
  } faces[] = {{style::Face::Regular, 14, fonts_data::regular},
               {style::Face::Strong, 17, fonts_data::bold},
               {style::Face::Italic, 12, fonts_data::italic},
               {style::Face::Mono, 12, fonts_data::mono}};
  for (const Face& f : faces) {
    SCOPED_TRACE(static_cast<int>(f.face));
    const ImFont* font = style::font(f.face, f.size);
    const ImFontGlyph* fallback = font->FallbackGlyph;
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(font->FindGlyph(0xFFFD), fallback);
    EXPECT_EQ(font->FindGlyph(0x4E2D), fallback);  // 中
    EXPECT_EQ(font->FindGlyph(0x0001), fallback);
    EXPECT_NE(font->FindGlyph(u'Ж'), fallback);
    EXPECT_LT(font->IndexLookup.Size, 0x2200);

    // The face's U+FFFD, made alone with the same settings.
    ImFontAtlas alone;
    const ImFontConfig cfg = style::glyph_config();
    static const ImWchar kReplacementOnly[] = {0xFFFD, 0xFFFD, 0};
    const std::span<const std::byte> bytes = f.data();
    ASSERT_FALSE(bytes.empty());
    alone.AddFontFromMemoryTTF(const_cast<std::byte*>(bytes.data()), static_cast<int>(bytes.size()),
                               font->FontSize, &cfg, kReplacementOnly);
    unsigned char* alone_pixels = nullptr;
    int aw = 0, ah = 0;
    alone.GetTexDataAsAlpha8(&alone_pixels, &aw, &ah);
    const ImFontGlyph* replacement = alone.Fonts[0]->FindGlyphNoFallback(0xFFFD);
    ASSERT_NE(replacement, nullptr);
    EXPECT_FLOAT_EQ(fallback->AdvanceX, replacement->AdvanceX);
    EXPECT_FLOAT_EQ(fallback->X0, replacement->X0);
    EXPECT_FLOAT_EQ(fallback->Y0, replacement->Y0);
    EXPECT_FLOAT_EQ(fallback->X1, replacement->X1);
    EXPECT_FLOAT_EQ(fallback->Y1, replacement->Y1);
    const std::vector<unsigned char> drawn =
        glyph_pixels(*fallback, loaded.pixels, loaded.width, loaded.height);
    EXPECT_FALSE(drawn.empty());
    EXPECT_EQ(drawn, glyph_pixels(*replacement, alone_pixels, aw, ah));
  }
}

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
