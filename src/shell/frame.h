// The frame around every page: header, step indicator, step list, the page
// body, the navigation bar and the footer. Window thread only.
#pragma once

#include <string>

#include "shell/app.h"

namespace kavro {

// "Шаг {index+1} из {count}".
std::string step_indicator_text(std::size_t index, std::size_t count);

// Draws one frame's content as a window covering the whole display.
void show_frame(InstallerApp& app, UiContext& ui);

}  // namespace kavro
