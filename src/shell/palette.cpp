#include "shell/palette.h"

namespace kavro::style {

Palette high_contrast_palette(const SystemColours& s) {
  Palette p{};
  p.text_dark = s.window_text;
  p.text_body = s.window_text;
  p.text_muted = s.window_text;
  p.text_faint = s.gray_text;
  p.accent = s.highlight;
  p.accent_pressed = s.highlight;
  p.accent_tint = s.window;
  // Coloured texts and fills become the text colour: a removal button is
  // drawn in window text with window-coloured letters.
  p.success = s.window_text;
  p.warning = s.window_text;
  p.danger = s.window_text;
  p.border = s.window_text;
  p.step_pending = s.gray_text;
  p.window_background = s.window;
  // Card fills and the letters on coloured buttons: the highlight's text
  // colour is the window colour in the system's schemes.
  p.white = s.window;
  return p;
}

Palette& live_palette() {
  static Palette palette = kDefaultPalette;
  return palette;
}

void set_palette(const Palette& palette) { live_palette() = palette; }

}  // namespace kavro::style
