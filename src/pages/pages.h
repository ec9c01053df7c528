// The page bodies, one per wizard step. Each draws below the step list and
// above the navigation bar from InstallerApp, and applies the user's edits
// and clicks to it in the same frame. Pages never touch the disk themselves
// beyond the survey questions and the actions they are defined to run.
//
// Window thread only.
#pragma once

#include "shell/app.h"

namespace kavro {

void show_welcome_page(InstallerApp& app);
void show_mode_page(InstallerApp& app);
void show_confirm_page(InstallerApp& app);
void show_ready_page(InstallerApp& app, void* window_handle);
void show_work_page(InstallerApp& app);
// Draws the right-aligned "Готово" row through finish_button (navigation).
void show_finish_page(InstallerApp& app, UiContext& ui);
void show_failure_page(InstallerApp& app);

}  // namespace kavro
