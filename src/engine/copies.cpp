#include "engine/copies.h"

#include <array>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/platform.h"
#include "platform/text.h"

namespace kavro {
namespace {

// The files the setup program puts into a program folder, in deletion order.
constexpr std::array<std::string_view, 3> kProgramFiles = {names::kExeFile, names::kIconFile,
                                                           names::kPathsFile};

bool is_separator_char(char c) {
  return c == '/' || (os::native_syntax() == os::PathSyntax::Windows && c == '\\');
}

bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// A path that has no parent and is not relative: "/", "C:\", "C:",
// "\\server\share", "\\?\C:\".
bool is_root(const Path& p) {
  if (p.empty() || parent_path(p)) return false;
  if (is_separator_char(p.front())) return true;
  return os::native_syntax() == os::PathSyntax::Windows && p.size() >= 2 && is_ascii_letter(p[0]) &&
         p[1] == ':';
}

// The path and every folder above it, nearest first.
std::vector<Path> self_and_ancestors(Path p) {
  std::vector<Path> chain;
  while (true) {
    std::optional<Path> up = parent_path(p);
    chain.push_back(std::move(p));
    if (!up) break;
    p = std::move(*up);
  }
  return chain;
}

// Folders whose deletion would take the user's own folders with it.
std::vector<Path> guarded_folders() {
  std::vector<Path> out;
  const auto add_var = [&out](std::string_view var) {
    std::optional<std::string> v = os::env_var(var);
    if (v && !v->empty()) out.push_back(*v);
  };
  add_var(names::kUserProfileVar);
  if (os::native_syntax() == os::PathSyntax::Posix) add_var("HOME");
  add_var(names::kAppDataVar);
  add_var(names::kLocalAppDataVar);
  if (std::optional<std::string> local = os::env_var(names::kLocalAppDataVar);
      local && !local->empty()) {
    out.push_back(join_path(*local, names::kProgramsFolder));
  }
  if (Result<Path> shortcuts = shortcut_folder(); shortcuts.ok() && !shortcuts->empty()) {
    out.push_back(*shortcuts);
  }
  return out;
}

// Whether `folder` is `guarded` or one of the folders above it, compared
// both as written and with both sides resolved on disk.
bool covers(const Path& folder, const std::optional<Path>& folder_on_disk, const Path& guarded) {
  for (const Path& up : self_and_ancestors(guarded)) {
    if (paths_equal(folder, up)) return true;
  }
  if (!folder_on_disk) return false;
  std::optional<Path> guarded_on_disk = os::final_path(guarded);
  if (!guarded_on_disk) return false;
  for (const Path& up : self_and_ancestors(*guarded_on_disk)) {
    if (paths_equal(*folder_on_disk, up)) return true;
  }
  return false;
}

}  // namespace

Result<std::vector<std::string>> remove_program_copy(const Path& folder) {
  std::vector<std::string> lines;
  if (!is_program_folder(folder) && !os::exists(join_path(folder, names::kPathsFile))) {
    return lines;
  }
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
  if (entries.ok() && entries->empty() && os::delete_empty_directory(folder).ok()) {
    lines.push_back("Удалена пустая папка: " + text::display_form(folder));
  }
  return lines;
}

void add_data_folder(std::vector<Path>& folders, Path folder) {
  if (!has_crm_data(folder)) return;
  for (const Path& known : folders) {
    if (same_folder(known, folder)) return;
  }
  folders.push_back(std::move(folder));
}

bool is_protected_folder(const Path& folder) {
  const std::optional<Path> on_disk = os::final_path(folder);
  if (is_root(folder) || (on_disk && is_root(*on_disk))) return true;
  for (const Path& guarded : guarded_folders()) {
    if (covers(folder, on_disk, guarded) || same_folder(folder, guarded)) return true;
  }
  return false;
}

Status check_data_folder_deletable(const Path& folder) {
  if (!is_protected_folder(folder)) return Status::success();
  return Status::fail("папка \"" + text::display_form(folder) +
                      "\" является системной или пользовательской папкой и не может быть "
                      "удалена");
}

Status delete_data_folder(const Path& folder) {
  if (Status st = check_data_folder_deletable(folder); !st.ok()) return st;
  return os::delete_tree(folder);
}

}  // namespace kavro
