/*
 * Tests the machine survey: how installed copies of the application are found (the default
 * Programs folder, the folder behind the desktop shortcut, other sub-folders of Programs), which
 * program and data folders are proposed, how survey_machine fills a MachineSurvey and settles the
 * mode, and how apply_folder_fields and refresh_other_copies react to the folder fields. Every
 * SurveyTest case works inside a TempProfile, which sets the profile variables to a throwaway
 * folder and puts them back when it goes. Process detection is tested against real processes that
 * NamedProcess starts under chosen names and kills again.
 */
#include "discovery/survey.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "discovery/paths_file.h"
#include "platform/platform.h"
#include "platform/text.h"
#include "support/test_support.h"

namespace kavro {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::make_dirs;
using testing::read_text;
using testing::TempDir;
using testing::TempProfile;
using testing::write_text;

// A copy of this test program started with this variable set does not run
// the tests: it waits until the named file appears (two minutes at most)
// and ends. The Windows build starts such copies under the application's
// process name.
constexpr const char* kSleepUntilVar = "KAVRO_TEST_SLEEP_UNTIL";

// Builds the path from a u8string so the bytes are read as UTF-8; a plain std::string would be
// converted through the narrow code page on Windows.
fs::path to_fs(const std::string& utf8) {
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

// Runs during static initialisation, before gtest's main, so a sleeper copy never reaches any
// test. 2400 rounds of 50 ms make the two minutes. std::_Exit ends the process without destructors
// or atexit handlers. In a normal run the value is false and is never read.
[[maybe_unused]] const bool kSleeperCopy = [] {
  const std::optional<std::string> stop_file = testing::get_env(kSleepUntilVar);
  if (!stop_file) return false;
  for (int i = 0; i < 2400; ++i) {
    std::error_code ec;
    // The error_code overload makes a failed check count as "not there yet" instead of throwing.
    if (fs::exists(to_fs(*stop_file), ec)) break;
    std::this_thread::sleep_for(50ms);
  }
  std::_Exit(0);
}();

bool on_windows() { return os::native_syntax() == PathSyntax::Windows; }

// The separator as a one-character string, so paths can be joined with +.
std::string sep() { return std::string(1, os::separator()); }

using testing::EnvGuard;

// Polls up to 600 times at 50 ms (about 30 s). The last call after the loop counts a condition
// that became true during the final sleep.
bool wait_until(const std::function<bool()>& condition) {
  for (int i = 0; i < 600; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(50ms);
  }
  return condition();
}

// False both when the process list cannot be read and when the name is absent. std::find compares
// names exactly, with letter case.
bool process_listed(const std::string& name) {
  const auto names = os::running_executable_names();
  return names && std::find(names->begin(), names->end(), name) != names->end();
}

// A real process whose executable file is named `name`, running until the
// object goes away. Linux: a copy of /bin/sleep, started by the shell.
// Windows: a copy of this test program in sleeper mode (see kSleeperCopy).
class NamedProcess {
 public:
  NamedProcess() = default;
  // No copies: the destructor kills the process, so two objects must never own the same one.
  NamedProcess(const NamedProcess&) = delete;
  NamedProcess& operator=(const NamedProcess&) = delete;
  // Ends the process even when an assertion left the test early.
  ~NamedProcess() { stop(); }

  // Use inside ASSERT_NO_FATAL_FAILURE.
  void start(const TempDir& dir, const std::string& name) {
    name_ = name;
    exe_ = dir / name;
    // The stop file sits beside the executable. Its name is derived from the process name, so
    // several processes can share one folder.
    stop_file_ = dir / (name + ".stop");
    std::error_code ec;
    if (on_windows()) {
      // argv[0] is this test program. It is made absolute against the current directory before
      // copying.
      const std::vector<std::string> argv = ::testing::internal::GetArgvs();
      ASSERT_FALSE(argv.empty());
      fs::copy_file(fs::absolute(to_fs(argv[0]), ec), to_fs(exe_), ec);
      ASSERT_FALSE(ec) << "copy of " << argv[0] << ": " << ec.message();
      // The variable is set only while the copy starts; the copy inherits it, and the guard
      // restores this process's environment when the block ends.
      EnvGuard env;
      env.set(kSleepUntilVar, stop_file_);
      const Status started = os::start_detached(exe_, dir.path());
      ASSERT_TRUE(started.ok()) << started.failure();
    } else {
      // A copy of sleep under the wanted name, so the process list shows exactly that name.
      fs::copy_file("/bin/sleep", to_fs(exe_), ec);
      ASSERT_FALSE(ec) << ec.message();
      // The inner shell waits for the program, so it is reaped when killed.
      const std::string command = "( '" + exe_ + "' 600 >/dev/null 2>&1 & echo $! > '" +
                                  stop_file_ + "'; wait ) >/dev/null 2>&1 &";
      // std::system returns once the outer subshell runs in the background. The pid file is
      // written later, which is why stop() polls for it.
      ASSERT_EQ(std::system(command.c_str()), 0);
    }
    // Set before the wait, so the destructor still stops the process if the wait below fails.
    started_ = true;
    ASSERT_TRUE(wait_until([&] { return process_listed(name_); })) << name_ << " never started";
  }

  void stop() {
    // Cleared at once, so a later call (the destructor after an explicit stop) does nothing.
    if (!started_) return;
    started_ = false;
    if (on_windows()) {
      // An empty file is enough: the sleeper loop in kSleeperCopy only checks that it exists.
      write_text(stop_file_, "");
    } else {
      std::optional<std::string> pid;
      // echo ends the pid with a newline. A file without one may still be being written, so it is
      // read again.
      const bool written = wait_until([&] {
        pid = read_text(stop_file_);
        return pid && !pid->empty() && pid->back() == '\n';
      });
      ASSERT_TRUE(written) << "no process id for " << name_;
      pid->pop_back();
      // After SIGKILL the inner shell's wait returns, and the kill is followed by waiting for the
      // name to leave the list.
      const std::string command = "kill -KILL " + *pid;
      EXPECT_EQ(std::system(command.c_str()), 0);
    }
    EXPECT_TRUE(wait_until([&] { return !process_listed(name_); })) << name_ << " still runs";
  }

 private:
  std::string name_;
  std::string exe_;
  std::string stop_file_;  // Windows: asks the copy to end; Linux: holds the pid
  bool started_ = false;
};

// Skipped when the application already runs, since every check would then be true. ".bak" shows
// the name must match in full, and the upper-case name shows that case is ignored.
TEST(CrmAppRunning, MatchesTheExecutableNameWithoutCase) {
  if (crm_app_running()) GTEST_SKIP() << "a dalvo-crm.exe already runs on this machine";
  TempDir dir;
  {
    NamedProcess backup;
    ASSERT_NO_FATAL_FAILURE(backup.start(dir, "dalvo-crm.exe.bak"));
    EXPECT_FALSE(crm_app_running());
  }
  {
    NamedProcess upper;
    ASSERT_NO_FATAL_FAILURE(upper.start(dir, "DALVO-CRM.EXE"));
    EXPECT_TRUE(crm_app_running());
    upper.stop();
    EXPECT_FALSE(crm_app_running());
  }
  // A second folder: the upper-case copy's file is still in dir, and on a case-insensitive file
  // system the lower-case name would clash with it.
  TempDir other;
  NamedProcess app;
  ASSERT_NO_FATAL_FAILURE(app.start(other, "dalvo-crm.exe"));
  EXPECT_TRUE(crm_app_running());
}

// A throwaway profile with helpers to install copies, data and a shortcut.
class SurveyTest : public ::testing::Test {
 protected:
  // The Programs root under the throwaway profile, which the default copy and the listing use.
  std::string programs() const { return *profile_ / "profile/AppData/Local/Programs"; }
  std::string programs(const std::string& name) const { return programs() + sep() + name; }
  std::string default_copy() const { return programs("KavroCRM"); }
  std::string default_data() const {
    return *profile_ / "profile/AppData/Roaming/ru.dalvo-crm.app";
  }
  // A path inside the throwaway profile, for folders outside Programs.
  std::string at(std::string_view rel) const { return *profile_ / rel; }

  // A program folder holding the executable (and a paths file when given).
  void install(const std::string& folder, const std::optional<std::string>& data = {}) {
    // The executable's presence is what makes a folder a copy (compare NoExe in the listing test).
    write_text(folder + sep() + "dalvo-crm.exe", "MZ");
    if (data) {
      // ASSERT in a helper only returns from the helper. The calling test is marked failed but
      // keeps running.
      ASSERT_TRUE(write_paths_file(folder, *data).ok());
    }
  }
  // A crm.db file is what makes a folder count as holding data. A folder made without it, like
  // Data/Empty, does not count.
  void make_data(const std::string& folder) { write_text(folder + sep() + "crm.db", "SQLite"); }
  std::string shortcut_file() const { return *profile_ / "profile/Desktop/Kavro CRM.lnk"; }
  // A desktop shortcut to the copy's executable, with the folder as working directory. This is the
  // only way these tests make a copy outside Programs discoverable.
  void shortcut_to(const std::string& folder) {
    make_dirs(profile_->desktop());
    os::ShortcutProperties props;
    props.target = folder + sep() + "dalvo-crm.exe";
    props.working_dir = folder;
    const Status saved = os::save_shortcut(shortcut_file(), props);
    ASSERT_TRUE(saved.ok()) << saved.failure();
  }

  // Replaces the profile with a fresh, empty one.
  void fresh_profile() {
    profile_.reset();  // puts the variables back first
    profile_ = std::make_unique<TempProfile>();
  }

  // Each test gets its own profile on construction.
  std::unique_ptr<TempProfile> profile_ = std::make_unique<TempProfile>();
};

TEST_F(SurveyTest, CleanMachine) {
  EXPECT_TRUE(find_installed_copies().empty());
  EXPECT_EQ(propose_program_folder(), default_copy());
  EXPECT_EQ(propose_data_folder(default_copy()), default_data());
  EXPECT_EQ(find_data_folder(), default_data());
  EXPECT_FALSE(is_installed_copy(default_copy()));

  // On a machine with nothing installed, every starting mode must end as FullInstall with the
  // default folders.
  for (ModeChoice before : {ModeChoice::Update, ModeChoice::FullInstall, ModeChoice::FullRemoval}) {
    SCOPED_TRACE(static_cast<int>(before));
    MachineSurvey survey;
    ModeChoice mode = before;
    survey_machine(survey, mode);
    EXPECT_EQ(survey.program_folder_text, default_copy());
    EXPECT_EQ(survey.data_folder_text, default_data());
    ASSERT_TRUE(survey.paths.has_value());
    EXPECT_EQ(survey.paths->program_dir, default_copy());
    EXPECT_EQ(survey.paths->data_dir, default_data());
    EXPECT_EQ(survey.paths->exe_path, default_copy() + sep() + "dalvo-crm.exe");
    EXPECT_FALSE(survey.program_found);
    EXPECT_FALSE(survey.crm_data_found);
    EXPECT_EQ(mode, ModeChoice::FullInstall);
    EXPECT_TRUE(survey.other_copies.empty());
  }
  // The survey only looks.
  EXPECT_FALSE(testing::path_exists(default_copy()));
  // Neither default folder may be created by the survey, checked after all three modes.
  EXPECT_FALSE(testing::path_exists(default_data()));
}

// The expected order is: the default copy, then the shortcut's copy, then the Programs listing.
// The default copy is also in the listing but appears once.
TEST_F(SurveyTest, CopiesComeInDiscoveryOrderWithoutDuplicates) {
  install(default_copy());
  const std::string custom = at("Custom/Kavro");
  install(custom);
  shortcut_to(custom);
  install(programs("OtherName"));
  // A folder carrying the executable's name also marks ExeFolder as a copy.
  make_dirs(programs("ExeFolder") + sep() + "dalvo-crm.exe");  // a folder counts too
  make_dirs(programs("NoExe"));
  // An executable file directly in Programs, and a plain file entry, are not copies; only
  // sub-folders are.
  write_text(programs("dalvo-crm.exe"), "MZ");  // a file entry is no copy
  write_text(programs("FileEntry"), "");

  // The listed sub-folders in the order the system lists them.
  std::vector<std::string> listed;
  // The system decides the listing order, so the expected order is read from the same listing
  // instead of being assumed alphabetical.
  Result<std::vector<os::DirEntry>> entries = os::list_directory(programs());
  ASSERT_TRUE(entries.ok()) << entries.failure();
  for (const os::DirEntry& e : *entries) {
    // KavroCRM is expected first already, and NoExe is no copy, so only these two are taken from
    // the listing.
    if (e.name == "OtherName" || e.name == "ExeFolder") listed.push_back(programs(e.name));
  }
  ASSERT_EQ(listed.size(), 2u);

  const std::vector<Path> expected = {default_copy(), custom, listed[0], listed[1]};
  EXPECT_EQ(find_installed_copies(), expected);
  // A trailing separator and a ".." step must name the same copy, so is_installed_copy compares
  // normalised folders.
  EXPECT_TRUE(is_installed_copy(programs("OtherName") + sep()));
  EXPECT_TRUE(is_installed_copy(programs("NoExe") + sep() + ".." + sep() + "OtherName"));
  EXPECT_FALSE(is_installed_copy(programs("NoExe")));

  // Without its shortcut the custom copy is not found.
  ASSERT_TRUE(os::delete_file(shortcut_file()).ok());
  // The custom folder lies outside Programs, so without the shortcut nothing reaches it.
  const std::vector<Path> without = {default_copy(), listed[0], listed[1]};
  EXPECT_EQ(find_installed_copies(), without);
  EXPECT_FALSE(is_installed_copy(custom));
}

// A symbolic link under Programs is listed under the link's own path. The target folder still
// counts as a copy because it is the same folder.
TEST_F(SurveyTest, LinkedSubFolderOfProgramsIsListed) {
  if (on_windows()) GTEST_SKIP() << "links cannot be made from inside Wine";
  const std::string elsewhere = at("Elsewhere/Kavro");
  install(elsewhere);
  make_dirs(programs());
  std::error_code ec;
  fs::create_directory_symlink(elsewhere, programs("Linked"), ec);
  ASSERT_FALSE(ec) << ec.message();
  EXPECT_EQ(find_installed_copies(), std::vector<Path>{programs("Linked")});
  EXPECT_TRUE(is_installed_copy(elsewhere));  // the same folder on disk
}

// With only the shortcut's copy installed, it is listed and proposed, and its paths file names the
// proposed data folder.
TEST_F(SurveyTest, CustomCopyBehindTheShortcutIsProposed) {
  const std::string custom = at("Apps/KavroCRM");
  install(custom, at("Apps/Data"));
  shortcut_to(custom);
  EXPECT_EQ(find_installed_copies(), std::vector<Path>{custom});
  EXPECT_EQ(propose_program_folder(), custom);
  EXPECT_EQ(propose_data_folder(custom), at("Apps/Data"));

  MachineSurvey survey;
  ModeChoice mode = ModeChoice::Update;
  survey_machine(survey, mode);
  EXPECT_EQ(survey.program_folder_text, custom);
  EXPECT_EQ(survey.data_folder_text, at("Apps/Data"));
  EXPECT_TRUE(survey.program_found);

  // A copy in the default folder wins the proposal; the shortcut's copy is
  // still listed after it.
  install(default_copy());
  // The default copy is now proposed ahead of the shortcut's copy.
  EXPECT_EQ(propose_program_folder(), default_copy());
  EXPECT_EQ(find_installed_copies(), (std::vector<Path>{default_copy(), custom}));
}

// The shortcut still names the proposed program folder, but without the executable the folder is
// neither listed nor found.
TEST_F(SurveyTest, ShortcutToFolderWithoutExecutableIsProposedNotListed) {
  const std::string custom = at("Apps/KavroCRM");
  install(custom);
  shortcut_to(custom);
  ASSERT_TRUE(os::delete_file(custom + sep() + "dalvo-crm.exe").ok());

  EXPECT_TRUE(find_installed_copies().empty());
  EXPECT_EQ(propose_program_folder(), custom);
  MachineSurvey survey;
  ModeChoice mode = ModeChoice::FullInstall;
  survey_machine(survey, mode);
  EXPECT_EQ(survey.program_folder_text, custom);
  EXPECT_FALSE(survey.program_found);
}

// find_data_folder follows the copy order (default, shortcut, listing) and takes the first folder
// that a copy's paths file names and that holds data. With none, it falls back to the default data
// folder.
TEST_F(SurveyTest, FoundDataFolderFollowsCopyOrder) {
  // The folders are named relative to the profile, which each case renews.
  const std::string d_default = "Data/Default", d_custom = "Data/Custom", d_other = "Data/Other",
                    d_empty = "Data/Empty";
  struct Case {
    const char* what;
    std::optional<std::string> default_records;  // nullopt: no default copy
    std::optional<std::string> custom_records;   // nullopt: no shortcut copy
    std::string other_records;
    std::string found;
  };
  // Example, "a folder without data is passed over": the default copy names Data/Empty, which has
  // no crm.db, so OtherName's Data/Other is found.
  const Case cases[] = {
      {"default copy first", d_default, d_custom, d_other, d_default},
      {"shortcut copy before the listing", std::nullopt, d_custom, d_other, d_custom},
      {"listing last", std::nullopt, std::nullopt, d_other, d_other},
      {"a folder without data is passed over", d_empty, std::nullopt, d_other, d_other},
      {"no data anywhere: the default data folder", d_empty, std::nullopt, d_empty, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh profile each round, so copies and shortcuts from the previous case cannot take part.
    fresh_profile();
    for (const std::string& d : {d_default, d_custom, d_other}) make_data(at(d));
    make_dirs(at(d_empty));
    const std::string custom = at("Custom/Kavro");
    if (c.default_records) install(default_copy(), at(*c.default_records));
    if (c.custom_records) {
      install(custom, at(*c.custom_records));
      shortcut_to(custom);
    }
    install(programs("OtherName"), at(c.other_records));
    EXPECT_EQ(find_data_folder(), c.found.empty() ? default_data() : at(c.found));
    // propose_data_folder reads the named copy's paths file whether or not that folder holds data.
    EXPECT_EQ(propose_data_folder(programs("OtherName")), at(c.other_records));

    MachineSurvey survey;
    ModeChoice mode = ModeChoice::Update;
    survey_machine(survey, mode);
    EXPECT_EQ(survey.crm_data_found, !c.found.empty());
    // The mode stays Update only when data was found; otherwise it becomes FullInstall.
    EXPECT_EQ(mode, c.found.empty() ? ModeChoice::FullInstall : ModeChoice::Update);
  }
}

// The default data folder holding crm.db counts as found even though the copy's paths file names
// an empty folder. The proposal still follows the paths file, and FullRemoval is kept.
TEST_F(SurveyTest, DefaultDataFolderWithDataCountsAsFound) {
  install(default_copy(), at("Data/Empty"));
  make_data(default_data());
  EXPECT_EQ(find_data_folder(), default_data());
  EXPECT_EQ(propose_data_folder(default_copy()), at("Data/Empty"));
  MachineSurvey survey;
  ModeChoice mode = ModeChoice::FullRemoval;
  survey_machine(survey, mode);
  EXPECT_EQ(survey.data_folder_text, at("Data/Empty"));
  EXPECT_TRUE(survey.crm_data_found);
  EXPECT_EQ(mode, ModeChoice::FullRemoval);
}

TEST_F(SurveyTest, AHugePathsFileIsPassedOverLikeAnInvalidOne) {
  // 100 MB (sparse: no disk space used) in the default copy, data beside it.
  install(default_copy());
  // Written under the name the paths file uses, then grown, so the survey meets an oversized file
  // where a valid one would be.
  const std::string paths_file = default_copy() + sep() + "kavro-crm.paths";
  write_text(paths_file, "");
  std::error_code ec;
  // Growing a file this way fills it with zero bytes, and the path goes through u8string as in
  // to_fs.
  std::filesystem::resize_file(std::u8string(paths_file.begin(), paths_file.end()), 100'000'000,
                               ec);
  ASSERT_FALSE(ec) << ec.message();
  make_data(default_data());

  // The oversized file is treated like an unreadable one: the proposal falls back to the default
  // data folder.
  EXPECT_EQ(propose_data_folder(default_copy()), default_data());
  EXPECT_EQ(find_data_folder(), default_data());
  MachineSurvey survey;
  ModeChoice mode = ModeChoice::Update;
  survey_machine(survey, mode);
  EXPECT_EQ(survey.data_folder_text, default_data());
  EXPECT_TRUE(survey.crm_data_found);
  EXPECT_EQ(mode, ModeChoice::Update);
}

TEST_F(SurveyTest, FallbacksWhenAppDataIsMissing) {
  EnvGuard env;
  env.remove_profile_var("APPDATA");
  // The found folder and the proposed one come from different fallbacks: fallback_data_root plus
  // the data folder's name, against fallback_data_folder.
  const std::string found = names::fallback_data_root() + sep() + "ru.dalvo-crm.app";
  EXPECT_EQ(propose_data_folder(default_copy()), names::fallback_data_folder());
  EXPECT_EQ(find_data_folder(), found);

  MachineSurvey survey;
  ModeChoice mode = ModeChoice::Update;
  survey_machine(survey, mode);
  EXPECT_EQ(survey.program_folder_text, default_copy());
  EXPECT_EQ(survey.data_folder_text, names::fallback_data_folder());
  ASSERT_TRUE(survey.paths.has_value());
  EXPECT_EQ(survey.paths->data_dir, names::fallback_data_folder());

  // A paths file still names the proposed data folder.
  install(default_copy(), at("Data/Mine"));
  EXPECT_EQ(propose_data_folder(default_copy()), at("Data/Mine"));
}

TEST_F(SurveyTest, FallbackWhenLocalAppDataIsMissing) {
  install(programs("OtherName"));
  EnvGuard env;
  env.remove_profile_var("LOCALAPPDATA");
  // Without LOCALAPPDATA the default folder is built from fallback_program_root. The Programs
  // listing is skipped entirely, so OtherName is not found.
  const std::string fallback = names::fallback_program_root() + "Programs" + sep() + "KavroCRM";
  EXPECT_EQ(propose_program_folder(), fallback);
  EXPECT_TRUE(find_installed_copies().empty());  // no listing without the variable

  // A copy behind the shortcut is still found and proposed.
  const std::string custom = at("Apps/KavroCRM");
  install(custom);
  shortcut_to(custom);
  EXPECT_EQ(find_installed_copies(), std::vector<Path>{custom});
  EXPECT_EQ(propose_program_folder(), custom);
}

// survey_machine replaces every edited field and the paths with what it discovers. The icon path
// is derived from the program folder.
TEST_F(SurveyTest, SurveyMachineReplacesEdits) {
  const std::string data = at("Data/Main");
  install(default_copy(), data);
  make_data(data);
  MachineSurvey survey;
  survey.program_folder_text = "edited program";
  survey.data_folder_text = "edited data";
  survey.paths = make_install_paths("edited program", "edited data");
  ModeChoice mode = ModeChoice::Update;
  survey_machine(survey, mode);
  EXPECT_EQ(survey.program_folder_text, default_copy());
  EXPECT_EQ(survey.data_folder_text, data);
  ASSERT_TRUE(survey.paths.has_value());
  EXPECT_EQ(survey.paths->program_dir, default_copy());
  EXPECT_EQ(survey.paths->data_dir, data);
  EXPECT_EQ(survey.paths->icon_path, default_copy() + sep() + "KavroCRM.ico");
  EXPECT_TRUE(survey.program_found);
  EXPECT_TRUE(survey.crm_data_found);
  EXPECT_EQ(mode, ModeChoice::Update);
}

TEST_F(SurveyTest, ApplyFolderFieldsWithABlankFieldChangesNothing) {
  install(default_copy());
  make_data(default_data());  // a recomputation would set crm_data_found
  // Each pair has at least one field that is empty or only white space. That includes U+3000 and
  // U+00A0, which trimming treats as white space.
  const std::pair<std::string, std::string> blanks[] = {
      {"   ", at("Data")}, {default_copy(), " \t "}, {"", ""}, {"\u3000\u00A0", at("Data")}};
  for (const auto& [program_text, data_text] : blanks) {
    SCOPED_TRACE(program_text + "|" + data_text);
    MachineSurvey survey;
    survey.program_folder_text = program_text;
    survey.data_folder_text = data_text;
    survey.paths = make_install_paths("old", "old data");
    survey.program_found = false;
    survey.crm_data_found = false;
    // A blank field makes the call change nothing: not the paths, the found flags or the text.
    apply_folder_fields(survey);
    ASSERT_TRUE(survey.paths.has_value());
    EXPECT_EQ(survey.paths->program_dir, "old");
    EXPECT_EQ(survey.paths->data_dir, "old data");
    EXPECT_FALSE(survey.program_found);
    EXPECT_FALSE(survey.crm_data_found);
    EXPECT_EQ(survey.program_folder_text, program_text);
    EXPECT_EQ(survey.data_folder_text, data_text);
  }
}

TEST_F(SurveyTest, ApplyFolderFieldsTakesTrimmedFields) {
  install(default_copy());
  const std::string field_data = at("Typed Data");
  make_data(field_data);  // data in the field's folder, none in the found one

  MachineSurvey survey;
  survey.program_folder_text = "  " + default_copy() + "\t";
  // The U+00A0 in front is trimmed as white space, like the tab and newline.
  survey.data_folder_text = "\u00A0" + field_data + " \n";
  survey.crm_data_found = true;
  apply_folder_fields(survey);
  ASSERT_TRUE(survey.paths.has_value());
  EXPECT_EQ(survey.paths->program_dir, default_copy());
  EXPECT_EQ(survey.paths->data_dir, field_data);
  EXPECT_EQ(survey.paths->exe_path, default_copy() + sep() + "dalvo-crm.exe");
  EXPECT_TRUE(survey.program_found);
  // The field's folder has data, but crm_data_found is recomputed from the found data folder,
  // which has none.
  EXPECT_FALSE(survey.crm_data_found);  // describes the found data folder only

  make_data(default_data());
  survey.program_folder_text = at("Nowhere");
  // Only the program field changed. program_found follows it, while crm_data_found now picks up
  // the data made in the default folder.
  apply_folder_fields(survey);
  EXPECT_EQ(survey.paths->program_dir, at("Nowhere"));
  EXPECT_FALSE(survey.program_found);
  EXPECT_TRUE(survey.crm_data_found);
}

TEST_F(SurveyTest, RefreshOtherCopies) {
  const std::string data = at("Data/Main");
  install(default_copy(), data);
  make_data(data);
  install(programs("OtherName"));
  const std::string other = programs("OtherName");

  struct Case {
    const char* what;
    std::string field;
    ModeChoice mode;
    bool crm_data_found;
    std::vector<std::string> others;
    bool switched_on;
  };
  // The fields are field, mode, crm_data_found, expected other copies, and whether remove_extra
  // ends up on. Example, "full install": the field names OtherName, so only the default copy is
  // listed, and the option stays off outside Update.
  std::vector<Case> cases = {
      {"update with data", default_copy(), ModeChoice::Update, true, {other}, true},
      {"trailing separator and spaces",
       "  " + default_copy() + sep() + " ",
       ModeChoice::Update,
       true,
       {other},
       true},
      {"another spelling of the folder",
       other + sep() + ".." + sep() + "KavroCRM",
       ModeChoice::Update,
       true,
       {other},
       true},
      {"full install", other, ModeChoice::FullInstall, true, {default_copy()}, false},
      {"full removal", other, ModeChoice::FullRemoval, true, {default_copy()}, false},
      {"no data found", default_copy(), ModeChoice::Update, false, {other}, false},
      {"empty field", " ", ModeChoice::Update, true, {default_copy(), other}, true},
      {"folder that is no copy",
       at("Elsewhere"),
       ModeChoice::Update,
       true,
       {default_copy(), other},
       true},
  };
  if (on_windows()) {
    std::string upper = default_copy();
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; });
    cases.push_back({"other letter case", upper, ModeChoice::Update, true, {other}, true});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MachineSurvey survey;
    survey.program_folder_text = c.field;
    survey.crm_data_found = c.crm_data_found;
    // A stale entry shows that the list is replaced, not appended to.
    survey.other_copies = {"stale"};
    bool remove_extra = false;
    refresh_other_copies(survey, c.mode, remove_extra);
    EXPECT_EQ(survey.other_copies, c.others);
    EXPECT_EQ(remove_extra, c.switched_on);
  }

  // Never switched off: with no other copy left the option keeps its value.
  ASSERT_TRUE(os::delete_file(other + sep() + "dalvo-crm.exe").ok());
  for (bool before : {true, false}) {
    MachineSurvey survey;
    survey.program_folder_text = default_copy();
    survey.crm_data_found = true;
    bool remove_extra = before;
    refresh_other_copies(survey, ModeChoice::Update, remove_extra);
    EXPECT_TRUE(survey.other_copies.empty());
    EXPECT_EQ(remove_extra, before);
  }
}

TEST_F(SurveyTest, OtherCopiesAreDisplayForms) {
  if (on_windows()) GTEST_SKIP() << "Windows names are always Unicode here";
  const std::string odd = programs("Kavro\xff");
  install(odd);
  MachineSurvey survey;
  bool remove_extra = false;
  refresh_other_copies(survey, ModeChoice::Update, remove_extra);
  EXPECT_EQ(survey.other_copies, std::vector<std::string>{text::display_form(odd)});
  // The byte that is not UTF-8 shows up as the replacement character in the listed name.
  EXPECT_EQ(survey.other_copies[0], programs("Kavro\xEF\xBF\xBD"));
}

}  // namespace
}  // namespace kavro
