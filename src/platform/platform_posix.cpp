// The platform seam on Linux: POSIX calls, /proc for the process list, the
// shell-link format written and read directly, zenity as the folder chooser
// and xdg-open for the browser.
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <locale.h>
#include <signal.h>
#include <spawn.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "platform/delete_hook.h"
#include "platform/platform.h"
#include "platform/shell_link_format.h"
#include "platform/text.h"

extern char** environ;

namespace kavro::os {
namespace {

// "<message> (os error N)" with the C locale's English message, whatever
// locale the process runs in.
std::string error_text(int err) {
  static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t{});
  const char* msg = c_locale ? strerror_l(err, c_locale) : strerror(err);
  return std::string(msg ? msg : "Unknown error") + " (os error " + std::to_string(err) + ")";
}

Status fail_errno(int err) { return Status::fail(error_text(err)); }

// The path without trailing slashes; "/" stays "/".
std::string strip_trailing_slashes(std::string p) {
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}

bool is_absolute(std::string_view p) { return !p.empty() && p.front() == '/'; }

std::optional<std::string> valid_env(const char* name) {
  const char* v = std::getenv(name);
  if (!v || !text::is_valid_utf8(v)) return std::nullopt;
  return std::string(v);
}

// Retries a call that may be interrupted by a signal.
template <class F>
auto retry(F f) {
  decltype(f()) r;
  do {
    r = f();
  } while (r == -1 && errno == EINTR);
  return r;
}

// Writes all bytes; returns 0 or the errno of the failing write.
int write_all(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = retry([&] { return ::write(fd, data, size); });
    if (n < 0) return errno;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return 0;
}

// Removes everything inside the open folder `dir_fd`, never following a
// link. Returns 0 or the errno of the first failure.
int remove_contents(int dir_fd) {
  int list_fd = ::dup(dir_fd);
  if (list_fd < 0) return errno;
  DIR* d = ::fdopendir(list_fd);
  if (!d) {
    int err = errno;
    ::close(list_fd);
    return err;
  }
  // Gather the names first: deleting while reading may skip entries.
  std::vector<std::string> names;
  errno = 0;
  while (dirent* e = ::readdir(d)) {
    std::string_view n = e->d_name;
    if (n != "." && n != "..") names.emplace_back(n);
    errno = 0;
  }
  int read_err = errno;
  ::closedir(d);
  if (read_err) return read_err;
  delete_tree_listed();

  for (const std::string& name : names) {
    struct stat st;
    if (::fstatat(dir_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno == ENOENT) continue;  // gone meanwhile
      return errno;
    }
    if (S_ISDIR(st.st_mode)) {
      // O_NOFOLLOW: a folder swapped for a link meanwhile is not entered.
      int sub = retry([&] {
        return ::openat(dir_fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      });
      if (sub < 0) return errno;
      int err = remove_contents(sub);
      ::close(sub);
      if (err) return err;
      if (::unlinkat(dir_fd, name.c_str(), AT_REMOVEDIR) != 0) return errno;
    } else if (::unlinkat(dir_fd, name.c_str(), 0) != 0) {
      return errno;
    }
  }
  return 0;
}

// The first executable file named `name` in the folders of $PATH; no result
// when there is none. (Resolved before forking, where searching is unsafe.)
std::optional<std::string> find_in_path(const std::string& name) {
  const char* path = std::getenv("PATH");
  if (!path) return std::nullopt;
  std::string_view rest = path;
  while (true) {
    size_t colon = rest.find(':');
    std::string dir(rest.substr(0, colon));
    if (dir.empty()) dir = ".";
    std::string candidate = std::move(dir);
    candidate += '/';
    candidate += name;
    struct stat st;
    if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        ::access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
    if (colon == std::string_view::npos) return std::nullopt;
    rest.remove_prefix(colon + 1);
  }
}

// Starts `argv[0]` (a path, not searched) detached from this process: in a
// session of its own, in `working_dir` (empty: this process's folder), not a
// child of ours (double fork), with the standard handles and the environment
// inherited and every other descriptor closed. Returns 0 or the errno that
// kept it from starting.
int spawn_detached(const std::vector<std::string>& args, const std::string& working_dir) {
  // Everything the children use is prepared here: after fork only
  // async-signal-safe calls are allowed.
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const char* dir = working_dir.empty() ? nullptr : working_dir.c_str();

  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return errno;
  pid_t middle = ::fork();
  if (middle == 0) {
    ::close(report[0]);
    pid_t pid = ::_Fork();  // no fork handlers: safe in the child of a threaded process
    if (pid != 0) {
      int err = pid < 0 ? errno : 0;
      if (err) (void)write_all(report[1], reinterpret_cast<char*>(&err), sizeof err);
      ::_exit(err ? 1 : 0);
    }
    ::setsid();
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::signal(SIGPIPE, SIG_DFL);
    ::signal(SIGXFSZ, SIG_DFL);
    ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
    int err = 0;
    if (dir && ::chdir(dir) != 0) {
      err = errno;
    } else {
      ::execve(argv[0], argv.data(), environ);
      err = errno;
    }
    (void)write_all(report[1], reinterpret_cast<char*>(&err), sizeof err);
    ::_exit(127);
  }
  int fork_err = middle < 0 ? errno : 0;
  ::close(report[1]);
  int err = 0;
  if (!fork_err) {
    // EOF: the program replaced the grandchild (its end of the pipe closed on
    // exec). A number: the errno of the step that failed.
    char buf[sizeof(int)];
    size_t got = 0;
    while (got < sizeof buf) {
      ssize_t n = retry([&] { return ::read(report[0], buf + got, sizeof buf - got); });
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    if (got == sizeof buf) memcpy(&err, buf, sizeof err);
    retry([&] { return ::waitpid(middle, nullptr, 0); });
  }
  ::close(report[0]);
  return fork_err ? fork_err : err;
}

}  // namespace

// ---- Path syntax -----------------------------------------------------------

PathSyntax native_syntax() { return PathSyntax::Posix; }
char separator() { return '/'; }
Path system_root() { return "/"; }

// ---- Environment -----------------------------------------------------------

std::optional<std::string> env_var(std::string_view name) {
  const std::string key(name);
  if (std::getenv(key.c_str())) return valid_env(key.c_str());

  // The Windows profile variables stand for the XDG per-user folders. An
  // empty or relative HOME or XDG value is no folder.
  auto home = valid_env("HOME");
  if (home && !is_absolute(*home)) home.reset();
  auto xdg_or = [&](const char* var, const char* under_home) -> std::optional<std::string> {
    auto v = valid_env(var);
    if (v && is_absolute(*v)) return v;
    if (!home) return std::nullopt;
    return strip_trailing_slashes(*home) + under_home;
  };
  if (name == "USERPROFILE") return home;
  if (name == "APPDATA") return xdg_or("XDG_CONFIG_HOME", "/.config");
  if (name == "LOCALAPPDATA") return xdg_or("XDG_DATA_HOME", "/.local/share");
  return std::nullopt;
}

// ---- File system -----------------------------------------------------------

bool exists(const Path& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0;
}

bool is_directory(const Path& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool entry_exists(const Path& p) {
  struct stat st;
  return ::lstat(p.c_str(), &st) == 0;
}

bool is_link(const Path& p) {
  const std::string entry = strip_trailing_slashes(p);
  struct stat st;
  return !entry.empty() && ::lstat(entry.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

std::optional<Path> final_path(const Path& p) {
  char* resolved = ::realpath(p.c_str(), nullptr);
  if (!resolved) return std::nullopt;
  Path out(resolved);
  std::free(resolved);
  return out;
}

Result<std::vector<DirEntry>> list_directory(const Path& dir) {
  DIR* d = ::opendir(dir.c_str());
  if (!d) return Result<std::vector<DirEntry>>::fail(error_text(errno));
  std::vector<DirEntry> entries;
  errno = 0;
  while (dirent* e = ::readdir(d)) {
    std::string_view n = e->d_name;
    if (n != "." && n != "..") entries.push_back(DirEntry{std::string(n), true});
    errno = 0;
  }
  // A listing broken off part way leaves entries unseen: one unreadable
  // entry stands for them, so the folder never passes for empty.
  if (errno != 0) entries.push_back(DirEntry{"", false});
  ::closedir(d);
  return entries;
}

Status create_directories(const Path& dir) {
  const std::string p = strip_trailing_slashes(dir);
  if (p.empty() || p == "/") return Status::success();
  if (::mkdir(p.c_str(), 0777) == 0) return Status::success();
  int err = errno;
  if (err == ENOENT) {
    size_t slash = p.rfind('/');
    if (slash != std::string::npos && slash > 0) {
      Status parent = create_directories(p.substr(0, slash));
      if (!parent.ok()) return parent;
      if (::mkdir(p.c_str(), 0777) == 0) return Status::success();
      err = errno;
    }
  }
  // An existing folder (made meanwhile or before) is what was asked for.
  if (err == EEXIST && is_directory(p)) return Status::success();
  return fail_errno(err);
}

Status replace_file(const Path& file, FileKind kind, const ContentProducer& produce) {
  // Writing past a file-size limit raises SIGXFSZ, which would end the
  // process with a temporary file left behind; ignored (on every call, so
  // that nothing set in between counts), the write fails with EFBIG like
  // any other. Started programs get the default back (spawn_detached).
  ::signal(SIGXFSZ, SIG_IGN);

  const mode_t mode = kind == FileKind::Program ? 0755 : 0644;
  const std::string target = strip_trailing_slashes(file);
  const size_t slash = target.rfind('/');
  const std::string dir = slash == std::string::npos ? "."
                          : slash == 0               ? "/"
                                                     : target.substr(0, slash);

  // A new name beside the target: the rename then stays within one file system.
  static std::atomic<unsigned> counter{0};
  std::string temp;
  int fd = -1;
  for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
    temp = target + ".kavro-new-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    fd = retry([&] { return ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode); });
    if (fd < 0 && errno != EEXIST) return fail_errno(errno);
  }
  if (fd < 0) return fail_errno(EEXIST);

  // The first failed write ends the content: later pieces are refused, so a
  // producer that goes on after a failure cannot leave a gap in the file.
  int err = 0;
  Status produced = produce([&](std::span<const std::byte> chunk) {
    if (!err) err = write_all(fd, reinterpret_cast<const char*>(chunk.data()), chunk.size());
    return err ? fail_errno(err) : Status::success();
  });
  if (produced.ok() && !err && ::fsync(fd) != 0) err = errno;
  // A failing close may be the first report of a failed write.
  if (::close(fd) != 0 && produced.ok() && !err && errno != EINTR) err = errno;
  if (produced.ok() && !err && ::rename(temp.c_str(), target.c_str()) != 0) err = errno;
  if (!produced.ok() || err) {
    ::unlink(temp.c_str());
    return produced.ok() ? fail_errno(err) : produced;
  }
  // The rename itself is durable once the folder is flushed.
  if (int dir_fd = retry([&] { return ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
      dir_fd >= 0) {
    (void)::fsync(dir_fd);
    ::close(dir_fd);
  }
  return Status::success();
}

Status write_file(const Path& file, std::span<const std::byte> bytes, FileKind kind) {
  return replace_file(file, kind, [bytes](const ChunkSink& sink) { return sink(bytes); });
}

Result<std::string> read_file(const Path& file, size_t max_bytes) {
  int fd = retry([&] { return ::open(file.c_str(), O_RDONLY | O_CLOEXEC); });
  if (fd < 0) return Result<std::string>::fail(error_text(errno));
  std::string content;
  char buf[65536];
  int err = 0;
  while (true) {
    // One byte beyond the limit is enough to know the file is too long.
    const size_t room = max_bytes - content.size();
    const size_t want = room >= sizeof buf ? sizeof buf : room + 1;
    ssize_t n = retry([&] { return ::read(fd, buf, want); });
    if (n < 0) err = errno;
    if (n <= 0) break;
    if (static_cast<size_t>(n) > room) {
      err = EFBIG;
      break;
    }
    content.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  if (err) return Result<std::string>::fail(error_text(err));
  return content;
}

Status delete_file(const Path& file) {
  return ::unlink(file.c_str()) == 0 ? Status::success() : fail_errno(errno);
}

Status delete_empty_directory(const Path& dir) {
  const std::string p = strip_trailing_slashes(dir);
  // A link to a folder is removed as a link (rmdir refuses it).
  struct stat st;
  if (::lstat(p.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && is_directory(p)) {
    return delete_file(p);
  }
  return ::rmdir(p.c_str()) == 0 ? Status::success() : fail_errno(errno);
}

Status delete_tree(const Path& dir) {
  // Without trailing slashes, so that a link given as the folder is not
  // resolved by the lookup itself.
  const std::string p = strip_trailing_slashes(dir);
  struct stat st;
  if (::lstat(p.c_str(), &st) != 0) return fail_errno(errno);
  if (S_ISLNK(st.st_mode)) return delete_file(p);
  if (!S_ISDIR(st.st_mode)) return fail_errno(ENOTDIR);
  int fd =
      retry([&] { return ::open(p.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC); });
  if (fd < 0) return fail_errno(errno);
  int err = remove_contents(fd);
  ::close(fd);
  if (err) return fail_errno(err);
  return ::rmdir(p.c_str()) == 0 ? Status::success() : fail_errno(errno);
}

// ---- Processes -------------------------------------------------------------

// Whether the process under /proc/<pid> has ended and waits to be reaped.
static bool is_zombie(const std::string& proc_dir) {
  auto stat = read_file(proc_dir + "/stat", 4096);
  if (!stat.ok()) return false;
  // "pid (command name) S ...": the name may hold anything, the state
  // follows its last ')'.
  const size_t close = stat->rfind(')');
  return close != std::string::npos && close + 2 < stat->size() && (*stat)[close + 2] == 'Z';
}

std::optional<std::vector<std::string>> running_executable_names() {
  DIR* proc = ::opendir("/proc");
  if (!proc) return std::nullopt;
  std::vector<std::string> names;
  while (dirent* e = ::readdir(proc)) {
    std::string_view pid = e->d_name;
    if (pid.empty() || pid.find_first_not_of("0123456789") != std::string_view::npos) continue;
    const std::string base = "/proc/" + std::string(pid);

    std::string name;
    char target[PATH_MAX];
    ssize_t n = ::readlink((base + "/exe").c_str(), target, sizeof target);
    if (n > 0) {
      std::string_view exe(target, static_cast<size_t>(n));
      constexpr std::string_view kDeleted = " (deleted)";
      if (exe.ends_with(kDeleted)) exe.remove_suffix(kDeleted.size());
      name = std::string(exe.substr(exe.rfind('/') + 1));
    } else if (errno == EACCES || errno == EPERM) {
      // Another user's process: its executable stays hidden, its short
      // command name (the file name cut to 15 bytes) does not. A process
      // that has ended but is not yet reaped (state Z) runs no more.
      if (is_zombie(base)) continue;
      auto comm = read_file(base + "/comm");
      if (!comm.ok()) continue;  // gone meanwhile
      name = comm.value();
      if (!name.empty() && name.back() == '\n') name.pop_back();
    } else {
      continue;  // a kernel thread (no executable) or a process gone meanwhile
    }
    // A command name may be set to anything; one with a "/" names no file.
    if (name.empty() || name.find('/') != std::string::npos || !text::is_valid_utf8(name)) {
      continue;
    }
    names.push_back(std::move(name));
  }
  ::closedir(proc);
  return names;
}

Status start_detached(const Path& exe, const Path& working_dir) {
  // A relative program name is taken from this process's folder, not from
  // the new working folder.
  std::string program = exe;
  if (!program.empty() && !is_absolute(program)) {
    char cwd[PATH_MAX];
    if (::getcwd(cwd, sizeof cwd)) program = strip_trailing_slashes(cwd) + "/" + program;
  }
  int err = spawn_detached({program}, working_dir);
  return err ? fail_errno(err) : Status::success();
}

// ---- Shell links -----------------------------------------------------------

std::optional<Path> read_shortcut_target(const Path& lnk) {
  auto bytes = read_file(lnk, kMaxShellLinkBytes);
  if (!bytes.ok()) return std::nullopt;
  return decode_shell_link_target(bytes.value());
}

Status save_shortcut(const Path& lnk, const ShortcutProperties& props) {
  const std::string bytes = encode_shell_link(props);
  return write_file(lnk, std::as_bytes(std::span(bytes.data(), bytes.size())));
}

// ---- Desktop ---------------------------------------------------------------

// zenity's folder chooser. The owner window is not passed on: zenity cannot
// attach to a GLFW window, and --modal alone only asks the window manager to
// keep the dialog in front.
std::optional<Path> pick_folder(const std::string& title, const std::optional<Path>& start_folder,
                                void* /*owner*/) {
  std::vector<std::string> args = {"zenity", "--file-selection", "--directory", "--modal",
                                   "--title=" + title};
  if (start_folder && !start_folder->empty() && exists(*start_folder)) {
    // The trailing slash opens the dialog inside the folder.
    std::string start = *start_folder;
    if (start.back() != '/') start += '/';
    args.push_back("--filename=" + start);
  }
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  // GTK's complaints about a dialog without a parent are not ours to show.
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  int err = ::posix_spawnp(&pid, "zenity", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  if (err != 0) {
    ::close(out[0]);
    return std::nullopt;
  }
  std::string output;
  char buf[4096];
  while (true) {
    ssize_t n = retry([&] { return ::read(out[0], buf, sizeof buf); });
    if (n <= 0) break;
    output.append(buf, static_cast<size_t>(n));
  }
  ::close(out[0]);
  int status = 0;
  if (retry([&] { return ::waitpid(pid, &status, 0); }) != pid) return std::nullopt;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  std::string chosen = output.substr(0, output.find('\n'));
  if (chosen.empty()) return std::nullopt;
  return chosen;
}

void open_in_browser(const std::string& url) {
  auto xdg_open = find_in_path("xdg-open");
  if (!xdg_open) return;
  (void)spawn_detached({*xdg_open, url}, "");
}

}  // namespace kavro::os
