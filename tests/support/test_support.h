// Fixtures shared by the tests: throwaway folders and a throwaway profile.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kavro::testing {

// Sets (or, with no value, removes) an environment variable of this process,
// so that os::env_var sees it.
void set_env(const std::string& name, const std::optional<std::string>& value);
std::optional<std::string> get_env(const std::string& name);

// Sets or removes variables for one test and puts the previous values back
// when it goes away.
class EnvGuard {
 public:
  EnvGuard() = default;
  EnvGuard(const EnvGuard&) = delete;
  EnvGuard& operator=(const EnvGuard&) = delete;
  ~EnvGuard();
  void set(const std::string& name, const std::optional<std::string>& value);
  // Removes a profile variable together with the POSIX home and XDG
  // variables the seam would otherwise answer with.
  void remove_profile_var(const std::string& name);

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// A fresh, empty folder under the system's temporary folder; deleted with
// everything in it (links removed, never followed) when the object goes away.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // Absolute path in the platform's native form (backslashes on Windows).
  const std::string& path() const { return path_; }
  // path() joined with a relative name ("a/b" is converted to native form).
  std::string operator/(std::string_view rel) const;

 private:
  std::string path_;
};

// A throwaway profile: USERPROFILE, APPDATA and LOCALAPPDATA point into a
// TempDir (profile, profile/AppData/Roaming, profile/AppData/Local; the two
// AppData folders are created, nothing else). The previous values come back
// when the object goes away.
class TempProfile {
 public:
  TempProfile();
  ~TempProfile();

  const std::string& root() const { return dir_.path(); }
  std::string user_profile() const { return dir_ / "profile"; }
  std::string app_data() const { return dir_ / "profile/AppData/Roaming"; }
  std::string local_app_data() const { return dir_ / "profile/AppData/Local"; }
  std::string desktop() const { return dir_ / "profile/Desktop"; }
  std::string operator/(std::string_view rel) const { return dir_ / rel; }

 private:
  TempDir dir_;
  std::optional<std::string> saved_[3];
};

// Writes a file (creating parent folders); fails the current test on error.
void write_text(const std::string& path, std::string_view content);
// Reads a whole file; no result when it cannot be read.
std::optional<std::string> read_text(const std::string& path);
// Creates a folder with parents.
void make_dirs(const std::string& path);
bool path_exists(const std::string& path);

// The error code in a text of the form "<message> (os error N)", or -1 when
// the text does not have that form.
int os_error_code(const std::string& text);

}  // namespace kavro::testing
