// Follows the system's high-contrast setting on Windows: while it is on, the
// wizard draws with the system's colours (shell/palette.h), otherwise with
// its own; a change while the window is open is taken up at the next frame.
//
// Window thread only.
#pragma once

namespace kavro {

// The system's colours or its high-contrast setting changed
// (WM_SYSCOLORCHANGE, WM_SETTINGCHANGE).
void note_system_colours_changed();

// Before a frame: when the colours changed since the last call (or on the
// first call), sets the palette to match the system's setting.
void follow_system_colours();

}  // namespace kavro
