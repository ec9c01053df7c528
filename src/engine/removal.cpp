#include "engine/removal.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "discovery/paths_file.h"
#include "discovery/survey.h"
#include "engine/copies.h"
#include "platform/platform.h"
#include "platform/text.h"

namespace kavro {
namespace {

std::string data_failure(const Path& folder, const std::string& why) {
  return "не удалось удалить данные в \"" + text::display_form(folder) + "\": " + why;
}

// Every CRM data folder the application can be said to own, each once,
// gathered while the copies and their paths files are still in place.
std::vector<Path> gather_data_folders() {
  std::vector<Path> folders;
  add_data_folder(folders, find_data_folder());
  if (Result<Path> fallback = default_data_folder(); fallback.ok()) {
    add_data_folder(folders, std::move(fallback).value());
  }
  for (const Path& copy : find_installed_copies()) {
    if (std::optional<Path> named = read_paths_file(copy)) {
      add_data_folder(folders, std::move(*named));
    }
  }
  return folders;
}

std::string remove_shortcut() {
  Result<Path> folder = shortcut_folder();
  if (!folder.ok()) return "Ярлык не удалён: " + folder.failure();
  const Path lnk = join_path(*folder, names::kShortcutFile);
  if (os::exists(lnk)) {
    if (Status st = os::delete_file(lnk); !st.ok()) {
      return "Ярлык не удалён: удаление ярлыка: " + st.failure();
    }
  }
  return "Ярлык «Kavro CRM» удалён с рабочего стола.";
}

}  // namespace

JobOutcome run_removal(const Sender& events) {
  std::vector<std::string> report;

  send_progress(events, "Подготовка…", 0.05f);
  if (crm_app_running()) {
    return JobOutcome::fail("crm_running: обнаружен запущенный процесс Kavro CRM (dalvo-crm.exe)");
  }

  const std::vector<Path> data_folders = gather_data_folders();
  // A paths file can name any folder; one of the user's or the system's own
  // folders is refused before anything at all is removed.
  for (const Path& folder : data_folders) {
    if (Status st = check_data_folder_deletable(folder); !st.ok()) {
      return JobOutcome::fail(data_failure(folder, st.failure()));
    }
  }

  send_progress(events, "Удаление копий программы…", 0.2f);
  for (const Path& copy : find_installed_copies()) {
    Result<std::vector<std::string>> removed = remove_program_copy(copy);
    if (!removed.ok()) {
      return JobOutcome::fail("не удалось удалить копию в \"" + text::display_form(copy) +
                              "\": " + removed.failure());
    }
    for (const std::string& line : *removed) report.push_back(line);
  }

  send_progress(events, "Удаление локальных данных…", 0.55f);
  for (const Path& folder : data_folders) {
    if (!os::exists(folder)) continue;
    if (Status st = delete_data_folder(folder); !st.ok()) {
      return JobOutcome::fail(data_failure(folder, st.failure()));
    }
    report.push_back("Удалены данные CRM: " + text::display_form(folder));
  }

  send_progress(events, "Удаление ярлыка…", 0.85f);
  report.push_back(remove_shortcut());

  send_progress(events, "Готово", 1.0f);
  report.emplace_back("Kavro CRM полностью удалена с этого компьютера.");
  return JobOutcome::success(std::move(report));
}

}  // namespace kavro
