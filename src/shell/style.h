// The look shared by every page: palette, fonts and text sizes, the style
// adjustments, the card panel and the three button styles.
//
// Window thread only (the toolkit's context is not thread-safe), except
// add_fonts before the context exists.
#pragma once

#include <string_view>

#include "imgui.h"
#include "shell/palette.h"

namespace kavro::style {

// ---- Palette (opaque RGB) ----------------------------------------------------
// The colours in use (shell/palette.h: the wizard's own, or the system's
// high-contrast ones).
inline const ImU32& kTextDark = live_palette().text_dark;
inline const ImU32& kTextBody = live_palette().text_body;
inline const ImU32& kTextMuted = live_palette().text_muted;
inline const ImU32& kTextFaint = live_palette().text_faint;
inline const ImU32& kAccent = live_palette().accent;
inline const ImU32& kAccentPressed = live_palette().accent_pressed;
inline const ImU32& kAccentTint = live_palette().accent_tint;
inline const ImU32& kSuccess = live_palette().success;
inline const ImU32& kWarning = live_palette().warning;
inline const ImU32& kDanger = live_palette().danger;
inline const ImU32& kBorder = live_palette().border;
inline const ImU32& kStepPending = live_palette().step_pending;
inline const ImU32& kWindowBackground = live_palette().window_background;
inline const ImU32& kWhite = live_palette().white;

// ---- Fonts -------------------------------------------------------------------
enum class Face { Regular, Strong, Italic, Mono };
// The size of "plain" text: the default font of the window.
inline constexpr float kPlainSize = 14.0f;
// The product's name in the header, in the strong face at this size: the
// only text of that size, so its font carries Basic Latin only.
inline constexpr std::string_view kProductName = "Kavro CRM";
inline constexpr float kProductNameSize = 24.0f;
// The code point under which the fonts also carry the replacement
// character's glyph (U+FFFD), their fallback for every character they lack.
// No text contains it.
inline constexpr ImWchar kReplacementStandIn = 0x0001;

// How every font of the program is rasterised: one sample per pixel,
// advances snapped to whole pixels, the bytes owned by the program.
ImFontConfig glyph_config();
// Replaces what `atlas` holds with the embedded fonts at every size the pages
// use, multiplied by `scale` (the monitor's DPI factor), with the Latin,
// Cyrillic and punctuation glyphs the texts need, and makes them the fonts
// that font() and scale() answer with. Needs no toolkit context, so it may
// run on a helper thread before the context exists, while nothing else uses
// the atlas or the fonts of this header.
void add_fonts(ImFontAtlas& atlas, float scale);
// add_fonts on the context's atlas, then use_loaded_fonts.
void load_fonts(ImGuiIO& io, float scale);
// Makes the regular face at kPlainSize the context's default font.
void use_loaded_fonts(ImGuiIO& io);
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
