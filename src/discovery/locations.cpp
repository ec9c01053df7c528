/*
 * Builds the per-user program, data and shortcut folders from environment variables and fixed
 * names, and answers on-disk questions about folders. The defaults read their variable through
 * read_env_var and pass its failure message on unchanged. The fallback_* roots stand in where a
 * caller has no variable to use. make_install_paths derives exe_path and icon_path from the
 * program folder.
 */
#include "discovery/locations.h"

#include <optional>
#include <utility>

#include "platform/platform.h"

namespace kavro {

namespace names {

Path fallback_program_root() { return os::system_root(); }

Path fallback_data_root() { return join_path(join_path(os::system_root(), "Users"), "Public"); }

Path fallback_data_folder() { return join_path(os::system_root(), "KavroCRM-data"); }

}  // namespace names

InstallPaths make_install_paths(Path program_dir, Path data_dir) {
  InstallPaths paths;
  // Both derived paths are joined before program_dir is moved from below; in the other order they
  // would be joined onto a moved-from string.
  paths.exe_path = join_path(program_dir, names::kExeFile);
  paths.icon_path = join_path(program_dir, names::kIconFile);
  paths.program_dir = std::move(program_dir);
  paths.data_dir = std::move(data_dir);
  return paths;
}

Result<std::string> read_env_var(std::string_view name) {
  std::optional<std::string> value = os::env_var(name);
  if (!value) {
    return Result<std::string>::fail("переменная окружения " + std::string(name) + " не задана");
  }
  return std::move(*value);
}

Result<Path> default_program_folder() {
  Result<std::string> local = read_env_var(names::kLocalAppDataVar);
  if (!local) return Result<Path>::fail(local.failure());
  return join_path(join_path(*local, names::kProgramsFolder), names::kProgramFolder);
}

Result<Path> default_data_folder() {
  Result<std::string> roaming = read_env_var(names::kAppDataVar);
  if (!roaming) return Result<Path>::fail(roaming.failure());
  return join_path(*roaming, names::kAppId);
}

Result<Path> shortcut_folder() {
  Result<std::string> profile = read_env_var(names::kUserProfileVar);
  // A missing USERPROFILE is not a failure here: the desktop checks are skipped and the start-menu
  // folder under APPDATA is tried instead.
  if (profile) {
    Path desktop = join_path(*profile, names::kDesktopFolder);
    // The plain desktop wins when both it and the OneDrive desktop exist.
    if (os::exists(desktop)) return desktop;
    Path one_drive = join_path(join_path(*profile, names::kOneDriveFolder), names::kDesktopFolder);
    if (os::exists(one_drive)) return one_drive;
  }
  Result<std::string> roaming = read_env_var(names::kAppDataVar);
  if (!roaming) return Result<Path>::fail(roaming.failure());
  Path start_menu = *roaming;
  // The four parts are appended one at a time with the native separator, and the folder is
  // returned without an existence check.
  for (std::string_view part : {"Microsoft", "Windows", "Start Menu", "Programs"}) {
    start_menu = join_path(start_menu, part);
  }
  return start_menu;
}

bool is_program_folder(const Path& folder) {
  return os::exists(join_path(folder, names::kExeFile));
}

bool has_crm_data(const Path& folder) {
  if (!os::exists(folder)) return false;
  // One marker file is enough; the database file is tested first.
  if (os::exists(join_path(folder, names::kDatabaseFile))) return true;
  return os::exists(join_path(folder, names::kDeviceKeyFile));
}

bool same_folder(const Path& a, const Path& b) {
  // A path that cannot be resolved is compared as written, so such paths still match when their
  // text matches by paths_equal.
  const Path resolved_a = os::final_path(a).value_or(a);
  const Path resolved_b = os::final_path(b).value_or(b);
  return paths_equal(resolved_a, resolved_b);
}

}  // namespace kavro
