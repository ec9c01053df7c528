// The machine survey: installed copies, proposed folders, CRM data, and the
// running application.
//
// The questions never fail (a problem reads as nothing found), keep no
// state, and may be called from the window thread and the worker thread.
// The operations on MachineSurvey run on the window thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "discovery/locations.h"

namespace kavro {

// The user's choice on the Mode page.
enum class ModeChoice : std::uint64_t { Update = 0, FullInstall = 1, FullRemoval = 2 };

struct MachineSurvey {
  std::string program_folder_text;  // the program folder field
  std::string data_folder_text;     // the data folder field
  std::optional<InstallPaths> paths;
  bool program_found = false;   // paths' program folder holds the executable
  bool crm_data_found = false;  // the found data folder holds CRM data
  std::vector<std::string> other_copies;  // display forms, copy-list order
};

// ---- Questions -------------------------------------------------------------

// Program folders holding "dalvo-crm.exe", without duplicates (paths_equal):
// the default program folder, the shortcut's folder, then the sub-folders of
// %LOCALAPPDATA%\Programs in listing order.
std::vector<Path> find_installed_copies();
// The first copy's paths-file folder that holds CRM data, else the default
// data folder, else "C:\Users\Public\ru.dalvo-crm.app".
Path find_data_folder();
Path propose_program_folder();
Path propose_data_folder(const Path& program_dir);
// Whether any process's executable is named "dalvo-crm.exe" (ASCII letters
// without case). Any failure: false.
bool crm_app_running();
// Whether the folder is one of find_installed_copies by same_folder.
bool is_installed_copy(const Path& folder);

// ---- Operations on the wizard's state (window thread) -------------------------

// Fills both fields with proposals, replaces paths, refreshes both flags, and
// moves mode_choice to FullInstall when no CRM data was found (unless it
// already is).
void survey_machine(MachineSurvey& survey, ModeChoice& mode_choice);
// Recomputes other_copies from the program folder field; switches
// remove_extra_copies on (never off) when there are other copies, the choice
// is Update and CRM data was found.
void refresh_other_copies(MachineSurvey& survey, ModeChoice mode_choice,
                          bool& remove_extra_copies);
// Turns the trimmed fields into paths and refreshes both flags; changes
// nothing when either field is empty after trimming.
void apply_folder_fields(MachineSurvey& survey);

}  // namespace kavro
