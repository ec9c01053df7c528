// The Linux side of the platform seam: links in deleted trees, /proc, the
// XDG stand-ins for the profile variables, real child processes, shortcut
// files, and the external programs behind the folder chooser and the browser.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.h"
#include "support/test_support.h"

// Passed to posix_spawn so that the copied sleep runs with this process's environment.
extern char** environ;

namespace kavro::os {
namespace {

using testing::TempDir;

// Restores the listed environment variables when it goes away.
class EnvGuard {
 public:
  // Records each value, or its absence as nullopt, before the test changes anything, so that unset
  // variables become unset again rather than empty.
  explicit EnvGuard(std::vector<std::string> names) : names_(std::move(names)) {
    for (const std::string& n : names_) saved_.push_back(testing::get_env(n));
  }
  // Pairs names_ and saved_ by index; a variable that was absent at the start is removed again by
  // set_env with nullopt.
  ~EnvGuard() {
    for (size_t i = 0; i < names_.size(); ++i) testing::set_env(names_[i], saved_[i]);
  }

 private:
  std::vector<std::string> names_;
  std::vector<std::optional<std::string>> saved_;
};

void make_link(const std::string& target, const std::string& link) {
  // An ASSERT inside a void helper returns only from the helper: the failure is recorded, but the
  // calling test keeps running.
  ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0) << link;
}

// Prepends the shebang and sets mode 0755, so the script can be started directly or found on PATH.
void make_script(const std::string& path, const std::string& body) {
  testing::write_text(path, "#!/bin/sh\n" + body);
  ASSERT_EQ(::chmod(path.c_str(), 0755), 0);
}

// Waits (generously) for a file another process writes; no result if it
// never appears.
std::optional<std::string> wait_for_file(const std::string& path) {
  // 1000 tries at 10 ms each gives about ten seconds. The writers in these tests rename a finished
  // temporary file into place, so the first successful read sees the complete text.
  for (int i = 0; i < 1000; ++i) {
    if (auto text = testing::read_text(path)) return text;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return std::nullopt;
}

// Splits on line feeds, and a trailing line feed adds no empty last line: "a\nb\n" gives
// {"a","b"}, while "a\n\nb" keeps the empty middle line.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// ---- Deleting trees with links ---------------------------------------------

TEST(PosixDeleteTree, LinksInsideAreRemovedAndTheirTargetsSurvive) {
  TempDir dir;
  testing::write_text(dir / "outside/keep-1.txt", "one");
  testing::write_text(dir / "outside/nested/keep-2.txt", "two");
  testing::write_text(dir / "outside-file.txt", "file");
  testing::write_text(dir / "tree/own.txt", "own");
  testing::make_dirs(dir / "tree/sub");
  // The tree holds a folder link, a nested folder link, a file link and a dangling link. Deleting
  // the tree must remove the links themselves and never descend through them into outside.
  make_link(dir / "outside", dir / "tree/folder-link");
  make_link(dir / "outside", dir / "tree/sub/deep-folder-link");
  make_link(dir / "outside-file.txt", dir / "tree/file-link");
  make_link(dir / "nowhere", dir / "tree/dangling-link");

  Status deleted = delete_tree(dir / "tree");
  ASSERT_TRUE(deleted.ok()) << deleted.failure();
  EXPECT_FALSE(entry_exists(dir / "tree"));
  EXPECT_EQ(testing::read_text(dir / "outside/keep-1.txt"), "one");
  EXPECT_EQ(testing::read_text(dir / "outside/nested/keep-2.txt"), "two");
  EXPECT_EQ(testing::read_text(dir / "outside-file.txt"), "file");
}

TEST(PosixDeleteTree, ALinkGivenAsTheFolderIsRemovedAsALink) {
  for (const char* suffix : {"", "/"}) {
    SCOPED_TRACE(std::string("link written with \"") + suffix + "\"");
    TempDir dir;
    testing::write_text(dir / "target/crm.db", "data");
    make_link(dir / "target", dir / "link");

    // A trailing slash makes path resolution follow the link to its target folder, so both
    // spellings are tried; in either case only the link may disappear.
    Status deleted = delete_tree(dir / "link" + suffix);
    ASSERT_TRUE(deleted.ok()) << deleted.failure();
    EXPECT_FALSE(entry_exists(dir / "link"));
    EXPECT_EQ(testing::read_text(dir / "target/crm.db"), "data");
  }
}

TEST(PosixDeleteTree, AFileIsNoFolder) {
  TempDir dir;
  testing::write_text(dir / "file.txt", "x");
  Status deleted = delete_tree(dir / "file.txt");
  // The expected failure is the English system text with the errno value in parentheses, and the
  // file must be left in place.
  EXPECT_EQ(deleted.failure(), "Not a directory (os error 20)");
  EXPECT_TRUE(exists(dir / "file.txt"));
}

TEST(PosixFiles, EmptyFolderLinkIsRemovedAsALink) {
  TempDir dir;
  testing::make_dirs(dir / "target");
  make_link(dir / "target", dir / "link");
  // The link points to an empty folder; removing it must delete the link and leave the target
  // folder.
  Status deleted = delete_empty_directory(dir / "link");
  ASSERT_TRUE(deleted.ok()) << deleted.failure();
  EXPECT_FALSE(entry_exists(dir / "link"));
  EXPECT_TRUE(is_directory(dir / "target"));
}

TEST(PosixFiles, LinksAreFollowedByQuestionsButNotByEntryExists) {
  TempDir dir;
  testing::make_dirs(dir / "real/inner");
  make_link(dir / "real", dir / "link");
  make_link(dir / "gone", dir / "dangling");

  // is_directory, exists and final_path follow links, while entry_exists looks at the link itself,
  // so a dangling link exists as an entry but not as a target.
  EXPECT_TRUE(is_directory(dir / "link"));
  EXPECT_FALSE(exists(dir / "dangling"));
  EXPECT_TRUE(entry_exists(dir / "dangling"));
  // final_path resolves ".." after following the link, so link/inner/.. must end at the same real
  // folder.
  EXPECT_EQ(final_path(dir / "link/inner/.."), final_path(dir / "real"));
  EXPECT_EQ(final_path(dir / "dangling"), std::nullopt);
}

TEST(PosixErrors, MessagesAreTheEnglishSystemTexts) {
  TempDir dir;
  // The numbers in parentheses are Linux errno values, so these expected texts hold only on Linux.
  EXPECT_EQ(read_file(dir / "missing").failure(), "No such file or directory (os error 2)");
  EXPECT_EQ(read_file(dir.path()).failure(), "Is a directory (os error 21)");
  testing::write_text(dir / "full/x", "");
  EXPECT_EQ(delete_empty_directory(dir / "full").failure(), "Directory not empty (os error 39)");
}

// ---- Environment -----------------------------------------------------------

TEST(PosixEnv, ProfileVariablesFallBackToTheXdgFolders) {
  // Saves every variable the cases touch, so the host environment is restored when the test ends.
  EnvGuard guard(
      {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "USERPROFILE", "APPDATA", "LOCALAPPDATA"});
  using Env = std::optional<std::string>;
  struct Case {
    const char* what;
    Env home, config, data;
    Env profile, app_data, local_app_data;
  } cases[] = {
      {"home only", "/home/u", {}, {}, "/home/u", "/home/u/.config", "/home/u/.local/share"},
      {"home with a trailing slash",
       "/home/u/",
       {},
       {},
       "/home/u/",
       "/home/u/.config",
       "/home/u/.local/share"},
      {"xdg folders", "/home/u", "/cfg", "/data", "/home/u", "/cfg", "/data"},
      {"relative xdg folders are ignored", "/home/u", "cfg", "", "/home/u", "/home/u/.config",
       "/home/u/.local/share"},
      {"xdg folders without home", {}, "/cfg", "/data", {}, "/cfg", "/data"},
      {"nothing", {}, {}, {}, {}, {}, {}},
      {"relative home", "home", {}, {}, {}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The three Windows names are cleared for each case, so env_var must derive them from HOME and
    // the XDG variables and not from a value left over from the previous row.
    testing::set_env("USERPROFILE", std::nullopt);
    testing::set_env("APPDATA", std::nullopt);
    testing::set_env("LOCALAPPDATA", std::nullopt);
    testing::set_env("HOME", c.home);
    testing::set_env("XDG_CONFIG_HOME", c.config);
    testing::set_env("XDG_DATA_HOME", c.data);
    // Worked rows: HOME "/home/u/" gives APPDATA "/home/u/.config" with no doubled slash, a
    // relative or empty XDG value falls back to HOME, and a relative HOME gives nothing at all.
    EXPECT_EQ(env_var("USERPROFILE"), c.profile);
    EXPECT_EQ(env_var("APPDATA"), c.app_data);
    EXPECT_EQ(env_var("LOCALAPPDATA"), c.local_app_data);
  }

  // A variable that is set wins, even when empty.
  testing::set_env("HOME", "/home/u");
  testing::set_env("APPDATA", "");
  testing::set_env("LOCALAPPDATA", "/elsewhere");
  // The empty APPDATA comes back as empty rather than being replaced by HOME/.config.
  EXPECT_EQ(env_var("APPDATA"), "");
  EXPECT_EQ(env_var("LOCALAPPDATA"), "/elsewhere");
  // Other names have no stand-in.
  EXPECT_EQ(env_var("KAVRO_NOT_SET_ANYWHERE"), std::nullopt);
}

TEST(PosixEnv, ValuesThatAreNotUnicodeGiveNothing) {
  EnvGuard guard({"HOME", "XDG_CONFIG_HOME", "APPDATA", "KAVRO_BAD_VALUE"});
  testing::set_env("KAVRO_BAD_VALUE", "/home/\xff\xfe");
  // A value that is not valid UTF-8 gives nothing rather than a lossy conversion.
  EXPECT_EQ(env_var("KAVRO_BAD_VALUE"), std::nullopt);
  // A set but invalid variable does not fall back.
  testing::set_env("HOME", "/home/u");
  testing::set_env("APPDATA", "/bad/\xc0\xaf");
  EXPECT_EQ(env_var("APPDATA"), std::nullopt);
  // An invalid home gives no stand-ins.
  testing::set_env("APPDATA", std::nullopt);
  testing::set_env("XDG_CONFIG_HOME", std::nullopt);
  // HOME holds bytes that are not valid UTF-8 and XDG_CONFIG_HOME is unset, so APPDATA has nothing
  // valid to be derived from.
  testing::set_env("HOME", "/home/\xed\xa0\x80");
  EXPECT_EQ(env_var("APPDATA"), std::nullopt);
}

// ---- Process list ----------------------------------------------------------

// A copy of `sleep` running under the given file name.
class RunningCopy {
 public:
  // Copies /bin/sleep under the chosen name and runs it for 120 seconds, long enough for the
  // listing. If the spawn fails, pid_ goes back to 0 so that the destructor does nothing.
  RunningCopy(const TempDir& dir, const std::string& name) : path_(dir / name) {
    std::error_code ec;
    std::filesystem::copy_file("/bin/sleep", path_, ec);
    EXPECT_FALSE(ec) << ec.message();
    std::string seconds = "120";
    char* argv[] = {path_.data(), seconds.data(), nullptr};
    int err = ::posix_spawn(&pid_, path_.c_str(), nullptr, nullptr, argv, environ);
    EXPECT_EQ(err, 0) << path_;
    if (err) pid_ = 0;
  }
  // SIGKILL and then waitpid reap the child, so no zombie is left to appear in later process
  // listings or to break the ECHILD checks.
  ~RunningCopy() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  pid_t pid_ = 0;
};

bool names_contain(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Other programs on this computer may run under the product's names, so the
// checks that must see this test's own processes use names of their own.
std::string unique_name(const std::string& stem) {
  // The process id keeps names apart between test runs that happen at the same time.
  return "kavro-test-" + std::to_string(::getpid()) + "-" + stem;
}

TEST(PosixProcesses, RunningProgramsAreListedByTheirFileName) {
  TempDir dir;
  // Longer than the kernel's 15-byte command name: read from the executable
  // link, not cut short.
  const std::string long_name = unique_name("long-name.exe");
  // This is checked before the copy starts, so a later match can only come from this test's
  // process.
  ASSERT_FALSE(names_contain(*running_executable_names(), long_name));
  RunningCopy app(dir, "dalvo-crm.exe");
  RunningCopy backup(dir, "dalvo-crm.exe.bak");
  RunningCopy other(dir, long_name);

  auto names = running_executable_names();
  ASSERT_TRUE(names.has_value());
  EXPECT_TRUE(names_contain(*names, "dalvo-crm.exe"));
  EXPECT_TRUE(names_contain(*names, "dalvo-crm.exe.bak"));
  EXPECT_TRUE(names_contain(*names, long_name));
  // For example, with pid 4242 the name is "kavro-test-4242-long-name.exe", and its first 15
  // bytes, "kavro-test-4242", must not be reported.
  EXPECT_FALSE(names_contain(*names, long_name.substr(0, 15)));
}

TEST(PosixProcesses, AProgramWhoseFileWasDeletedKeepsItsName) {
  TempDir dir;
  const std::string name = unique_name("deleted.exe");
  RunningCopy app(dir, name);
  // The file is unlinked while the copy is still running, and the listing is still expected to
  // report its name.
  ASSERT_EQ(::unlink(app.path().c_str()), 0);
  auto names = running_executable_names();
  ASSERT_TRUE(names.has_value());
  EXPECT_TRUE(names_contain(*names, name));
}

// ---- Starting programs -----------------------------------------------------

TEST(PosixProcesses, StartDetachedRunsTheProgramInItsFolderAndLeavesNoChild) {
  TempDir dir;
  testing::make_dirs(dir / "bin");
  testing::make_dirs(dir / "work");
  // The script reports its folder, its argument count and its session.
  make_script(dir / "bin/run.sh",
              "read -r pid comm state ppid pgrp sid rest < /proc/$$/stat\n"
              "{ pwd -P; echo \"$#\"; echo \"$$\"; echo \"$sid\"; } > report.tmp\n"
              "/bin/mv report.tmp report.txt\n");

  // A relative program is found from this process's folder, not from the
  // working folder.
  char saved_cwd[4096];
  ASSERT_TRUE(::getcwd(saved_cwd, sizeof saved_cwd));
  // The process folder is changed only for this call and restored before any ASSERT on the result
  // can return early and leave later tests in bin.
  ASSERT_EQ(::chdir((dir / "bin").c_str()), 0);
  Status started = start_detached("run.sh", dir / "work");
  ASSERT_EQ(::chdir(saved_cwd), 0);
  ASSERT_TRUE(started.ok()) << started.failure();

  // Neither the started program nor an intermediate process is our child.
  errno = 0;
  // waitpid(-1, WNOHANG) failing with ECHILD shows that this process has no children at all,
  // running or exited.
  EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);

  auto report = wait_for_file(dir / "work/report.txt");
  ASSERT_TRUE(report.has_value());
  auto lines = lines_of(*report);
  ASSERT_EQ(lines.size(), 4u);
  // pwd -P prints the physical folder, so the line is compared with final_path to look past any
  // link in the temporary folder's path.
  EXPECT_EQ(lines[0], final_path(dir / "work"));
  // The program receives no arguments besides its own name.
  EXPECT_EQ(lines[1], "0");
  EXPECT_EQ(lines[2], lines[3]) << "the program leads a session of its own";
}

TEST(PosixProcesses, StartDetachedReportsWhyAProgramDidNotStart) {
  TempDir dir;
  testing::write_text(dir / "not-executable", "#!/bin/sh\n");
  make_script(dir / "run.sh", "exit 0\n");
  struct Case {
    std::string exe, working_dir, failure;
  } cases[] = {
      {dir / "missing", dir.path(), "No such file or directory (os error 2)"},
      {dir / "not-executable", dir.path(), "Permission denied (os error 13)"},
      {dir / "run.sh", dir / "no-such-folder", "No such file or directory (os error 2)"},
      {dir.path(), dir.path(), "Permission denied (os error 13)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.exe + " in " + c.working_dir);
    // A missing program, a file that is not executable, a missing working folder and a folder
    // given as the program must each fail with the system text, and none may leave a child behind.
    EXPECT_EQ(start_detached(c.exe, c.working_dir).failure(), c.failure);
  }
  errno = 0;
  EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

// ---- Crash-safe writes -----------------------------------------------------

TEST(PosixReplaceFile, AFileSizeLimitFailsTheWriteAndTheProcessLivesOn) {
  TempDir dir;
  const std::string file = dir / "dalvo-crm.exe";
  const std::string old_content(40000, 'o');
  testing::write_text(file, old_content);
  const std::string new_content(200000, 'n');

  // In a child, under a 64 KiB limit, with the signal at its default: the
  // write must fail with EFBIG, not end the process.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_DFL);
    // 64 KiB lies between the old 40000 bytes and the new 200000, so only the new content goes
    // over the limit.
    const rlimit limit{64 * 1024, 64 * 1024};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(3);
    const Status st = write_file(file, std::as_bytes(std::span(new_content)), FileKind::Program);
    ::_exit(st.ok() ? 1 : testing::os_error_code(st.failure()) == EFBIG ? 0 : 2);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // With SIGXFSZ at its default, going over the limit would end the child by signal, so a normal
  // exit shows that write_file kept the process running.
  ASSERT_FALSE(WIFSIGNALED(status)) << "the child was ended by signal " << WTERMSIG(status);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the write succeeded; 2: another failure; 3: no limit";
  // The old content is unchanged and the folder holds only one entry, so the failed write left
  // neither a partial file nor a temporary file.
  EXPECT_EQ(testing::read_text(file), old_content);
  auto entries = list_directory(dir.path());
  ASSERT_TRUE(entries.ok());
  ASSERT_EQ(entries->size(), 1u) << "a temporary file was left behind";
  EXPECT_EQ((*entries)[0].name, "dalvo-crm.exe");
}

TEST(PosixReplaceFile, AProgramIsStartableWhateverTheOldFileWas) {
  TempDir dir;
  const std::string file = dir / "dalvo-crm.exe";
  testing::write_text(file, "old");
  // Mode 0600 has no execute bit, yet writing with FileKind::Program must still leave the owner
  // execute bit set.
  ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
  ASSERT_TRUE(
      write_file(file, std::as_bytes(std::span(std::string_view("new"))), FileKind::Program).ok());
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_NE(st.st_mode & S_IXUSR, 0u);
  EXPECT_EQ(testing::read_text(file), "new");
}

// ---- Shortcut files --------------------------------------------------------

TEST(PosixShortcuts, SavedShortcutReadsBackItsRawTarget) {
  TempDir dir;
  const std::string lnk = dir / "Kavro CRM.lnk";
  ShortcutProperties props;
  props.target = "/opt/Программы/KavroCRM/dalvo-crm.exe";
  props.working_dir = "/opt/Программы/KavroCRM";
  props.icon_path = "/opt/Программы/KavroCRM/KavroCRM.ico";
  props.description = "Kavro CRM";
  Status saved = save_shortcut(lnk, props);
  ASSERT_TRUE(saved.ok()) << saved.failure();
  // On Linux the shortcut must round-trip the target text exactly as it was stored.
  EXPECT_EQ(read_shortcut_target(lnk), props.target);

  // Replacing an existing shortcut.
  props.target = "%LOCALAPPDATA%/Programs/KavroCRM/dalvo-crm.exe";
  ASSERT_TRUE(save_shortcut(lnk, props).ok());
  // The percent-variable form must come back raw, without being expanded against the environment.
  EXPECT_EQ(read_shortcut_target(lnk), props.target);
}

TEST(PosixShortcuts, UnreadableShortcutsGiveNothing) {
  TempDir dir;
  testing::write_text(dir / "text.lnk", "not a shortcut at all");
  EXPECT_EQ(read_shortcut_target(dir / "text.lnk"), std::nullopt);
  EXPECT_EQ(read_shortcut_target(dir / "missing.lnk"), std::nullopt);
  // Text that is not a shortcut, a missing file and a folder all give nothing rather than an
  // error.
  EXPECT_EQ(read_shortcut_target(dir.path()), std::nullopt);

  Status saved = save_shortcut(dir / "missing/Kavro CRM.lnk", ShortcutProperties{});
  // Saving into a folder that does not exist reports the system text.
  EXPECT_EQ(saved.failure(), "No such file or directory (os error 2)");
}

// ---- Folder chooser and browser --------------------------------------------

TEST(PosixDesktop, FolderChooserWithoutZenityGivesNothing) {
  EnvGuard guard({"PATH"});
  TempDir empty_bin;
  // PATH points only at an empty folder, so no zenity can be found.
  testing::set_env("PATH", empty_bin.path());
  EXPECT_EQ(pick_folder("Выберите папку данных CRM", empty_bin.path(), nullptr), std::nullopt);
}

TEST(PosixDesktop, FolderChooserTakesZenitysAnswer) {
  EnvGuard guard({"PATH"});
  TempDir dir;
  testing::make_dirs(dir / "bin");
  testing::make_dirs(dir / "Старт");
  testing::set_env("PATH", dir / "bin");
  const std::string args_log = dir / "args.txt";
  struct Case {
    const char* what;
    std::string script;  // what the stand-in zenity does after logging its arguments
    std::optional<std::string> chosen;
  } cases[] = {
      {"chosen", "echo '/home/u/Мои папки/CRM 😀'\n", "/home/u/Мои папки/CRM 😀"},
      {"chosen, no newline", "printf '%s' /data\n", "/data"},
      {"cancelled", "exit 1\n", std::nullopt},
      {"empty answer with success", "echo\n", std::nullopt},
      {"killed", "echo /data\nkill -9 $$\n", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The script writes each argument on its own line before acting, so the arguments of the last
    // call can be checked after the loop.
    make_script(dir / "bin/zenity", "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" +
                                        args_log + "'\n" + c.script);
    // Standard output is taken as the chosen folder, with the trailing newline dropped. A nonzero
    // exit, an empty line, or death by signal (even after printing) gives nothing.
    EXPECT_EQ(pick_folder("Выберите папку для программы Kavro CRM", dir / "Старт", nullptr),
              c.chosen);
  }

  auto args = lines_of(testing::read_text(args_log).value_or(""));
  EXPECT_TRUE(names_contain(args, "--file-selection"));
  EXPECT_TRUE(names_contain(args, "--directory"));
  EXPECT_TRUE(names_contain(args, "--title=Выберите папку для программы Kavro CRM"));
  // The start folder is passed as --filename with a slash appended.
  EXPECT_TRUE(names_contain(args, "--filename=" + (dir / "Старт") + "/"));

  // A start folder that does not exist is not passed on.
  make_script(dir / "bin/zenity",
              "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + args_log + "'\n");
  // With a missing start folder the script prints nothing, so the result is empty and only the
  // title argument is checked.
  EXPECT_EQ(pick_folder("t", dir / "missing", nullptr), std::nullopt);
  args = lines_of(testing::read_text(args_log).value_or(""));
  EXPECT_TRUE(names_contain(args, "--title=t"));
  for (const std::string& a : args) EXPECT_FALSE(a.starts_with("--filename")) << a;
}

TEST(PosixDesktop, BrowserGetsTheAddressAsOneArgument) {
  EnvGuard guard({"PATH"});
  TempDir dir;
  testing::make_dirs(dir / "bin");
  testing::set_env("PATH", dir / "bin");
  // The script writes the argument count and the first argument to a temporary file and then
  // renames it, so wait_for_file never reads half a report.
  make_script(dir / "bin/xdg-open", "{ echo \"$#\"; echo \"$1\"; } > '" + (dir / "url.tmp") +
                                        "'\n" + "/bin/mv '" + (dir / "url.tmp") + "' '" +
                                        (dir / "url.txt") + "'\n");
  // A shell would split, expand and cut this.
  const std::string url = "https://kavro.example/a b?x=1&y=$HOME;z";
  open_in_browser(url);
  auto seen = wait_for_file(dir / "url.txt");
  ASSERT_TRUE(seen.has_value());
  // A single argument holding the whole address shows that no word splitting or $HOME expansion
  // took place.
  EXPECT_EQ(*seen, "1\n" + url + "\n");
  errno = 0;
  // No child is left behind, so opening the browser must not leave an unreaped process.
  EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);

  // No xdg-open at all: nothing happens, nothing fails.
  testing::set_env("PATH", dir / "nothing-here");
  // With no xdg-open on PATH, the call must simply return, without failing or hanging the test.
  open_in_browser(url);
}

}  // namespace
}  // namespace kavro::os
