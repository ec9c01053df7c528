#include "engine/protected_folders.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "discovery/survey.h"
#include "platform/platform.h"

namespace kavro {
namespace {

bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// A path that has no parent and is not relative: "/", "C:\", "C:",
// "\\server\share", "\\?\C:\".
bool is_root(const Path& p) {
  if (p.empty() || parent_path(p)) return false;
  if (is_path_separator(p.front())) return true;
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

// Whether `folder` is `inner` or one of the folders above it, compared
// both as written and with both sides resolved on disk.
bool covers(const Path& folder, const std::optional<Path>& folder_on_disk, const Path& inner) {
  for (const Path& up : self_and_ancestors(inner)) {
    if (paths_equal(folder, up)) return true;
  }
  if (!folder_on_disk) return false;
  std::optional<Path> inner_on_disk = os::final_path(inner);
  if (!inner_on_disk) return false;
  for (const Path& up : self_and_ancestors(*inner_on_disk)) {
    if (paths_equal(*folder_on_disk, up)) return true;
  }
  return false;
}

// Whether `folder` holds `inner` below itself (not being it).
bool holds_below(const Path& folder, const std::optional<Path>& folder_on_disk, const Path& inner) {
  std::optional<Path> up = parent_path(inner);
  return up && covers(folder, folder_on_disk, *up);
}

}  // namespace

bool is_protected_folder(const Path& folder) {
  const std::optional<Path> on_disk = os::final_path(folder);
  if (is_root(folder) || (on_disk && is_root(*on_disk))) return true;
  for (const Path& guarded : guarded_folders()) {
    if (covers(folder, on_disk, guarded) || same_folder(folder, guarded)) return true;
  }
  return false;
}

bool names_system_place(const Path& path) {
  if (is_root(path)) return true;
  std::vector<Path> places = guarded_folders();
  for (Path& known : os::known_folders()) places.push_back(std::move(known));
  for (const Path& place : places) {
    if (covers(path, std::nullopt, place)) return true;
  }
  return false;
}

std::optional<WholeRefusal> whole_deletion_refusal(const Path& folder) {
  if (is_protected_folder(folder)) return WholeRefusal::SystemFolder;
  const std::optional<Path> on_disk = os::final_path(folder);
  for (const Path& known : os::known_folders()) {
    if (covers(folder, on_disk, known)) return WholeRefusal::KnownFolder;
  }
  for (const Path& copy : find_installed_copies()) {
    // The copy's own program folder is not "holding" it.
    if (same_folder(folder, copy) || paths_equal(folder, copy)) continue;
    if (covers(folder, on_disk, copy)) return WholeRefusal::HoldsProgram;
  }
  if (std::optional<Path> setup = os::own_executable_path()) {
    if (holds_below(folder, on_disk, *setup)) return WholeRefusal::HoldsSetup;
  }
  return std::nullopt;
}

}  // namespace kavro
