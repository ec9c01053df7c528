/*
 * Finds where the program and its data are on this machine and fills the wizard's MachineSurvey
 * from that. find_installed_copies gathers program folders from the default folder, the shortcut
 * and the Programs listing. find_data_folder, is_installed_copy and refresh_other_copies build on
 * it, and the propose_* functions pick field values from the same sources. survey_machine fills
 * the fields from proposals, and apply_folder_fields turns edited fields into paths. Every
 * question re-reads disk and environment, so each result reflects the moment of the call.
 */
#include "discovery/survey.h"

#include <utility>

#include "discovery/paths_file.h"
#include "discovery/shortcut_reader.h"
#include "platform/platform.h"
#include "platform/text.h"

namespace kavro {
namespace {

// Appends a program folder unless it lacks the executable or is already
// listed as written.
void add_copy(std::vector<Path>& copies, Path folder) {
  // Folders without the executable are dropped before any comparison; duplicates are judged as
  // written by paths_equal, not on disk.
  if (!is_program_folder(folder)) return;
  for (const Path& known : copies) {
    if (paths_equal(known, folder)) return;
  }
  copies.push_back(std::move(folder));
}

}  // namespace

std::vector<Path> find_installed_copies() {
  std::vector<Path> copies;
  // Call order sets list order: default folder, then shortcut folder, then listed sub-folders.
  if (Result<Path> folder = default_program_folder()) add_copy(copies, std::move(folder).value());
  if (std::optional<Path> folder = shortcut_program_folder()) add_copy(copies, std::move(*folder));

  Result<std::string> local = read_env_var(names::kLocalAppDataVar);
  // Without LOCALAPPDATA or a listable Programs folder, the copies found by the first two sources
  // are still returned.
  if (!local) return copies;
  const Path programs = join_path(*local, names::kProgramsFolder);
  Result<std::vector<os::DirEntry>> entries = os::list_directory(programs);
  if (!entries) return copies;
  for (const os::DirEntry& entry : *entries) {
    // Entries whose name could not be read are skipped; is_directory then leaves out plain files.
    if (!entry.readable) continue;
    Path candidate = join_path(programs, entry.name);
    if (os::is_directory(candidate)) add_copy(copies, std::move(candidate));
  }
  return copies;
}

Path find_data_folder() {
  for (const Path& copy : find_installed_copies()) {
    std::optional<Path> recorded = read_paths_file(copy);
    // A recorded folder without CRM data does not count, and the next copy is tried.
    if (recorded && has_crm_data(*recorded)) return std::move(*recorded);
  }
  if (Result<Path> folder = default_data_folder()) return std::move(folder).value();
  // Reached only when APPDATA is missing.
  return join_path(names::fallback_data_root(), names::kAppId);
}

Path propose_program_folder() {
  Result<Path> default_folder = default_program_folder();
  // A default folder holding the executable wins over the shortcut. If it lacks the executable,
  // the shortcut folder comes first and the default folder still comes ahead of the drive-root
  // fallback.
  if (default_folder && is_program_folder(*default_folder)) {
    return std::move(default_folder).value();
  }
  if (std::optional<Path> folder = shortcut_program_folder()) return std::move(*folder);
  if (default_folder) return std::move(default_folder).value();
  return join_path(join_path(names::fallback_program_root(), names::kProgramsFolder),
                   names::kProgramFolder);
}

Path propose_data_folder(const Path& program_dir) {
  // Unlike find_data_folder, the recorded folder is taken even when it holds no CRM data.
  if (std::optional<Path> recorded = read_paths_file(program_dir)) return std::move(*recorded);
  if (Result<Path> folder = default_data_folder()) return std::move(folder).value();
  return names::fallback_data_folder();
}

bool crm_app_running() {
  const std::optional<std::vector<std::string>> running = os::running_executable_names();
  if (!running) return false;
  for (const std::string& name : *running) {
    // Only the executable name is compared, so a process of that name counts whatever folder it
    // runs from.
    if (text::equals_ascii_ignore_case(name, names::kExeFile)) return true;
  }
  return false;
}

bool is_installed_copy(const Path& folder) {
  for (const Path& copy : find_installed_copies()) {
    // same_folder resolves both sides, so another spelling of an installed copy also matches.
    if (same_folder(copy, folder)) return true;
  }
  return false;
}

void survey_machine(MachineSurvey& survey, ModeChoice& mode_choice) {
  Path program_dir = propose_program_folder();
  Path data_dir = propose_data_folder(program_dir);
  survey.program_folder_text = text::display_form(program_dir);
  survey.data_folder_text = text::display_form(data_dir);
  survey.paths = make_install_paths(std::move(program_dir), std::move(data_dir));
  // program_found describes the proposed program folder, but crm_data_found comes from
  // find_data_folder, not from the proposed data folder.
  survey.program_found = is_program_folder(survey.paths->program_dir);
  survey.crm_data_found = has_crm_data(find_data_folder());
  // Update and FullRemoval are both replaced by FullInstall when no CRM data was found.
  if (!survey.crm_data_found && mode_choice != ModeChoice::FullInstall) {
    mode_choice = ModeChoice::FullInstall;
  }
}

void refresh_other_copies(MachineSurvey& survey, ModeChoice mode_choice,
                          bool& remove_extra_copies) {
  // Trimmed the same way apply_folder_fields trims the field.
  const Path chosen = text::trim_white_space(survey.program_folder_text);
  std::vector<std::string> others;
  for (const Path& copy : find_installed_copies()) {
    // An empty field names no folder, so every copy counts as another one.
    if (chosen.empty() || !same_folder(copy, chosen)) others.push_back(text::display_form(copy));
  }
  survey.other_copies = std::move(others);
  // The flag is only ever set here, so a true value from an earlier call stays even when these
  // conditions no longer hold.
  if (!survey.other_copies.empty() && mode_choice == ModeChoice::Update && survey.crm_data_found) {
    remove_extra_copies = true;
  }
}

void apply_folder_fields(MachineSurvey& survey) {
  Path program_dir = text::trim_white_space(survey.program_folder_text);
  Path data_dir = text::trim_white_space(survey.data_folder_text);
  // An empty field leaves paths and both flags as they were.
  if (program_dir.empty() || data_dir.empty()) return;
  survey.program_found = is_program_folder(program_dir);
  survey.paths = make_install_paths(std::move(program_dir), std::move(data_dir));
  // As in survey_machine, crm_data_found is judged from find_data_folder, not from the data field.
  survey.crm_data_found = has_crm_data(find_data_folder());
}

}  // namespace kavro
