/*
 * Runs the full removal on the worker thread. It stops if the CRM is running, plans the data
 * deletions while the copies and their paths files still exist, then removes every copy, carries
 * out each plan and deletes the shortcut. Failing to remove a copy or its data ends the job, and
 * what was removed before that stays removed. The shortcut never fails the job.
 */
#include "engine/removal.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "discovery/survey.h"
#include "engine/copies.h"
#include "engine/planned_deletions.h"
#include "platform/platform.h"
#include "platform/text.h"

namespace kavro {
namespace {

std::string data_failure(const Path& folder, const std::string& why) {
  return "не удалось удалить данные в \"" + text::display_form(folder) + "\": " + why;
}

// Always returns a report line. A shortcut that is already missing counts as removed, and any
// failure appears in the text instead of failing the job.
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

  // Planned while the copies and their paths files are still in place:
  // what the confirmation showed is what is deleted.
  const std::vector<DataDeletionPlan> plans = plan_removal_deletions();

  send_progress(events, "Удаление копий программы…", 0.2f);
  // The copies are read again here, after the planning.
  for (const Path& copy : find_installed_copies()) {
    Result<std::vector<std::string>> removed = remove_program_copy(copy);
    if (!removed.ok()) {
      return JobOutcome::fail("не удалось удалить копию в \"" + text::display_form(copy) +
                              "\": " + removed.failure());
    }
    for (const std::string& line : *removed) report.push_back(line);
  }

  send_progress(events, "Удаление локальных данных…", 0.55f);
  for (const DataDeletionPlan& plan : plans) {
    // A folder that is no longer there when its turn comes is skipped rather than treated as a
    // failure.
    if (!os::exists(plan.folder)) continue;
    Result<std::vector<std::string>> lines =
        carry_out_data_deletion(plan, "Удалены данные CRM: " + text::display_form(plan.folder));
    if (!lines.ok()) return JobOutcome::fail(data_failure(plan.folder, lines.failure()));
    for (const std::string& line : *lines) report.push_back(line);
  }

  send_progress(events, "Удаление ярлыка…", 0.85f);
  // The shortcut outcome goes into the report whether or not it succeeded.
  report.push_back(remove_shortcut());

  send_progress(events, "Готово", 1.0f);
  report.emplace_back("Kavro CRM полностью удалена с этого компьютера.");
  return JobOutcome::success(std::move(report));
}

}  // namespace kavro
