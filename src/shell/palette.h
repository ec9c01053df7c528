// The colours every page draws with: the wizard's own palette, or, when the
// system's high-contrast mode is on, one made of the system's colours so
// that the window reads like the system's own dialogs.
//
// Pure functions, callable from any thread; live_palette() and
// set_palette() are for the window thread only.
#pragma once

#include "imgui.h"

namespace kavro::style {

inline constexpr ImU32 rgb(int r, int g, int b) { return IM_COL32(r, g, b, 255); }

struct Palette {
  ImU32 text_dark;          // product name, current step, idle widget foreground
  ImU32 text_body;          // body text
  ImU32 text_muted;         // version line, step indicator, explanations
  ImU32 text_faint;         // other steps, footer
  ImU32 accent;             // primary buttons, current step, hovered widgets
  ImU32 accent_pressed;     // pressed widgets
  ImU32 accent_tint;        // idle widget background, text selection
  ImU32 success;            // completed steps, success texts
  ImU32 warning;            // warnings
  ImU32 danger;             // removal button, error texts
  ImU32 border;             // card and secondary button borders
  ImU32 step_pending;       // steps not yet reached
  ImU32 window_background;  // the window
  ImU32 white;              // card fill, text on coloured buttons and markers
};

inline constexpr Palette kDefaultPalette{
    rgb(31, 31, 31),    rgb(74, 74, 74),    rgb(107, 107, 107), rgb(163, 161, 157),
    rgb(59, 111, 214),  rgb(47, 92, 184),   rgb(234, 240, 252), rgb(74, 139, 111),
    rgb(199, 121, 26),  rgb(199, 64, 47),   rgb(231, 229, 226), rgb(199, 196, 191),
    rgb(250, 250, 249), rgb(255, 255, 255),
};

// The system's colours that a high-contrast scheme sets (opaque RGB).
struct SystemColours {
  ImU32 window;          // background of windows
  ImU32 window_text;     // text on it
  ImU32 highlight;       // selected and hot items
  ImU32 highlight_text;  // text on the highlight
  ImU32 gray_text;       // disabled text
};

// The palette for a high-contrast scheme: texts in the window text colour
// (the faint ones in the disabled-text colour), everything coloured in the
// highlight colour with its own text colour, fills in the window colour.
Palette high_contrast_palette(const SystemColours& system);

// The palette in use; the style's named colours (kAccent, …) read it.
Palette& live_palette();
// Replaces the palette in use; the next apply_style() takes it up.
void set_palette(const Palette& palette);

}  // namespace kavro::style
