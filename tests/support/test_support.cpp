#include "support/test_support.h"

#include "platform/platform.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#ifdef _WIN32
#include <windows.h>
#endif

namespace fs = std::filesystem;

namespace kavro::testing {
namespace {

fs::path to_fs(const std::string& utf8) {
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string from_fs(const fs::path& p) {
  std::u8string s = p.u8string();
  return std::string(s.begin(), s.end());
}

const char* kProfileVars[3] = {"USERPROFILE", "APPDATA", "LOCALAPPDATA"};

}  // namespace

#ifdef _WIN32
static std::wstring widen(const std::string& s) {
  int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), (int)s.size(), nullptr, 0);
  std::wstring w(n, L'\0');
  MultiByteToWideChar(CP_UTF8, 0, s.data(), (int)s.size(), w.data(), n);
  return w;
}
void set_env(const std::string& name, const std::optional<std::string>& value) {
  SetEnvironmentVariableW(widen(name).c_str(), value ? widen(*value).c_str() : nullptr);
}
std::optional<std::string> get_env(const std::string& name) {
  std::wstring w = widen(name);
  DWORD n = GetEnvironmentVariableW(w.c_str(), nullptr, 0);
  if (n == 0) return std::nullopt;
  std::wstring v(n, L'\0');
  n = GetEnvironmentVariableW(w.c_str(), v.data(), n);
  v.resize(n);
  int m = WideCharToMultiByte(CP_UTF8, 0, v.data(), (int)v.size(), nullptr, 0, nullptr, nullptr);
  std::string out(m, '\0');
  WideCharToMultiByte(CP_UTF8, 0, v.data(), (int)v.size(), out.data(), m, nullptr, nullptr);
  return out;
}
#else
void set_env(const std::string& name, const std::optional<std::string>& value) {
  if (value) {
    setenv(name.c_str(), value->c_str(), 1);
  } else {
    unsetenv(name.c_str());
  }
}
std::optional<std::string> get_env(const std::string& name) {
  const char* v = std::getenv(name.c_str());
  if (!v) return std::nullopt;
  return std::string(v);
}
#endif

EnvGuard::~EnvGuard() {
  for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) set_env(it->first, it->second);
}

void EnvGuard::set(const std::string& name, const std::optional<std::string>& value) {
  saved_.emplace_back(name, get_env(name));
  set_env(name, value);
}

void EnvGuard::remove_profile_var(const std::string& name) {
  for (const char* var : {name.c_str(), "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
    set(var, std::nullopt);
  }
}

TempDir::TempDir() {
  static std::atomic<unsigned> counter{0};
  std::error_code ec;
  fs::path base = fs::temp_directory_path(ec);
  if (ec) base = fs::current_path();
  auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::ostringstream name;
    name << "kavro-test-" << stamp << "-" << counter++;
    fs::path p = base / name.str();
    if (fs::create_directory(p, ec) && !ec) {
      path_ = from_fs(fs::absolute(p, ec).make_preferred());
      return;
    }
  }
  ADD_FAILURE() << "cannot create a temporary folder";
}

TempDir::~TempDir() {
  if (path_.empty()) return;
  // The installer's own tree deletion never follows links; the standard
  // library's remove_all does under MinGW, and some fixtures hold links to
  // folders that must survive.
  (void)os::delete_tree(path_);
}

std::string TempDir::operator/(std::string_view rel) const {
  fs::path p = to_fs(path_) / to_fs(std::string(rel));
  return from_fs(p.make_preferred());
}

TempProfile::TempProfile() {
  for (int i = 0; i < 3; ++i) saved_[i] = get_env(kProfileVars[i]);
  make_dirs(app_data());
  make_dirs(local_app_data());
  set_env("USERPROFILE", user_profile());
  set_env("APPDATA", app_data());
  set_env("LOCALAPPDATA", local_app_data());
}

TempProfile::~TempProfile() {
  for (int i = 0; i < 3; ++i) set_env(kProfileVars[i], saved_[i]);
}

void write_text(const std::string& path, std::string_view content) {
  std::error_code ec;
  fs::path p = to_fs(path);
  if (p.has_parent_path()) fs::create_directories(p.parent_path(), ec);
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  if (!out) ADD_FAILURE() << "cannot write " << path;
}

std::optional<std::string> read_text(const std::string& path) {
  std::ifstream in(to_fs(path), std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void make_dirs(const std::string& path) {
  std::error_code ec;
  fs::create_directories(to_fs(path), ec);
  if (ec) ADD_FAILURE() << "cannot create " << path << ": " << ec.message();
}

bool path_exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(to_fs(path), ec));
}

int os_error_code(const std::string& text) {
  const std::string marker = " (os error ";
  size_t at = text.rfind(marker);
  if (at == std::string::npos || at == 0 || !text.ends_with(")")) return -1;
  std::string digits = text.substr(at + marker.size());
  digits.pop_back();
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) return -1;
  return std::stoi(digits);
}

}  // namespace kavro::testing
