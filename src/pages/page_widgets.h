// Small drawing helpers shared by the page bodies: the text field bound to a
// std::string, the hyperlink, the full-width separator and the width left
// in the current row. They use the palette and fonts of shell/style.h.
//
// Window thread only, between NewFrame and Render, inside a window.
#pragma once

#include <string>
#include <string_view>

#include "imgui.h"

namespace kavro::pages {

// The page title: size 17, strong; colour 0 keeps the style's text colour.
void title(std::string_view text, ImU32 colour = 0);

// A single-line text field editing `value` in place (the buffer grows as the
// user types). `id` must be unique in the current ID scope. Returns true in
// the frame in which the text changed.
bool input_text(const char* id, std::string& value);

// Accent-coloured underlined text that opens `url` in the default browser
// when clicked (or activated with the keyboard); a hand cursor on hover.
void hyperlink(std::string_view text, const std::string& url);

// A horizontal separator line across the row, 6 high with the line in the
// middle (the caller adds the space around it).
void separator();

// The screen x where the current row ends: the wrap position set by an
// enclosing card, else the window's content edge.
float row_right_edge();
// The width from the cursor to row_right_edge.
float row_available_width();

}  // namespace kavro::pages
