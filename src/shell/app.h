// The application object: all state of the wizard window.
//
// Created once by the creation step, owned by the main loop, and touched
// only on the window thread. The worker thread never sees it; it reports
// through the channel in worker_events.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "discovery/survey.h"
#include "engine/data_ownership.h"
#include "engine/worker_channel.h"

namespace kavro {

// The page shown.
enum class WizardStep : std::uint8_t {
  Welcome = 0,
  Mode = 1,
  Confirm = 2,
  Ready = 3,
  Work = 4,
  Finish = 5,
  Failed = 6,
};

// The last answer of the running-application question and when it was
// asked (see running_check.h).
struct RunningCheck {
  std::optional<std::chrono::steady_clock::time_point> asked_at;
  bool running = false;
};

// The data deletions a destructive run will make, as last planned for the
// page (see pages/deletion_list.h). Planned again when `valid` is cleared,
// or when the page, the choice or the data folder text differ from the ones
// it was planned for.
struct DeletionPreview {
  bool valid = false;
  WizardStep step = WizardStep::Welcome;
  ModeChoice mode_choice = ModeChoice::Update;
  bool crm_data_found = false;
  std::string data_folder_text;
  std::vector<DataDeletionPlan> plans;
};

// An opaque texture handle of the toolkit's renderer.
using TextureHandle = void*;

struct InstallerApp {
  WizardStep step = WizardStep::Welcome;
  ModeChoice mode_choice = ModeChoice::Update;
  MachineSurvey survey;
  bool data_loss_confirmed = false;
  bool launch_after_finish = true;
  bool remove_extra_copies = true;
  bool refresh_on_ready = true;
  std::string extra_copies_result;
  std::optional<Receiver> worker_events;
  std::string status_text;
  float progress = 0.0f;
  std::vector<std::string> report;
  std::string failure_title;
  std::string failure_advice;
  std::string failure_detail;
  std::optional<TextureHandle> logo;
  RunningCheck running_check;
  DeletionPreview deletion_preview;
};

// What a frame hands to the drawing besides the application object.
struct UiContext {
  // The main window's native handle (HWND on Windows), or null: the owner of
  // the folder dialog.
  void* window_handle = nullptr;
  // Set by "Отмена" and "Готово": the main loop closes the window.
  bool close_requested = false;
};

// The creation step: builds the application object with its initial values
// and runs the start-up survey. Window thread.
InstallerApp create_installer_app();

}  // namespace kavro
