// POSIX: the user's XDG folders, the system's top-level folders and the
// program's own executable (/proc/self/exe).
#include <limits.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace kavro::os {
namespace {

// An unset variable and one set to the empty string both give no result, so the callers below use
// their usual default in either case.
std::optional<std::string> env_value(const char* name) {
  const char* v = std::getenv(name);
  if (!v || !*v) return std::nullopt;
  return std::string(v);
}

// One value of user-dirs.dirs: "$HOME/Docs" or "/abs/path", between double
// quotes; no result for anything else.
std::optional<Path> user_dir_value(std::string_view value, const Path& home) {
  // Both quotes must be present. For example, with home "/home/a", "\"$HOME/Docs\"" loses its
  // quotes, "$HOME" becomes "/home/a", and the rest "/Docs" is appended, giving "/home/a/Docs".
  // "\"\"" gives no result because its empty inside neither starts with $HOME nor with "/".
  if (value.size() < 2 || value.front() != '"' || value.back() != '"') return std::nullopt;
  value = value.substr(1, value.size() - 2);
  std::string out;
  if (value.starts_with("$HOME")) {
    out = home;
    value.remove_prefix(5);
  } else if (!value.starts_with("/")) {
    return std::nullopt;
  }
  for (size_t i = 0; i < value.size(); ++i) {
    // A backslash is dropped and the character after it is copied as it is. A lone backslash at
    // the very end has nothing after it and is kept.
    if (value[i] == '\\' && i + 1 < value.size()) ++i;  // an escaped character
    out += value[i];
  }
  return out;
}

// The user folders named in user-dirs.dirs, by their XDG names.
std::vector<std::pair<std::string, Path>> configured_user_dirs(const Path& config,
                                                               const Path& home) {
  std::vector<std::pair<std::string, Path>> out;
  std::ifstream in(config + "/user-dirs.dirs");
  std::string line;
  while (std::getline(in, line)) {
    const size_t eq = line.find('=');
    // Comment lines, blank lines and lines without '=' are skipped. The key is everything before
    // the '=', taken untrimmed.
    if (line.empty() || line[0] == '#' || eq == std::string::npos) continue;
    if (std::optional<Path> dir = user_dir_value(std::string_view(line).substr(eq + 1), home)) {
      out.emplace_back(line.substr(0, eq), *dir);
    }
  }
  return out;
}

}  // namespace

std::vector<Path> known_folders() {
  std::vector<Path> out = {"/",    "/bin",   "/boot",  "/dev",    "/etc",   "/home",
                           "/lib", "/lib32", "/lib64", "/libx32", "/media", "/mnt",
                           "/opt", "/proc",  "/root",  "/run",    "/sbin",  "/srv",
                           "/sys", "/tmp",   "/usr",   "/var"};
  const std::optional<Path> home = env_value("HOME");
  // Without HOME only the fixed system folders are returned, with no XDG or user folders.
  if (!home) return out;
  out.push_back(*home);
  // The config folder is kept in a variable because it also locates user-dirs.dirs further down.
  const Path config = env_value("XDG_CONFIG_HOME").value_or(*home + "/.config");
  out.push_back(config);
  out.push_back(env_value("XDG_DATA_HOME").value_or(*home + "/.local/share"));
  out.push_back(env_value("XDG_STATE_HOME").value_or(*home + "/.local/state"));
  out.push_back(env_value("XDG_CACHE_HOME").value_or(*home + "/.cache"));
  out.push_back(*home + "/.local");

  // The user folders: as configured, else at their usual places.
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 8> kUserDirs = {{
      {"XDG_DESKTOP_DIR", "Desktop"},
      {"XDG_DOCUMENTS_DIR", "Documents"},
      {"XDG_DOWNLOAD_DIR", "Downloads"},
      {"XDG_MUSIC_DIR", "Music"},
      {"XDG_PICTURES_DIR", "Pictures"},
      {"XDG_PUBLICSHARE_DIR", "Public"},
      {"XDG_TEMPLATES_DIR", "Templates"},
      {"XDG_VIDEOS_DIR", "Videos"},
  }};
  const auto configured = configured_user_dirs(config, *home);
  for (const auto& [name, fallback] : kUserDirs) {
    bool found = false;
    // Every configured entry with this name is added, so a name listed twice gives two paths.
    for (const auto& [key, dir] : configured) {
      if (key == name) {
        out.push_back(dir);
        found = true;
      }
    }
    // Used only when no configured entry matched. For example, with no XDG_MUSIC_DIR line and home
    // "/home/a", the result is "/home/a/Music".
    if (!found) out.push_back(*home + "/" + std::string(fallback));
  }
  return out;
}

std::optional<Path> own_executable_path() {
  std::string buffer(PATH_MAX, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
  // readlink adds no terminator and silently truncates. A result that fills the whole buffer may
  // therefore be cut short and is refused, while a shorter one is trimmed to its length.
  if (n <= 0 || static_cast<size_t>(n) >= buffer.size()) return std::nullopt;
  buffer.resize(static_cast<size_t>(n));
  return buffer;
}

}  // namespace kavro::os
