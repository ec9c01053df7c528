// The high-contrast palette: made of the system's colours only, readable
// pairs kept apart, and taken up by the style.
#include <gtest/gtest.h>

#include "imgui.h"
#include "shell/palette.h"
#include "shell/style.h"
#include "support/headless_context.h"

namespace kavro::style {
namespace {

// The system's two usual high-contrast schemes.
constexpr SystemColours kBlack{rgb(0, 0, 0), rgb(255, 255, 255), rgb(26, 235, 255), rgb(0, 0, 0),
                               rgb(63, 242, 63)};
constexpr SystemColours kWhite{rgb(255, 255, 255), rgb(0, 0, 0), rgb(55, 0, 110),
                               rgb(255, 255, 255), rgb(96, 0, 0)};

TEST(HighContrastPalette, UsesOnlyTheSystemColoursInReadablePairs) {
  for (const SystemColours& s : {kBlack, kWhite}) {
    Palette p = high_contrast_palette(s);
    // Text on the window and on cards.
    for (ImU32 text : {p.text_dark, p.text_body, p.text_muted, p.success, p.warning, p.danger}) {
      EXPECT_EQ(text, s.window_text);
    }
    EXPECT_EQ(p.text_faint, s.gray_text);
    EXPECT_EQ(p.window_background, s.window);
    EXPECT_EQ(p.white, s.window) << "card fill";
    // Coloured buttons: letters (white) on the fill must differ.
    EXPECT_EQ(p.accent, s.highlight);
    EXPECT_EQ(s.highlight_text, p.white) << "letters on a primary button";
    EXPECT_NE(p.danger, p.white) << "letters on the removal button";
    EXPECT_NE(p.border, p.white) << "card borders show";
    EXPECT_NE(p.step_pending, p.window_background);
  }
}

TEST(HighContrastPalette, TheStyleFollowsThePaletteAndBack) {
  testing::HeadlessContext context;
  set_palette(high_contrast_palette(kBlack));
  apply_style();
  const ImGuiStyle& s = ImGui::GetStyle();
  auto u32 = [](const ImVec4& c) { return ImGui::ColorConvertFloat4ToU32(c); };
  EXPECT_EQ(u32(s.Colors[ImGuiCol_WindowBg]), kBlack.window);
  EXPECT_EQ(u32(s.Colors[ImGuiCol_Text]), kBlack.window_text);
  EXPECT_EQ(u32(s.Colors[ImGuiCol_ButtonHovered]), kBlack.highlight);
  EXPECT_EQ(kAccent, kBlack.highlight) << "the pages' named colours read the palette";

  set_palette(kDefaultPalette);
  apply_style();
  EXPECT_EQ(u32(ImGui::GetStyle().Colors[ImGuiCol_WindowBg]), rgb(250, 250, 249));
  EXPECT_EQ(kAccent, rgb(59, 111, 214));
}

}  // namespace
}  // namespace kavro::style
