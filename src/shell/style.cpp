/*
 * Builds and serves the shared look. add_fonts fills an atlas and a file-level list of loaded
 * fonts, recording each face with its logical size and fixing the scale. font() picks the nearest
 * logical size from that list, and px() multiplies by the same scale. The remaining functions draw
 * with that state: style colours, labels, gaps, cards built on two draw-list channels, and
 * buttons. add_fonts must run before any lookup; otherwise font() falls back to the context's
 * default font.
 */
#include "shell/style.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "a11y/tree.h"
#include "imgui_internal.h"
#include "shell/fonts_data.h"

namespace kavro::style {
namespace {

// One atlas entry: its face, its logical (unscaled) size, and the font the atlas returned.
struct LoadedFont {
  Face face;
  float size;
  ImFont* font;
};

// Shared by add_fonts, which fills it, and by font() and use_loaded_fonts, which read it. A
// function-local static is built on first use, whichever thread calls first.
std::vector<LoadedFont>& loaded() {
  static std::vector<LoadedFont> fonts;
  return fonts;
}
// Set only by add_fonts; px() and scale() read it.
float g_scale = 1.0f;

// Latin with Latin-1, Cyrillic, general punctuation (— … • ·), arrows (→),
// the numero sign and the replacement character, which the fonts carry
// under kReplacementStandIn as well as under U+FFFD (see CMakeLists.txt):
// loaded under U+FFFD, it would make every font's glyph index 64K entries
// long.
// clang-format off
const ImWchar kGlyphRanges[] = {
    kReplacementStandIn, kReplacementStandIn,
    0x0020, 0x00FF, 0x0400, 0x052F, 0x2010, 0x2027, 0x2030, 0x203A,
    0x2116, 0x2116, 0x2190, 0x2193, 0,
};
// clang-format on
// The product's name: Basic Latin.
const ImWchar kProductNameRanges[] = {kReplacementStandIn, kReplacementStandIn, 0x0020, 0x007E, 0};

// One row of the font table: which face, where its embedded bytes come from, the logical sizes to
// rasterise, and the glyph ranges.
struct FaceSizes {
  Face face;
  std::span<const std::byte> (*data)();
  std::vector<float> sizes;
  const ImWchar* ranges;
};

ImVec4 to_vec4(ImU32 c) { return ImGui::ColorConvertU32ToFloat4(c); }

}  // namespace

ImFontConfig glyph_config() {
  ImFontConfig cfg;
  cfg.FontDataOwnedByAtlas = false;  // the bytes live as long as the process
  cfg.OversampleH = 1;
  cfg.OversampleV = 1;
  cfg.PixelSnapH = true;
  return cfg;
}

void add_fonts(ImFontAtlas& atlas, float scale) {
  // A zero or negative scale is treated as 1, so px() never returns zero for a positive logical
  // size.
  g_scale = scale > 0.0f ? scale : 1.0f;
  // The atlas and the loaded list are cleared together, so every entry in loaded() points into the
  // current atlas.
  atlas.Clear();
  loaded().clear();
  // Sizes are logical. Strong appears in two rows: the product-name row adds a separate 24 font
  // that carries only Basic Latin.
  const FaceSizes faces[] = {
      {Face::Regular, fonts_data::regular, {kPlainSize, 8, 10, 11, 12, 13}, kGlyphRanges},
      {Face::Strong, fonts_data::bold, {10, 14, 17}, kGlyphRanges},
      {Face::Strong, fonts_data::bold, {kProductNameSize}, kProductNameRanges},
      {Face::Italic, fonts_data::italic, {12}, kGlyphRanges},
      {Face::Mono, fonts_data::mono, {11, 12}, kGlyphRanges},
  };
  for (const FaceSizes& f : faces) {
    std::span<const std::byte> bytes = f.data();
    if (bytes.empty()) continue;  // a damaged image: the toolkit's own font stands in
    for (float size : f.sizes) {
      ImFontConfig cfg = glyph_config();
      ImFont* font = atlas.AddFontFromMemoryTTF(const_cast<std::byte*>(bytes.data()),
                                                static_cast<int>(bytes.size()),
                                                std::round(size * g_scale), &cfg, f.ranges);
      // Every character the font lacks (U+FFFD included) is drawn as the
      // replacement character.
      if (font) font->FallbackChar = kReplacementStandIn;
      // The logical size is stored, not the pixel size, so font() can be asked in the same units
      // the pages use.
      loaded().push_back({f.face, size, font});
    }
  }
  // When every embedded image is empty, the toolkit's own font keeps the atlas from being empty.
  if (loaded().empty()) atlas.AddFontDefault();
}

void load_fonts(ImGuiIO& io, float scale) {
  add_fonts(*io.Fonts, scale);
  use_loaded_fonts(io);
}

void use_loaded_fonts(ImGuiIO& io) {
  // Without fonts of its own the toolkit takes the first of the atlas.
  io.FontDefault = loaded().empty() ? nullptr : font(Face::Regular, kPlainSize);
}

// Nearest logical size within the face. Because the test is strict <, ties go to the earlier
// entry: Regular 9 is equally close to 8 and 10, and 8 was loaded first, so 8 wins. Strong 20
// gives 17 (distance 3) over 24 (distance 4).
ImFont* font(Face face, float size) {
  ImFont* best = nullptr;
  float best_diff = 1e9f;
  for (const LoadedFont& f : loaded()) {
    if (f.face != face) continue;
    float diff = std::fabs(f.size - size);
    if (diff < best_diff) {
      best = f.font;
      best_diff = diff;
    }
  }
  // A face with no loaded sizes falls back to the context's default font.
  return best ? best : ImGui::GetIO().FontDefault;
}

float scale() { return g_scale; }

void apply_style() {
  ImGuiStyle& s = ImGui::GetStyle();
  // Each metric goes through px(), so padding and rounding grow with the DPI scale along with the
  // fonts.
  s.FramePadding = ImVec2(px(6), px(4));
  s.ItemSpacing = ImVec2(px(8), px(6));
  s.WindowPadding = ImVec2(px(8), px(6));  // tooltips; the main panel sets its own
  s.WindowBorderSize = 0;
  s.FrameRounding = px(4);
  s.GrabRounding = px(4);
  s.PopupRounding = px(4);
  s.ChildRounding = px(8);
  s.Colors[ImGuiCol_WindowBg] = to_vec4(kWindowBackground);
  s.Colors[ImGuiCol_ChildBg] = to_vec4(kWhite);
  s.Colors[ImGuiCol_PopupBg] = to_vec4(kWhite);
  s.Colors[ImGuiCol_Text] = to_vec4(kTextDark);
  s.Colors[ImGuiCol_TextDisabled] = to_vec4(kTextFaint);
  s.Colors[ImGuiCol_Border] = to_vec4(kBorder);
  s.Colors[ImGuiCol_Separator] = to_vec4(kBorder);
  s.Colors[ImGuiCol_FrameBg] = to_vec4(kAccentTint);
  s.Colors[ImGuiCol_FrameBgHovered] = to_vec4(kAccent);
  s.Colors[ImGuiCol_FrameBgActive] = to_vec4(kAccentPressed);
  s.Colors[ImGuiCol_CheckMark] = to_vec4(kTextDark);
  s.Colors[ImGuiCol_Button] = to_vec4(kAccentTint);
  s.Colors[ImGuiCol_ButtonHovered] = to_vec4(kAccent);
  s.Colors[ImGuiCol_ButtonActive] = to_vec4(kAccentPressed);
  s.Colors[ImGuiCol_TextSelectedBg] = to_vec4(kAccentTint);
  s.Colors[ImGuiCol_PlotHistogram] = to_vec4(kAccent);
  s.Colors[ImGuiCol_NavHighlight] = to_vec4(kAccent);
}

void label(std::string_view text, float size, ImU32 colour, Face face) {
  ImGui::PushFont(font(face, size));
  // A colour of 0 means the current text colour is kept and nothing is pushed.
  if (colour) ImGui::PushStyleColor(ImGuiCol_Text, colour);
  // Wrap at the window's edge unless a panel (a card) set its own edge.
  bool own_wrap = ImGui::GetCurrentWindow()->DC.TextWrapPos < 0.0f;
  if (own_wrap) ImGui::PushTextWrapPos(0.0f);
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  // Each label is also reported to the screen reader's tree.
  a11y::text(text);
  if (own_wrap) ImGui::PopTextWrapPos();
  if (colour) ImGui::PopStyleColor();
  ImGui::PopFont();
}

// Worked example at scale 1 with ItemSpacing.y 6: the cursor sits at 100 after an item, so
// space(10) moves it to 100 − 6 + 10 = 104. A second space(10) right after finds the cursor at the
// recorded end and adds no spacing, giving 114.
void space(float logical) {
  // Item spacing is added after every item; a requested gap replaces it
  // (once: two gaps in a row add up).
  static ImGuiWindow* last_window = nullptr;
  static float last_end = -1.0f;
  ImGuiWindow* w = ImGui::GetCurrentWindow();
  bool after_gap = w == last_window && w->DC.CursorPos.y == last_end;
  float spacing = after_gap ? 0.0f : ImGui::GetStyle().ItemSpacing.y;
  float y = w->DC.CursorPos.y - spacing + px(logical);
  last_window = w;
  last_end = y;
  ImGui::SetCursorScreenPos(ImVec2(w->DC.CursorPos.x, y));
  // Raising CursorMaxPos makes the window's content size include the gap even when no item follows
  // it.
  w->DC.CursorMaxPos.y = std::max(w->DC.CursorMaxPos.y, y);
}

namespace {
// Where a card began and its right edge, kept until end_card knows how tall the content was.
struct CardState {
  ImVec2 start;
  float right;
};
std::vector<CardState>& cards() {
  static std::vector<CardState> stack;
  return stack;
}
}  // namespace

// Content is drawn into channel 1 and the background into channel 0 later, because the fill's
// height is known only after the content. Every begin_card must be matched by end_card in the same
// window.
void begin_card() {
  ImDrawList* dl = ImGui::GetWindowDrawList();
  ImVec2 start = ImGui::GetCursorScreenPos();
  float right = start.x + ImGui::GetContentRegionAvail().x;
  cards().push_back({start, right});
  dl->ChannelsSplit(2);
  dl->ChannelsSetCurrent(1);
  float margin = px(14);
  ImGui::SetCursorScreenPos(ImVec2(start.x + margin, start.y + margin));
  ImGui::BeginGroup();
  // The wrap position is relative to the window, so the window's x is subtracted from the screen
  // coordinate.
  ImGui::PushTextWrapPos(right - margin - ImGui::GetWindowPos().x);
}

void end_card() {
  ImGui::PopTextWrapPos();
  ImGui::EndGroup();
  CardState card = cards().back();
  cards().pop_back();
  float margin = px(14);
  // The bottom edge is the content group's bottom plus the same 14-pixel margin used at the top.
  ImVec2 end(card.right, ImGui::GetItemRectMax().y + margin);
  ImDrawList* dl = ImGui::GetWindowDrawList();
  dl->ChannelsSetCurrent(0);
  dl->AddRectFilled(card.start, end, kWhite, px(8));
  dl->AddRect(card.start, end, kBorder, px(8), 0, 1.0f);
  // Merging puts channel 0 (fill and border) underneath the content that was drawn earlier into
  // channel 1.
  dl->ChannelsMerge();
  ImGui::SetCursorScreenPos(card.start);
  // The cursor goes back to the card's top-left corner, and a Dummy of the card's full size makes
  // the layout treat the whole card as one item.
  ImGui::Dummy(ImVec2(end.x - card.start.x, end.y - card.start.y));
}

bool button(std::string_view label, ButtonStyle button_style, bool enabled,
            std::string_view disabled_tooltip) {
  // The defaults are overridden by every case; Primary hovers to the pressed shade, and Secondary
  // is white with a border and dark text.
  ImU32 fill = kAccent, fill_hover = kAccent, fill_active = kAccentPressed, fg = kWhite;
  float border = 0.0f;
  switch (button_style) {
    case ButtonStyle::Primary:
      fill = kAccent;
      fill_hover = kAccentPressed;
      fill_active = kAccentPressed;
      break;
    case ButtonStyle::Danger:
      fill = kDanger;
      fill_hover = rgb(176, 52, 37);
      fill_active = rgb(158, 45, 31);
      break;
    case ButtonStyle::Secondary:
      fill = kWhite;
      fill_hover = kAccentTint;
      fill_active = kBorder;
      fg = kTextDark;
      border = 1.0f;
      break;
  }
  ImGui::PushFont(font(Face::Regular, 14));
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(px(14), px(8)));
  ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, px(8));
  ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, border);
  ImGui::PushStyleColor(ImGuiCol_Button, fill);
  ImGui::PushStyleColor(ImGuiCol_ButtonHovered, fill_hover);
  ImGui::PushStyleColor(ImGuiCol_ButtonActive, fill_active);
  ImGui::PushStyleColor(ImGuiCol_Text, fg);
  ImGui::PushStyleColor(ImGuiCol_Border, kBorder);
  if (!enabled) ImGui::BeginDisabled();
  // The label is also the toolkit's ID, so two buttons with the same label in one window share an
  // ID.
  std::string id(label);
  bool clicked = ImGui::Button(id.c_str());
  if (!enabled) ImGui::EndDisabled();
  // The tooltip text also becomes the screen reader's description of the disabled button.
  if (!enabled) a11y::set_last_description(disabled_tooltip);
  ImGui::PopStyleColor(5);
  ImGui::PopStyleVar(3);
  ImGui::PopFont();
  // Drawn after the disabled block so that the tooltip is not dimmed with it.
  if (!enabled && !disabled_tooltip.empty() &&
      ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) {
    ImGui::BeginTooltip();
    ImGui::TextUnformatted(disabled_tooltip.data(),
                           disabled_tooltip.data() + disabled_tooltip.size());
    ImGui::EndTooltip();
  }
  // A click cannot register while disabled, and enabled is checked here as well.
  return clicked && enabled;
}

}  // namespace kavro::style
