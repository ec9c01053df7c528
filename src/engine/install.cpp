/*
 * Runs one install job on the worker thread, sending progress events as it goes. It refuses to
 * start while the CRM is running, then reads the current data folder and the installed copies
 * before changing anything, and checks them for data and copy conflicts. After that it works in a
 * fixed order: it removes the other copies if asked, carries out the FullInstall data plan, writes
 * the executable, the icon and the paths file, and creates the shortcut. Report lines build up
 * along the way. The first failure returns at once, and whatever was already done stays done.
 */
#include "engine/install.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "discovery/paths_file.h"
#include "discovery/survey.h"
#include "engine/copies.h"
#include "engine/payload.h"
#include "engine/planned_deletions.h"
#include "engine/shortcut.h"
#include "engine/unpack.h"
#include "platform/platform.h"
#include "platform/text.h"

namespace kavro {
namespace {

// The job ends with this text before any folder is read or changed.
constexpr std::string_view kAppRunning =
    "crm_running: обнаружен запущенный процесс Kavro CRM (dalvo-crm.exe)";

// "…"{}"…" with the display text of the folder in place of {}.
std::string quoted(const Path& folder) { return "\"" + text::display_form(folder) + "\""; }

// The installed copies without those that are the target folder on disk.
std::vector<Path> copies_other_than(const Path& program_dir) {
  std::vector<Path> out;
  // same_folder decides which copy is the target. Each call reads the copies afresh, so the list
  // used for removal is taken later than the one used for the checks.
  for (Path& copy : find_installed_copies()) {
    if (!same_folder(copy, program_dir)) out.push_back(std::move(copy));
  }
  return out;
}

// The conflict checks on copies; success when the run may go on.
Status check_copies(InstallMode mode, const InstallPaths& paths, bool remove_extra_copies,
                    const std::vector<Path>& installed, const std::vector<Path>& others) {
  // With no installed copy, every mode may go on.
  if (installed.empty()) return Status::success();
  // FirstInstall fails on the first copy that lies in another folder. For example, a copy in C:\A
  // with the target C:\B fails, while a copy already in the target folder is accepted.
  if (mode == InstallMode::FirstInstall) {
    for (const Path& copy : installed) {
      if (same_folder(copy, paths.program_dir)) continue;
      return Status::fail("parallel_install: программа уже установлена в " + quoted(copy) +
                          ". Нельзя поставить вторую копию в " + quoted(paths.program_dir) +
                          " — используйте обновление в существующей папке или полную установку.");
    }
    return Status::success();
  }
  // FullInstall, and any mode other than Update, skips the copy checks.
  if (mode != InstallMode::Update) return Status::success();
  // An update with copies elsewhere goes on only when those copies are to be removed first. For
  // example, a copy in C:\A, the target C:\B and the flag off fails, and the message lists "C:\A".
  if (!others.empty()) {
    if (remove_extra_copies) return Status::success();
    return Status::fail("parallel_install: на компьютере найдены другие копии программы (" +
                        format_copy_list(others) +
                        "). Включите «Удалить лишние копии перед установкой» на шаге «Готово» "
                        "или удалите их вручную.");
  }
  // With the flag on, an update may go into a new folder.
  if (remove_extra_copies) return Status::success();
  // Without the flag, an update needs a copy that already lies in the target folder.
  for (const Path& copy : installed) {
    if (same_folder(copy, paths.program_dir)) return Status::success();
  }
  return Status::fail(
      "parallel_install: обновление нужно выполнять в существующую папку "
      "программы (" +
      format_copy_list(installed) +
      "). Для переноса в другую папку включите «Удалить лишние копии перед "
      "установкой» на шаге «Готово».");
}

}  // namespace

// An empty list gives an empty string.
std::string format_copy_list(const std::vector<Path>& folders) {
  std::string out;
  for (const Path& folder : folders) {
    if (!out.empty()) out += ", ";
    out += text::display_form(folder);
  }
  return out;
}

JobOutcome run_install(InstallMode mode, const InstallPaths& paths, bool remove_extra_copies,
                       const Sender& events) {
  std::vector<std::string> report;

  send_progress(events, "Подготовка…", 0.05f);
  if (crm_app_running()) return JobOutcome::fail(std::string(kAppRunning));

  // All of these are read before anything is deleted, so the checks see the machine as the user
  // left it.
  const Path current_data = find_data_folder();
  const bool current_has_data = has_crm_data(current_data);
  const std::vector<Path> installed = find_installed_copies();
  const std::vector<Path> others = copies_other_than(paths.program_dir);

  // Existing data in another folder may only be left behind through FullInstall. For example, data
  // in D:\old with D:\new chosen fails for Update but passes for FullInstall.
  if (current_has_data && !paths_equal(paths.data_dir, current_data) &&
      mode != InstallMode::FullInstall) {
    return JobOutcome::fail("data_conflict: данные CRM уже находятся в " + quoted(current_data) +
                            ". Установка в другую папку данных возможна только через полную "
                            "установку.");
  }
  if (Status st = check_copies(mode, paths, remove_extra_copies, installed, others); !st.ok()) {
    return JobOutcome::fail(st.failure());
  }

  // Only a folder that holds CRM data is ever deleted, planned before any
  // change: what the confirmation showed is what is deleted.
  const std::optional<DataDeletionPlan> data_plan =
      mode == InstallMode::FullInstall ? plan_full_install_deletion(paths.data_dir) : std::nullopt;

  // Copies are removed one by one, before the data is deleted. A failure stops the job, and copies
  // already removed stay removed.
  if (remove_extra_copies) {
    send_progress(events, "Удаление лишних копий программы…", 0.12f);
    for (const Path& copy : copies_other_than(paths.program_dir)) {
      Result<std::vector<std::string>> removed = remove_program_copy(copy);
      if (!removed.ok()) {
        return JobOutcome::fail("не удалось удалить лишнюю копию в " + quoted(copy) + ": " +
                                removed.failure());
      }
      for (const std::string& line : *removed) report.push_back(line);
    }
  }

  // This plan was made before the copies were removed, so their removal does not change what is
  // deleted here.
  if (data_plan) {
    send_progress(events, "Удаление локальных данных…", 0.15f);
    Result<std::vector<std::string>> lines =
        carry_out_data_deletion(*data_plan, "Локальные данные CRM удалены.");
    if (!lines.ok()) return JobOutcome::fail("не удалось удалить данные: " + lines.failure());
    for (const std::string& line : *lines) report.push_back(line);
  }

  send_progress(events, "Создание папки программы…", 0.25f);
  // The folder must exist before the files are written into it.
  if (Status st = os::create_directories(paths.program_dir); !st.ok()) {
    return JobOutcome::fail(st.failure());
  }

  send_progress(events, "Копирование файлов программы…", 0.45f);
  if (Status st =
          write_unpacked(paths.exe_path, payload::application_executable(), os::FileKind::Program);
      !st.ok()) {
    return JobOutcome::fail("запись программы: " + st.failure());
  }
  if (Status st = write_unpacked(paths.icon_path, payload::application_icon(), os::FileKind::Data);
      !st.ok()) {
    return JobOutcome::fail("запись иконки: " + st.failure());
  }
  // The paths file comes after the executable and the icon, so a failure here leaves those two
  // files in place.
  if (Status st = write_paths_file(paths.program_dir, paths.data_dir); !st.ok()) {
    return JobOutcome::fail(st.failure());
  }
  report.push_back("Программа установлена: " + text::display_form(paths.exe_path));
  report.push_back("Данные CRM: " + text::display_form(paths.data_dir));

  send_progress(events, "Создание ярлыка на рабочем столе…", 0.75f);
  // The shortcut comes last and points at the executable and icon just written.
  if (Status st = create_desktop_shortcut(paths.exe_path, paths.program_dir, paths.icon_path);
      !st.ok()) {
    return JobOutcome::fail(st.failure());
  }
  report.emplace_back("Ярлык «Kavro CRM» создан на рабочем столе.");

  // The run ends with two progress steps, the last at 1.0.
  send_progress(events, "Завершение…", 0.95f);
  send_progress(events, "Готово", 1.0f);
  return JobOutcome::success(std::move(report));
}

}  // namespace kavro
