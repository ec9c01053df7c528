// Fixtures for the engine's tests: event collection, installed-copy folders,
// a real running "dalvo-crm.exe", folder links, and files that cannot be
// deleted. Header only, so that any test executable that includes it gets
// the stand-in application (see run_as_stand_in_if_asked).
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "discovery/locations.h"
#include "discovery/survey.h"
#include "engine/worker_channel.h"
#include "platform/platform.h"
#include "support/test_support.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#include <climits>
#endif

namespace kavro::testing {

inline std::filesystem::path fs_path(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

// ---- Events ------------------------------------------------------------------

struct Progress {
  std::string text;
  float fraction;
  bool operator==(const Progress&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Progress& p) {
  return out << "{\"" << p.text << "\", " << p.fraction << "}";
}

// Everything a finished job queued: its progress in order, and the
// outcome of the one Finished event (none when it sent none).
struct Collected {
  std::vector<Progress> progress;
  std::optional<JobOutcome> outcome;
  int finished_count = 0;
  bool event_after_finished = false;
};

// Takes every queued event; the sender must be gone already.
inline Collected drain(Receiver& receiver) {
  Collected out;
  WorkerEvent event;
  while (receiver.try_receive(event) == Receiver::Status::Received) {
    if (out.finished_count > 0) out.event_after_finished = true;
    if (auto* p = std::get_if<ProgressEvent>(&event)) {
      out.progress.push_back({p->text, p->fraction});
    } else {
      ++out.finished_count;
      out.outcome = std::get<FinishedEvent>(event).outcome;
    }
  }
  return out;
}

// Runs a procedure with a fresh channel and collects what it sent; the
// procedure's own return value becomes the outcome.
template <class Procedure>
Collected run_collecting(Procedure&& procedure) {
  ChannelPair channel = make_channel();
  JobOutcome outcome = procedure(channel.sender);
  { Sender gone = std::move(channel.sender); }
  Collected out = drain(channel.receiver);
  out.outcome = std::move(outcome);
  return out;
}

inline std::string describe(const JobOutcome& o) {
  if (!o.ok()) return "Failure: " + o.failure;
  std::string s = "Success:";
  for (const std::string& line : o.report) s += "\n  " + line;
  return s;
}

// ---- Folders -----------------------------------------------------------------

// A program folder as the installer leaves it.
inline void install_copy(const std::string& program_dir, const std::string& data_dir) {
  write_text(join_path(program_dir, names::kExeFile), "exe");
  write_text(join_path(program_dir, names::kIconFile), "ico");
  write_text(join_path(program_dir, names::kPathsFile), data_dir + "\n");
}

// A folder that holds CRM data.
inline void make_crm_data(const std::string& data_dir) {
  write_text(join_path(data_dir, names::kDatabaseFile), "db");
  write_text(join_path(data_dir, "notes/2024.txt"), "notes");
}

// ---- The running application ------------------------------------------------------

inline constexpr const char* kStandInVar = "KAVRO_TEST_STAND_IN_WHILE";
inline constexpr const char* kHoldFileVar = "KAVRO_TEST_HOLD_FILE";

// A copy of the test executable started with kStandInVar set does not run
// the tests: it stays alive while the file named by the variable exists
// (two minutes at most) and then ends.
// With kHoldFileVar set as well, it first opens that file (on Windows
// without delete sharing) and keeps it open until it ends.
// Then it writes its working folder to the flag file's name + ".cwd".
inline bool run_as_stand_in_if_asked() {
  const char* flag = std::getenv(kStandInVar);
  if (!flag || !*flag) return false;
  if (const char* held = std::getenv(kHoldFileVar); held && *held) {
#ifdef _WIN32
    const HANDLE h = CreateFileW(fs_path(held).wstring().c_str(), GENERIC_READ,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) std::_Exit(3);
#else
    if (::open(held, O_RDONLY | O_CLOEXEC) < 0) std::_Exit(3);
#endif
  }
  {
    std::error_code ec;
    std::u8string cwd = std::filesystem::current_path(ec).u8string();
    const std::string report = std::string(flag) + ".cwd";
    write_text(report + ".tmp", std::string(cwd.begin(), cwd.end()));
    std::filesystem::rename(fs_path(report + ".tmp"), fs_path(report), ec);
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (path_exists(flag) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  std::_Exit(0);
}
inline const bool kStandInChecked = run_as_stand_in_if_asked();

inline std::filesystem::path own_executable() {
#ifdef _WIN32
  wchar_t buf[32768];
  DWORD n = GetModuleFileNameW(nullptr, buf, 32768);
  return std::filesystem::path(std::wstring(buf, n));
#else
  char buf[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf);
  return n > 0 ? std::filesystem::path(std::string(buf, static_cast<size_t>(n)))
               : std::filesystem::path();
#endif
}

// Waits (bounded) until crm_app_running() answers `running`.
inline bool wait_for_app(bool running) {
  for (int i = 0; i < 400; ++i) {
    if (crm_app_running() == running) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

inline bool wait_for_file(const std::string& path) {
  for (int i = 0; i < 400; ++i) {
    if (path_exists(path)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// A real process whose executable is `folder`\dalvo-crm.exe (a copy of
// the test executable), running for the object's lifetime. `start` is what
// starts it: os::start_detached unless a test passes its own.
using Starter = Status (*)(const Path& exe, const Path& working_dir);

class RunningApp {
 public:
  explicit RunningApp(const std::string& folder, Starter start = &os::start_detached,
                      const std::string& working_dir = {})
      : exe_(join_path(folder, names::kExeFile)) {
    make_dirs(folder);
    std::error_code ec;
    std::filesystem::copy_file(own_executable(), fs_path(exe_),
                               std::filesystem::copy_options::overwrite_existing, ec);
    EXPECT_FALSE(ec) << "copy of the test executable: " << ec.message();
    std::filesystem::permissions(fs_path(exe_), std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::add, ec);
    flag_ = exe_ + ".running";
    write_text(flag_, "");
    set_env(kStandInVar, flag_);
    Status st = start(exe_, working_dir.empty() ? folder : working_dir);
    set_env(kStandInVar, std::nullopt);
    EXPECT_TRUE(st.ok()) << st.failure();
    started_ = st.ok() && wait_for_app(true) && wait_for_file(exe_ + ".running.cwd");
    EXPECT_TRUE(started_) << "the stand-in application never showed in the process list";
  }
  ~RunningApp() { stop(); }
  RunningApp(const RunningApp&) = delete;
  RunningApp& operator=(const RunningApp&) = delete;

  bool started() const { return started_; }
  const std::string& exe() const { return exe_; }
  // The working folder the process reported.
  std::optional<std::string> working_dir() const { return read_text(exe_ + ".running.cwd"); }
  void stop() {
    if (flag_.empty()) return;
    std::error_code ec;
    std::filesystem::remove(fs_path(flag_), ec);
    flag_.clear();
    EXPECT_TRUE(wait_for_app(false)) << "the stand-in application did not end";
  }

 private:
  std::string exe_;
  std::string flag_;
  bool started_ = false;
};

// Whether this is the Windows build running under Wine.
inline bool under_wine() {
#ifdef _WIN32
  return GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name") != nullptr;
#else
  return false;
#endif
}

// ---- Links -------------------------------------------------------------------------

// Makes `link` a symbolic link to the folder `target`. Wine's
// CreateSymbolicLinkW reports success and creates nothing, so there the
// link is made by running the host's ln on the two host paths; it then
// shows as a reparse point. Fails the test when no link appears.
//
// Wine opens what such a link leads to even when asked for the link itself;
// the seam's tree deletion notices and fails with "(os error 1920)" rather
// than delete through the link. Tests accept that failure under Wine only.
inline void make_folder_link(const std::string& target, const std::string& link) {
  std::error_code ec;
  std::filesystem::create_directories(fs_path(link).parent_path(), ec);
  std::filesystem::create_directory_symlink(fs_path(target), fs_path(link), ec);
  if (std::filesystem::is_symlink(std::filesystem::symlink_status(fs_path(link), ec))) return;
#ifdef _WIN32
  using UnixName = char*(CDECL*)(LPCWSTR);
  auto unix_name = reinterpret_cast<UnixName>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  ASSERT_NE(unix_name, nullptr) << "no symbolic link and not under Wine";
  const auto host = [&](const std::string& p) {
    char* s = unix_name(fs_path(p).wstring().c_str());
    std::string out = s ? s : "";
    if (s) HeapFree(GetProcessHeap(), 0, s);
    return out;
  };
  std::wstring cmd = L"/bin/ln -s \"" + fs_path(host(target)).wstring() + L"\" \"" +
                     fs_path(host(link)).wstring() + L"\"";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  ASSERT_TRUE(CreateProcessW(L"Z:\\bin\\ln", cmd.data(), nullptr, nullptr, FALSE, 0, nullptr,
                             nullptr, &si, &pi))
      << GetLastError();
  WaitForSingleObject(pi.hProcess, 30000);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  // The wait does not always cover the host process; look for its result.
  DWORD attrs = INVALID_FILE_ATTRIBUTES;
  for (int i = 0; i < 200 && attrs == INVALID_FILE_ATTRIBUTES; ++i) {
    attrs = GetFileAttributesW(fs_path(link).wstring().c_str());
    if (attrs == INVALID_FILE_ATTRIBUTES) Sleep(50);
  }
  ASSERT_NE(attrs, INVALID_FILE_ATTRIBUTES) << "ln made no link at " << link;
  ASSERT_TRUE(attrs & FILE_ATTRIBUTE_REPARSE_POINT) << link << " is no reparse point";
#else
  FAIL() << "cannot create a symbolic link at " << link << ": " << ec.message();
#endif
}

}  // namespace kavro::testing
