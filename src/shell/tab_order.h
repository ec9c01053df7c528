// Keyboard focus order: Tab and Shift+Tab move the focus through every
// enabled control, in the order the frame draws them, wrapping at the ends.
// (The toolkit's own Tab visits text fields only.) Enter then activates the
// focused button, Space toggles a focused check box or radio button.
//
// Window thread only.
#pragma once

namespace kavro {

// Starts recording the controls of each frame. Call once, after the
// toolkit's context is created.
void enable_tab_order();

// Takes the Tab key away from the toolkit and, on a press, chooses the
// control to focus during the coming frame. Call before every NewFrame.
void take_tab_key();

// Focuses the control `id` when the coming frame draws it, as Tab would
// (with the focus highlight).
void focus_control(unsigned int id);

}  // namespace kavro
