// The frame around every page: header, step indicator, step list, the page
// body, the navigation bar and the footer. Window thread only.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "shell/app.h"

namespace kavro {

// "Шаг {index+1} из {count}".
std::string step_indicator_text(std::size_t index, std::size_t count);

// The step indicator as a screen reader reads it: "Шаг 2 из 4: Готово"
// (the current step's title added), and the list of all steps
// ("Шаги: Приветствие, Готово, …").
std::string spoken_step_text(std::size_t index, std::span<const std::string_view> titles);
std::string spoken_step_list(std::span<const std::string_view> titles);

// Draws one frame's content as a window covering the whole display.
void show_frame(InstallerApp& app, UiContext& ui);

}  // namespace kavro
