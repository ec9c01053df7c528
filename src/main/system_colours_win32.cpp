/*
 * Keeps a flag that the window procedure sets on colour or setting changes, and before a frame
 * consumes it once per change, choosing the default palette or, with high contrast on, one built
 * from five system colours.
 */
#include "main/system_colours_win32.h"

#include <windows.h>

#include "shell/palette.h"

namespace kavro {
namespace {

bool g_changed = true;  // read once at the first frame

ImU32 system_colour(int index) {
  COLORREF c = GetSysColor(index);
  return style::rgb(GetRValue(c), GetGValue(c), GetBValue(c));
}

bool high_contrast_on() {
  HIGHCONTRASTW hc{};
  hc.cbSize = sizeof(hc);
  // A failed query counts as high contrast off, so the default palette is used.
  return SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof(hc), &hc, 0) &&
         (hc.dwFlags & HCF_HIGHCONTRASTON) != 0;
}

}  // namespace

void note_system_colours_changed() { g_changed = true; }

void follow_system_colours() {
  if (!g_changed) return;
  g_changed = false;
  if (!high_contrast_on()) {
    style::set_palette(style::kDefaultPalette);
    return;
  }
  style::set_palette(style::high_contrast_palette({
      system_colour(COLOR_WINDOW),
      system_colour(COLOR_WINDOWTEXT),
      system_colour(COLOR_HIGHLIGHT),
      system_colour(COLOR_HIGHLIGHTTEXT),
      system_colour(COLOR_GRAYTEXT),
  }));
}

}  // namespace kavro
