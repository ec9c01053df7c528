// The wizard's steps, their titles, and the navigation bar.
//
// The click handlers are plain functions of InstallerApp so that the
// transitions can be tested without drawing. Window thread only.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "shell/app.h"

namespace kavro {

// The titles of the step list for the situation.
std::vector<std::string_view> step_titles(ModeChoice mode_choice, bool crm_data_found);
// Which title is the current one (zero-based) for that step.
std::size_t step_index(WizardStep step, ModeChoice mode_choice, bool crm_data_found);

// Whether the step shows the navigation bar.
bool has_navigation_bar(WizardStep step);

// The forward button of a step: its label, style and whether it is enabled.
struct ForwardButton {
  std::string_view label;
  bool danger = false;
  bool enabled = true;
  std::string_view disabled_tooltip;
};
// `app_running` is the answer of crm_app_running for this frame (Ready only).
ForwardButton forward_button(const InstallerApp& app, bool app_running);

// Effects of the buttons, in the frame in which they are clicked.
void on_forward(InstallerApp& app);  // "Далее", "Установить"/"Удалить", "Повторить"
void on_back(InstallerApp& app);     // "Назад"
bool has_back(WizardStep step);
// "Готово" on the Finish page: starts the application when asked (not after
// a removal), then asks the main loop to close the window.
void on_finish(InstallerApp& app, UiContext& ui);

// Draws the navigation bar ("Отмена" at the left, the step's buttons at the
// right) and applies a click.
void show_navigation_bar(InstallerApp& app, UiContext& ui);
// The Finish page's "Готово" button; returns true when clicked.
bool finish_button(InstallerApp& app, UiContext& ui);

}  // namespace kavro
