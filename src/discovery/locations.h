// Fixed names and the per-user folders the installer works with.
//
// Every function reads the environment and the file system afresh; none
// creates, changes or deletes anything. Stateless; callable from the window
// thread and the worker thread at the same time.
#pragma once

#include <string>
#include <string_view>

#include "discovery/path_rules.h"
#include "platform/result.h"

namespace kavro {

namespace names {
inline constexpr std::string_view kLocalAppDataVar = "LOCALAPPDATA";
inline constexpr std::string_view kAppDataVar = "APPDATA";
inline constexpr std::string_view kUserProfileVar = "USERPROFILE";
inline constexpr std::string_view kProgramsFolder = "Programs";
inline constexpr std::string_view kProgramFolder = "KavroCRM";
inline constexpr std::string_view kAppId = "ru.dalvo-crm.app";
inline constexpr std::string_view kExeFile = "dalvo-crm.exe";
inline constexpr std::string_view kIconFile = "KavroCRM.ico";
inline constexpr std::string_view kPathsFile = "kavro-crm.paths";
inline constexpr std::string_view kDatabaseFile = "crm.db";
inline constexpr std::string_view kDeviceKeyFile = "device_key.ed25519";
inline constexpr std::string_view kShortcutFile = "Kavro CRM.lnk";
inline constexpr std::string_view kDesktopFolder = "Desktop";
inline constexpr std::string_view kOneDriveFolder = "OneDrive";
// The drive-root fallbacks; on POSIX the system root "/" stands for "C:\".
Path fallback_program_root();  // "C:\"
Path fallback_data_root();     // "C:\Users\Public"
Path fallback_data_folder();   // "C:\KavroCRM-data"
}  // namespace names

// The folders of one run. exe_path and icon_path are derived once, when the
// value is made (make_install_paths), and never set on their own.
struct InstallPaths {
  Path program_dir;
  Path data_dir;
  Path exe_path;
  Path icon_path;
};

InstallPaths make_install_paths(Path program_dir, Path data_dir);

// The variable's value; failure "переменная окружения {} не задана" when it
// is absent or not valid Unicode. An empty value is returned as "".
Result<std::string> read_env_var(std::string_view name);

// %LOCALAPPDATA%\Programs\KavroCRM; the variable's failure passed on.
Result<Path> default_program_folder();
// %APPDATA%\ru.dalvo-crm.app; the variable's failure passed on.
Result<Path> default_data_folder();
// The desktop (or OneDrive desktop) when it exists, else the start-menu
// "Programs" folder under %APPDATA% (not tested for existence); the
// "APPDATA" failure when that variable is needed and missing.
Result<Path> shortcut_folder();

// Whether folder\dalvo-crm.exe exists (file or folder, links followed).
bool is_program_folder(const Path& folder);
// Whether the folder exists and holds "crm.db" or "device_key.ed25519".
bool has_crm_data(const Path& folder);
// Identity on disk: both folders resolved to their final path first (an
// unresolvable one is taken as written), then compared with paths_equal.
bool same_folder(const Path& a, const Path& b);

}  // namespace kavro
