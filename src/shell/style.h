// The look shared by every page: palette, fonts and text sizes, the style
// adjustments, the card panel and the three button styles.
//
// Window thread only (the toolkit's context is not thread-safe).
#pragma once

#include <string_view>

#include "imgui.h"

namespace kavro::style {

// ---- Palette (opaque RGB) ----------------------------------------------------
inline constexpr ImU32 rgb(int r, int g, int b) { return IM_COL32(r, g, b, 255); }
inline constexpr ImU32 kTextDark = rgb(31, 31, 31);
inline constexpr ImU32 kTextBody = rgb(74, 74, 74);
inline constexpr ImU32 kTextMuted = rgb(107, 107, 107);
inline constexpr ImU32 kTextFaint = rgb(163, 161, 157);
inline constexpr ImU32 kAccent = rgb(59, 111, 214);
inline constexpr ImU32 kAccentPressed = rgb(47, 92, 184);
inline constexpr ImU32 kAccentTint = rgb(234, 240, 252);
inline constexpr ImU32 kSuccess = rgb(74, 139, 111);
inline constexpr ImU32 kWarning = rgb(199, 121, 26);
inline constexpr ImU32 kDanger = rgb(199, 64, 47);
inline constexpr ImU32 kBorder = rgb(231, 229, 226);
inline constexpr ImU32 kStepPending = rgb(199, 196, 191);
inline constexpr ImU32 kWindowBackground = rgb(250, 250, 249);
inline constexpr ImU32 kWhite = rgb(255, 255, 255);

// ---- Fonts -------------------------------------------------------------------
enum class Face { Regular, Strong, Italic, Mono };
// The size of "plain" text: the default font of the window.
inline constexpr float kPlainSize = 14.0f;

// Adds the embedded fonts to the context's atlas at every size the pages use,
// multiplied by `scale` (the monitor's DPI factor), with the Latin, Cyrillic
// and punctuation glyphs the texts need. The regular face at kPlainSize
// becomes the default font.
void load_fonts(ImGuiIO& io, float scale);
// The font of that face and logical size (the nearest loaded size).
ImFont* font(Face face, float size);
// The DPI factor the fonts were loaded with; logical sizes are multiplied by it.
float scale();
inline float px(float logical) { return logical * scale(); }

// ---- Style -------------------------------------------------------------------
// Adjusts the current style: button padding, widget colours, selection.
void apply_style();

// ---- Text --------------------------------------------------------------------
// A label in the given face, size and colour, wrapped at the available width.
void label(std::string_view text, float size = kPlainSize, ImU32 colour = 0,
           Face face = Face::Regular);
// Vertical space in logical pixels.
void space(float logical);

// ---- Card ----------------------------------------------------------------------
// A panel with white fill, 1-pixel border, corner radius 8 and an inner margin
// of 14; it spans the available width. Content goes between begin and end.
void begin_card();
void end_card();

// ---- Buttons -------------------------------------------------------------------
enum class ButtonStyle { Primary, Danger, Secondary };
// A button of size 14 text in the given style. A disabled button is drawn
// dimmed and ignores clicks; its tooltip (if any) shows while the pointer
// rests on it and is not dimmed. Returns true when clicked.
bool button(std::string_view label, ButtonStyle button_style, bool enabled = true,
            std::string_view disabled_tooltip = {});

}  // namespace kavro::style
