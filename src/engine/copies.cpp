/*
 * Deletes the setup program's files from a program folder and collects distinct data folders.
 * remove_program_copy reports each step it takes and stops at the first file it cannot delete.
 * add_data_folder keeps its list free of folders that are the same on disk.
 */
#include "engine/copies.h"

#include <array>
#include <string_view>
#include <utility>

#include "platform/platform.h"
#include "platform/text.h"

namespace kavro {
namespace {

// The files the setup program puts into a program folder, in deletion order.
constexpr std::array<std::string_view, 3> kProgramFiles = {names::kExeFile, names::kIconFile,
                                                           names::kPathsFile};

}  // namespace

Result<std::vector<std::string>> remove_program_copy(const Path& folder) {
  std::vector<std::string> lines;
  // A folder with neither the executable nor a paths file is left untouched and yields no lines.
  if (!is_program_folder(folder) && !os::exists(join_path(folder, names::kPathsFile))) {
    return lines;
  }
  // Missing files are skipped. The executable goes first, so when its deletion fails the icon and
  // paths file stay.
  for (std::string_view name : kProgramFiles) {
    const Path file = join_path(folder, name);
    if (!os::exists(file)) continue;
    if (Status st = os::delete_file(file); !st.ok()) {
      return Result<std::vector<std::string>>::fail("удаление " + text::display_form(file) + ": " +
                                                    st.failure());
    }
    lines.push_back("Удалён файл: " + text::display_form(file));
  }
  Result<std::vector<os::DirEntry>> entries = os::list_directory(folder);
  // The folder is removed only when the listing succeeds and is empty; a failed removal adds no
  // line and is not an error.
  if (entries.ok() && entries->empty() && os::delete_empty_directory(folder).ok()) {
    lines.push_back("Удалена пустая папка: " + text::display_form(folder));
  }
  return lines;
}

void add_data_folder(std::vector<Path>& folders, Path folder) {
  if (!has_crm_data(folder)) return;
  for (const Path& known : folders) {
    // Links are resolved by same_folder, so two spellings of one folder are kept once.
    if (same_folder(known, folder)) return;
  }
  folders.push_back(std::move(folder));
}

}  // namespace kavro
