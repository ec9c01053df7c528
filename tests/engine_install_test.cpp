/*
 * Tests run_install end to end on a temporary profile. Each test lays out folders, copies and
 * data, runs one install mode through run_collecting, and checks three things: the progress stages
 * sent, the outcome's report lines or failure text, and what remains on disk. kPlainRun is the
 * stage sequence of a run with no removal work; tests insert the extra-copy and data-deletion
 * stages after its first entry. Where a failure carries system text, the test gets the expected
 * text by calling the same os function on the same path after the run. This keeps the comparison
 * independent of platform wording.
 */
#include "engine/install.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "discovery/locations.h"
#include "platform/platform.h"
#include "platform/text.h"
#include "support/engine_support.h"
#include "support/small_disk.h"
#include "support/test_support.h"

namespace kavro {
namespace {

using testing::Collected;
using testing::make_dirs;
using testing::path_exists;
using testing::Progress;
using testing::read_text;
using testing::write_text;

// Stages as run_install sends them, text and fraction; the fractions rise from 0.05 to 1.0 in the
// order a full run reaches the stages.
const Progress kPrepare{"Подготовка…", 0.05f};
const Progress kExtraCopies{"Удаление лишних копий программы…", 0.12f};
const Progress kDeleteData{"Удаление локальных данных…", 0.15f};
const Progress kProgramFolder{"Создание папки программы…", 0.25f};
const Progress kCopyFiles{"Копирование файлов программы…", 0.45f};
const Progress kShortcut{"Создание ярлыка на рабочем столе…", 0.75f};
const Progress kFinishing{"Завершение…", 0.95f};
const Progress kDone{"Готово", 1.0f};

// Six stages of a run that removes no copy and deletes no data. Tests insert kExtraCopies and
// kDeleteData at index 1, right after preparation, and in that order when both occur.
const std::vector<Progress> kPlainRun = {kPrepare,  kProgramFolder, kCopyFiles,
                                         kShortcut, kFinishing,     kDone};

// The payload's original files, as they were before the build compressed them.
std::string original_exe() { return read_text(KAVRO_TEST_PAYLOAD_EXE).value_or("(missing)"); }
// An installed file that cannot be read comes back as an empty optional, which never equals this
// string, so the comparison still fails.
std::string original_icon() { return read_text(KAVRO_TEST_PAYLOAD_ICON).value_or("(missing)"); }

// A throwaway profile with a desktop, and the default folders of a run.
class InstallTest : public ::testing::Test {
 protected:
  InstallTest() {
    make_dirs(profile_.desktop());
    // Target program folder used by most tests; programs_ below is where tests place other copies.
    default_program_ = profile_ / "profile/AppData/Local/Programs/KavroCRM";
    default_data_ = join_path(profile_.app_data(), names::kAppId);
    programs_ = join_path(profile_.local_app_data(), "Programs");
  }

  // Runs one installation through run_collecting, which keeps each progress event sent and the
  // final outcome. remove_extra stays off unless a test asks for extra copies to go.
  Collected install(InstallMode mode, const InstallPaths& paths, bool remove_extra = false) {
    return testing::run_collecting(
        [&](const Sender& events) { return run_install(mode, paths, remove_extra, events); });
  }

  std::string lnk() const { return join_path(profile_.desktop(), names::kShortcutFile); }

  // The three program files as a successful run leaves them.
  void expect_program_files(const InstallPaths& paths) {
    EXPECT_EQ(read_text(paths.exe_path), original_exe());
    EXPECT_EQ(read_text(paths.icon_path), original_icon());
    // The paths file holds the data folder in its display form followed by one newline.
    EXPECT_EQ(read_text(join_path(paths.program_dir, names::kPathsFile)),
              text::display_form(paths.data_dir) + "\n");
  }

  // The three report lines that close every successful run here; removal lines, when any, come
  // before them.
  std::vector<std::string> installed_lines(const InstallPaths& paths) {
    return {"Программа установлена: " + paths.exe_path, "Данные CRM: " + paths.data_dir,
            "Ярлык «Kavro CRM» создан на рабочем столе."};
  }

  testing::TempProfile profile_;
  std::string default_program_;
  std::string default_data_;
  std::string programs_;
};

// ---- Successful runs ------------------------------------------------------------

TEST_F(InstallTest, FirstInstallOnACleanComputer) {
  InstallPaths paths = make_install_paths(default_program_, default_data_);
  Collected run = install(InstallMode::FirstInstall, paths);

  ASSERT_TRUE(run.outcome->ok()) << run.outcome->failure;
  EXPECT_EQ(run.progress, kPlainRun);
  EXPECT_EQ(run.outcome->report, installed_lines(paths));
  expect_program_files(paths);
  EXPECT_EQ(os::read_shortcut_target(lnk()), paths.exe_path);
  EXPECT_FALSE(path_exists(paths.data_dir)) << "the data folder is never created";
}

TEST_F(InstallTest, UpdateKeepsDataAndReplacesFiles) {
  InstallPaths paths = make_install_paths(default_program_, default_data_);
  // An existing copy plus a user file in its folder. The update replaces the program files but
  // keeps both the data and the other entries of the folder.
  testing::install_copy(default_program_, default_data_);
  write_text(join_path(default_program_, "user-notes.txt"), "mine");
  testing::make_crm_data(default_data_);

  Collected run = install(InstallMode::Update, paths);

  ASSERT_TRUE(run.outcome->ok()) << run.outcome->failure;
  EXPECT_EQ(run.progress, kPlainRun);
  EXPECT_EQ(run.outcome->report, installed_lines(paths));
  expect_program_files(paths);
  EXPECT_EQ(read_text(join_path(default_data_, names::kDatabaseFile)), "db");
  EXPECT_EQ(read_text(join_path(default_program_, "user-notes.txt")), "mine");
}

TEST_F(InstallTest, UpdateIntoANewFolderOnAComputerWithoutCopies) {
  // Update mode also installs into a new folder when no copy exists anywhere.
  InstallPaths paths = make_install_paths(profile_ / "Elsewhere/Kavro", default_data_);
  Collected run = install(InstallMode::Update, paths);
  ASSERT_TRUE(run.outcome->ok()) << run.outcome->failure;
  EXPECT_EQ(run.progress, kPlainRun);
  expect_program_files(paths);
}

TEST_F(InstallTest, UpdateRemovesTheExtraCopyFirst) {
  // The only copy lives in another folder; the program moves to the default.
  const std::string old_copy = join_path(programs_, "OldKavro");
  // The old copy's paths file names the default data folder, so moving the program keeps that
  // data.
  testing::install_copy(old_copy, default_data_);
  testing::make_crm_data(default_data_);
  InstallPaths paths = make_install_paths(default_program_, default_data_);

  Collected run = install(InstallMode::Update, paths, /*remove_extra=*/true);

  ASSERT_TRUE(run.outcome->ok()) << run.outcome->failure;
  std::vector<Progress> expected = kPlainRun;
  // The extra-copy stage comes right after preparation.
  expected.insert(expected.begin() + 1, kExtraCopies);
  EXPECT_EQ(run.progress, expected);
  // Removing a copy reports its three files in the order exe, icon, paths file, then the emptied
  // folder. All of this comes before the installation lines.
  std::vector<std::string> lines = {
      "Удалён файл: " + join_path(old_copy, names::kExeFile),
      "Удалён файл: " + join_path(old_copy, names::kIconFile),
      "Удалён файл: " + join_path(old_copy, names::kPathsFile),
      "Удалена пустая папка: " + old_copy,
  };
  for (std::string& l : installed_lines(paths)) lines.push_back(l);
  EXPECT_EQ(run.outcome->report, lines);
  EXPECT_FALSE(path_exists(old_copy));
  EXPECT_TRUE(path_exists(join_path(default_data_, names::kDatabaseFile)));
}

TEST_F(InstallTest, FullInstallDeletesTheDataAndLeavesOtherCopiesWithoutTheOption) {
  const std::string other = join_path(programs_, "Other");
  testing::install_copy(other, default_data_);
  testing::make_crm_data(default_data_);
  InstallPaths paths = make_install_paths(default_program_, default_data_);

  // Without remove_extra, another copy does not block a full installation, unlike an update.
  Collected run = install(InstallMode::FullInstall, paths);

  ASSERT_TRUE(run.outcome->ok()) << run.outcome->failure;
  std::vector<Progress> expected = kPlainRun;
  expected.insert(expected.begin() + 1, kDeleteData);
  EXPECT_EQ(run.progress, expected);
  // The data folder holds only CRM data, so it goes whole and gets a single report line ahead of
  // the installation lines.
  std::vector<std::string> lines = {"Локальные данные CRM удалены."};
  for (std::string& l : installed_lines(paths)) lines.push_back(l);
  EXPECT_EQ(run.outcome->report, lines);
  EXPECT_FALSE(path_exists(default_data_));
  EXPECT_TRUE(path_exists(join_path(other, names::kExeFile)));
}

TEST_F(InstallTest, FullInstallDeletesOnlyTheChosenDataFolder) {
  testing::make_crm_data(default_data_);
  const std::string chosen = profile_ / "NewData";  // nothing but the CRM's files
  write_text(join_path(chosen, names::kDatabaseFile), "db");
  write_text(join_path(chosen, names::kDeviceKeyFile), "key");
  // The default folder also holds CRM data, but only the folder named in the paths is deleted.
  InstallPaths paths = make_install_paths(default_program_, chosen);

  Collected run = install(InstallMode::FullInstall, paths);

  ASSERT_TRUE(run.outcome->ok()) << run.outcome->failure;
  EXPECT_FALSE(path_exists(chosen));
  EXPECT_TRUE(path_exists(join_path(default_data_, names::kDatabaseFile)));
}

TEST_F(InstallTest, FullInstallWithExtraCopiesRemovesThemAndTheData) {
  const std::string other = join_path(programs_, "Other");
  testing::install_copy(other, default_data_);
  testing::make_crm_data(default_data_);
  InstallPaths paths = make_install_paths(default_program_, default_data_);

  Collected run = install(InstallMode::FullInstall, paths, /*remove_extra=*/true);

  ASSERT_TRUE(run.outcome->ok()) << run.outcome->failure;
  std::vector<Progress> expected = kPlainRun;
  // Both optional stages go in at index 1: extra copies first, then data.
  expected.insert(expected.begin() + 1, {kExtraCopies, kDeleteData});
  EXPECT_EQ(run.progress, expected);
  // Four lines for the removed copy (three files and its folder), the data line at index 4, then
  // three installation lines: 4 + 1 + 3 = 8.
  ASSERT_EQ(run.outcome->report.size(), 8u);
  EXPECT_EQ(run.outcome->report[4], "Локальные данные CRM удалены.");
  EXPECT_FALSE(path_exists(other));
}

// A full installation deletes a folder only when it holds CRM data: a
// missing folder and a folder of other files alike send and report nothing.
TEST_F(InstallTest, FullInstallLeavesAFolderWithoutCrmData) {
  // The false case uses a folder that is never created; the true case uses one holding only a user
  // file.
  for (bool exists : {false, true}) {
    SCOPED_TRACE(exists ? "folder of other files" : "missing folder");
    const std::string chosen = profile_ / (exists ? "Documents" : "Missing");
    if (exists) write_text(join_path(chosen, "thesis.docx"), "years of work");
    InstallPaths paths = make_install_paths(default_program_, chosen);

    Collected run = install(InstallMode::FullInstall, paths);

    ASSERT_TRUE(run.outcome->ok()) << run.outcome->failure;
    EXPECT_EQ(run.progress, kPlainRun);
    // No deletion line appears and the progress has no data-deletion stage.
    EXPECT_EQ(run.outcome->report, installed_lines(paths));
    EXPECT_EQ(path_exists(chosen), exists);
    if (exists) {
      EXPECT_EQ(read_text(join_path(chosen, "thesis.docx")), "years of work");
    }
  }
}

// Links inside a data folder are deleted as links; what they point to stays.
TEST_F(InstallTest, FullInstallDoesNotFollowLinksInsideTheData) {
  const std::string outside = profile_ / "Outside";
  write_text(join_path(outside, "keep.txt"), "keep");
  write_text(join_path(outside, "deep/keep2.txt"), "keep2");
  testing::make_crm_data(default_data_);
  // The link named attachments inside the data folder points at Outside, which has a nested
  // subfolder.
  testing::make_folder_link(outside, join_path(default_data_, "attachments"));
  InstallPaths paths = make_install_paths(default_program_, default_data_);

  Collected run = install(InstallMode::FullInstall, paths);

  // When under_wine() is true, a failing run is accepted if its text is the data prefix plus
  // delete_tree's own failure on the same folder.
  if (testing::under_wine() && !run.outcome->ok()) {
    EXPECT_EQ(run.outcome->failure,
              "не удалось удалить данные: " + os::delete_tree(default_data_).failure());
  } else {
    ASSERT_TRUE(run.outcome->ok()) << run.outcome->failure;
    EXPECT_FALSE(path_exists(default_data_));
  }
  // Either way the link's target and its nested file keep their contents.
  EXPECT_EQ(read_text(join_path(outside, "keep.txt")), "keep");
  EXPECT_EQ(read_text(join_path(outside, "deep/keep2.txt")), "keep2");
}

// ---- Refused runs ---------------------------------------------------------------

TEST_F(InstallTest, RunningApplicationStopsTheRunBeforeAnything) {
  testing::make_crm_data(default_data_);
  // A process started from a folder other than the target; the check still refuses a full
  // installation into unrelated data.
  testing::RunningApp app(profile_ / "Running");
  ASSERT_TRUE(app.started());
  InstallPaths paths = make_install_paths(default_program_, profile_ / "OtherData");

  Collected run = install(InstallMode::FullInstall, paths);

  ASSERT_FALSE(run.outcome->ok());
  EXPECT_EQ(run.outcome->failure,
            "crm_running: обнаружен запущенный процесс Kavro CRM (dalvo-crm.exe)");
  // The refusal follows the preparation stage at once, before any folder or file is touched.
  EXPECT_EQ(run.progress, std::vector<Progress>{kPrepare});
  EXPECT_FALSE(path_exists(default_program_));
  EXPECT_TRUE(path_exists(join_path(default_data_, names::kDatabaseFile)));
}

TEST_F(InstallTest, DataInAnotherFolderNeedsAFullInstallation) {
  // Existing CRM data in the default folder makes any other data folder a conflict for these two
  // modes.
  testing::make_crm_data(default_data_);
  // A folder that differs only in letter case is another folder as written.
  const std::string upper_case = join_path(profile_.app_data(), "RU.DALVO-CRM.APP");
  for (const std::string& chosen : {profile_ / "OtherData", upper_case}) {
    SCOPED_TRACE(chosen);
    // Both first installation and update are refused for each chosen folder.
    for (InstallMode mode : {InstallMode::FirstInstall, InstallMode::Update}) {
      Collected run = install(mode, make_install_paths(default_program_, chosen));
      ASSERT_FALSE(run.outcome->ok());
      EXPECT_EQ(run.outcome->failure, "data_conflict: данные CRM уже находятся в \"" +
                                          default_data_ +
                                          "\". Установка в другую папку данных возможна только "
                                          "через полную установку.");
      // Only preparation was sent, and no program folder was created.
      EXPECT_EQ(run.progress, std::vector<Progress>{kPrepare});
      EXPECT_FALSE(path_exists(default_program_));
    }
  }
}

TEST_F(InstallTest, FirstInstallBesideAnotherCopyIsRefusedEvenWithTheOption) {
  const std::string other = join_path(programs_, "Other");
  testing::install_copy(other, default_data_);
  InstallPaths paths = make_install_paths(default_program_, default_data_);
  // remove_extra makes no difference here: the other copy is named in the failure and kept.
  for (bool remove_extra : {false, true}) {
    Collected run = install(InstallMode::FirstInstall, paths, remove_extra);
    ASSERT_FALSE(run.outcome->ok());
    EXPECT_EQ(run.outcome->failure,
              "parallel_install: программа уже установлена в \"" + other +
                  "\". Нельзя поставить вторую копию в \"" + default_program_ +
                  "\" — используйте обновление в существующей папке или полную установку.");
    EXPECT_EQ(run.progress, std::vector<Progress>{kPrepare});
    EXPECT_TRUE(path_exists(join_path(other, names::kExeFile)));
  }
}

TEST_F(InstallTest, FirstInstallOverTheSameCopyIsAllowed) {
  // A copy in the target folder itself is not treated as a parallel installation.
  testing::install_copy(default_program_, default_data_);
  Collected run =
      install(InstallMode::FirstInstall, make_install_paths(default_program_, default_data_));
  EXPECT_TRUE(run.outcome->ok()) << run.outcome->failure;
}

TEST_F(InstallTest, UpdateWithOtherCopiesNeedsTheOption) {
  const std::string first = join_path(programs_, "A-copy");
  // One copy in the target folder and one elsewhere; the failure names only the one elsewhere.
  testing::install_copy(default_program_, default_data_);
  testing::install_copy(first, default_data_);
  InstallPaths paths = make_install_paths(default_program_, default_data_);

  Collected run = install(InstallMode::Update, paths);

  ASSERT_FALSE(run.outcome->ok());
  EXPECT_EQ(run.outcome->failure,
            "parallel_install: на компьютере найдены другие копии программы (" + first +
                "). Включите «Удалить лишние копии перед установкой» на шаге «Готово» или "
                "удалите их вручную.");
  EXPECT_EQ(run.progress, std::vector<Progress>{kPrepare});
  EXPECT_TRUE(path_exists(join_path(first, names::kExeFile)));
}

TEST_F(InstallTest, FormatCopyListJoinsDisplayTexts) {
  // An empty list gives empty text, and entries are joined by comma and space. A byte that is not
  // valid UTF-8 comes out as the three bytes of the replacement character.
  EXPECT_EQ(format_copy_list({}), "");
  EXPECT_EQ(format_copy_list({"a"}), "a");
  EXPECT_EQ(format_copy_list({"a", "b\xff", "c"}), "a, b\xEF\xBF\xBD, c");
}

// ---- Failures while changing the computer -----------------------------------------

TEST_F(InstallTest, ExtraCopyThatCannotBeRemovedStopsTheRun) {
  // The default folder's "dalvo-crm.exe" is a folder with content: deleting
  // it as a file fails. A later copy in the list must stay untouched.
  const std::string target = profile_ / "Custom/Kavro";
  write_text(join_path(default_program_, "dalvo-crm.exe/inside.txt"), "x");
  // The icon still exists afterwards because the exe is deleted first, and the removal stops at
  // its failure.
  write_text(join_path(default_program_, names::kIconFile), "ico");
  const std::string later = join_path(programs_, "Second");
  // A second copy found after the failing one; it must not be touched.
  testing::install_copy(later, default_data_);
  InstallPaths paths = make_install_paths(target, default_data_);

  Collected run = install(InstallMode::Update, paths, /*remove_extra=*/true);

  ASSERT_FALSE(run.outcome->ok());
  const std::string exe = join_path(default_program_, names::kExeFile);
  // The expected text reuses delete_file's failure on the same path, taken after the run.
  const std::string prefix = "не удалось удалить лишнюю копию в \"" + default_program_ +
                             "\": удаление " + exe + ": " + os::delete_file(exe).failure();
  EXPECT_EQ(run.outcome->failure, prefix);
  EXPECT_EQ(run.progress, (std::vector<Progress>{kPrepare, kExtraCopies}));
  EXPECT_TRUE(path_exists(join_path(default_program_, names::kIconFile)));
  EXPECT_TRUE(path_exists(join_path(later, names::kExeFile)));
  // The run never reaches the program-folder stage, so the target is not created.
  EXPECT_FALSE(path_exists(target));
}

TEST_F(InstallTest, ProgramFolderThatCannotBeCreatedGivesTheSystemTextAlone) {
  // A plain file sits where a parent of the program folder must be, so creating that folder fails.
  write_text(profile_ / "a-file", "in the way");
  InstallPaths paths = make_install_paths(profile_ / "a-file/Kavro", default_data_);

  Collected run = install(InstallMode::FirstInstall, paths);

  ASSERT_FALSE(run.outcome->ok());
  const Status direct = os::create_directories(paths.program_dir);
  ASSERT_FALSE(direct.ok());
  // The failure is the create_directories text as it is, with no prefix, and it carries an os
  // error code.
  EXPECT_EQ(run.outcome->failure, direct.failure());
  EXPECT_NE(run.outcome->failure.find(" (os error "), std::string::npos);
  EXPECT_EQ(run.progress, (std::vector<Progress>{kPrepare, kProgramFolder}));
}

// Each of the three files is made impossible to write by a folder of its
// name; the files before it are written, the ones after it are not.
TEST_F(InstallTest, FileThatCannotBeWrittenStopsTheRun) {
  // Each case names the blocked file and the prefix its failure starts with; the case order exe,
  // icon, paths is the order the run writes them.
  struct Case {
    std::string_view blocked;
    std::string prefix;
  };
  const Case cases[] = {{names::kExeFile, "запись программы: "},
                        {names::kIconFile, "запись иконки: "},
                        {names::kPathsFile, "запись конфигурации путей: "}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.blocked));
    const std::string dir = profile_ / ("Blocked-" + std::string(c.blocked));
    const std::string in_the_way = join_path(dir, c.blocked);
    // The folder holding keep.txt blocks writing a file at that path and must come through the run
    // intact.
    write_text(join_path(in_the_way, "keep.txt"), "keep");
    InstallPaths paths = make_install_paths(dir, default_data_);

    Collected run = install(InstallMode::FullInstall, paths);

    ASSERT_FALSE(run.outcome->ok());
    // Writing an empty file at the blocked path directly gives the system text that must follow
    // the prefix.
    const Status direct = os::write_file(in_the_way, {});
    ASSERT_FALSE(direct.ok());
    EXPECT_EQ(run.outcome->failure, c.prefix + direct.failure());
    EXPECT_EQ(run.progress, (std::vector<Progress>{kPrepare, kProgramFolder, kCopyFiles}));
    EXPECT_EQ(read_text(join_path(in_the_way, "keep.txt")), "keep");
    // The exe is written first, so for the icon and paths cases it is already in place.
    if (c.blocked != names::kExeFile) {
      EXPECT_EQ(read_text(paths.exe_path), original_exe());
    }
    // A failed write stops the run before the shortcut stage.
    EXPECT_FALSE(path_exists(lnk()));
  }
}

TEST_F(InstallTest, AnUpdateOntoAFullDiskLeavesTheInstalledCopyAsItWas) {
  testing::SmallDisk disk;
  // Skipped where no small disk can be made; why_not gives the reason.
  if (!disk.path()) GTEST_SKIP() << disk.why_not();
  // A copy on the small disk, found through its shortcut, with its data.
  const std::string program = join_path(*disk.path(), "KavroCRM");
  testing::install_copy(program, default_data_);
  testing::make_crm_data(default_data_);
  os::ShortcutProperties props;
  props.target = join_path(program, names::kExeFile);
  props.working_dir = program;
  ASSERT_TRUE(os::save_shortcut(lnk(), props).ok());
  // The shortcut's bytes before the run, to show the failed update leaves it as it was.
  const std::optional<std::string> old_link = read_text(lnk());
  // Then the disk fills up, to less than a page.
  ASSERT_GT(disk.fill(), 0);

  Collected run = install(InstallMode::Update, make_install_paths(program, default_data_));

  ASSERT_FALSE(run.outcome->ok());
  const std::string& failure = run.outcome->failure;
  EXPECT_TRUE(failure.starts_with("запись программы: ")) << failure;
  // The expected code depends on path syntax: 112 for Windows syntax, 28 otherwise. os_error_code
  // reads it from the failure text.
  EXPECT_EQ(testing::os_error_code(failure),
            os::native_syntax() == os::PathSyntax::Windows ? 112 : 28)
      << failure;
  EXPECT_EQ(run.progress, (std::vector<Progress>{kPrepare, kProgramFolder, kCopyFiles}));
  // These are the contents install_copy wrote; each stays as it was.
  EXPECT_EQ(read_text(join_path(program, names::kExeFile)), "exe");
  EXPECT_EQ(read_text(join_path(program, names::kIconFile)), "ico");
  EXPECT_EQ(read_text(join_path(program, names::kPathsFile)), default_data_ + "\n");
  auto entries = os::list_directory(program);
  ASSERT_TRUE(entries.ok());
  // Only the three program files remain, with no further entry beside them.
  EXPECT_EQ(entries->size(), 3u) << "a temporary file was left behind";
  EXPECT_EQ(read_text(join_path(default_data_, names::kDatabaseFile)), "db");
  EXPECT_EQ(read_text(join_path(default_data_, "notes/2024.txt")), "notes");
  EXPECT_EQ(read_text(lnk()), old_link);
}

TEST_F(InstallTest, ShortcutFailureEndsTheRunAfterTheFilesAreWritten) {
  // No desktop and no APPDATA: the shortcut folder cannot be named. On POSIX
  // the per-user fallbacks behind APPDATA must go as well.
  testing::EnvGuard env;
  env.remove_profile_var("APPDATA");
  const std::string no_desktop = profile_ / "bare-profile";
  make_dirs(no_desktop);
  env.set("USERPROFILE", no_desktop);
  InstallPaths paths = make_install_paths(default_program_, profile_ / "data");

  Collected run = install(InstallMode::FirstInstall, paths);
  ASSERT_FALSE(run.outcome->ok());
  // The failure is the environment text alone, with no stage prefix.
  EXPECT_EQ(run.outcome->failure, "переменная окружения APPDATA не задана");
  // The files stage had completed, so the program files are in place although the run failed.
  EXPECT_EQ(run.progress, (std::vector<Progress>{kPrepare, kProgramFolder, kCopyFiles, kShortcut}));
  expect_program_files(paths);
}

TEST_F(InstallTest, ShortcutThatCannotBeSavedEndsTheRun) {
  // No desktop: the start-menu folder under APPDATA is used without being
  // created, and here it does not exist.
  const std::string no_desktop = profile_ / "bare-profile";
  make_dirs(no_desktop);
  // USERPROFILE points at a profile without a desktop, while APPDATA stays set.
  testing::set_env("USERPROFILE", no_desktop);
  InstallPaths paths = make_install_paths(default_program_, default_data_);

  Collected run = install(InstallMode::FirstInstall, paths);

  ASSERT_FALSE(run.outcome->ok());
  // Only a non-empty failure is required here, since the text comes from the failed save.
  EXPECT_FALSE(run.outcome->failure.empty());
  EXPECT_EQ(run.progress, (std::vector<Progress>{kPrepare, kProgramFolder, kCopyFiles, kShortcut}));
  expect_program_files(paths);
  // The missing folder under APPDATA is not created by the failed save.
  EXPECT_FALSE(path_exists(join_path(profile_.app_data(), "Microsoft")));
}

// ---- The user's own folders are never deleted --------------------------------------

std::string files_only_line(const std::string& folder) {
  // Report line for a folder from which only CRM files were taken; the folder appears exactly as
  // passed in.
  return "Удалены файлы CRM из \"" + folder + "\"; остальное содержимое папки оставлено.";
}

TEST_F(InstallTest, FullInstallTakesOnlyTheCrmFilesFromTheUsersFolders) {
  struct Case {
    const char* name;
    std::string folder;
  };
  const std::string profile_dir = profile_.user_profile();
  // Every case runs in the same profile, so files from earlier cases stay in place. report.docx
  // and diploma.txt must survive each case.
  const Case cases[] = {
      {"profile", profile_dir},
      {"profile with a trailing separator", profile_dir + std::string(1, os::separator())},
      {"ancestor of the profile", profile_.root()},
      {"APPDATA", profile_.app_data()},
      {"LOCALAPPDATA", profile_.local_app_data()},
      {"LOCALAPPDATA programs", programs_},
      {"desktop", profile_.desktop()},
      {"Documents, which holds the user's files", profile_ / "profile/Documents"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_text(join_path(c.folder, names::kDatabaseFile), "db");
    write_text(join_path(c.folder, names::kDeviceKeyFile), "key");
    write_text(join_path(c.folder, "report.docx"), "report");
    write_text(join_path(profile_dir, "diploma.txt"), "mine");
    // The program goes to its own folder, apart from the chosen data folder.
    InstallPaths paths = make_install_paths(profile_ / "Kavro", c.folder);

    Collected run = install(InstallMode::FullInstall, paths);

    ASSERT_TRUE(run.outcome->ok()) << run.outcome->failure;
    std::vector<std::string> expected = installed_lines(paths);
    // The files-only line comes first, then the three installation lines.
    expected.insert(expected.begin(), files_only_line(c.folder));
    EXPECT_EQ(run.outcome->report, expected);
    // Index 1 is the data-deletion stage, right after preparation.
    EXPECT_EQ(run.progress[1], kDeleteData);
    EXPECT_FALSE(path_exists(join_path(c.folder, names::kDatabaseFile)));
    EXPECT_FALSE(path_exists(join_path(c.folder, names::kDeviceKeyFile)));
    EXPECT_EQ(read_text(join_path(c.folder, "report.docx")), "report");
    EXPECT_EQ(read_text(join_path(profile_dir, "diploma.txt")), "mine");
    expect_program_files(paths);
  }
}

TEST_F(InstallTest, FullInstallThroughALinkToTheProfileKeepsTheProfile) {
  const std::string profile_dir = profile_.user_profile();
  write_text(join_path(profile_dir, names::kDatabaseFile), "db");
  write_text(join_path(profile_dir, "diploma.txt"), "mine");
  const std::string link = profile_ / "profile-link";
  // The data path is a folder link that points at the profile itself.
  testing::make_folder_link(profile_dir, link);
  InstallPaths paths = make_install_paths(profile_ / "Kavro", link);

  Collected run = install(InstallMode::FullInstall, paths);

  // These checks hold whether or not the run succeeded: the profile stays with the user file, and
  // the database inside it is gone.
  EXPECT_TRUE(os::is_directory(profile_dir));
  EXPECT_EQ(read_text(join_path(profile_dir, "diploma.txt")), "mine");
  EXPECT_FALSE(path_exists(join_path(profile_dir, names::kDatabaseFile)));
  if (testing::under_wine() && !run.outcome->ok()) {
    // Wine cannot delete a symbolic link through a handle.
    EXPECT_TRUE(run.outcome->failure.ends_with("(os error 1920)")) << run.outcome->failure;
    return;
  }
  ASSERT_TRUE(run.outcome->ok()) << run.outcome->failure;
  // The first line is the files-only line; the second reports that the link itself was deleted.
  ASSERT_GE(run.outcome->report.size(), 2u);
  EXPECT_TRUE(run.outcome->report[0].starts_with("Удалены файлы CRM из \""))
      << run.outcome->report[0];
  EXPECT_EQ(run.outcome->report[1], "Удалена ссылка на папку данных: " + link);
  EXPECT_FALSE(os::entry_exists(link));
}

// The CRM's own data folder, named as the application names it, still goes
// whole, and so does a folder that holds nothing but the CRM's files.
TEST_F(InstallTest, FullInstallDeletesTheCrmsOwnFolderWhole) {
  // The default folder gets a subfolder with an attachment and still goes whole; OnlyCrm holds
  // just the database.
  for (const std::string& folder : {default_data_, profile_ / "OnlyCrm"}) {
    SCOPED_TRACE(folder);
    write_text(join_path(folder, names::kDatabaseFile), "db");
    if (folder == default_data_) write_text(join_path(folder, "attachments/a.pdf"), "a");
    InstallPaths paths = make_install_paths(default_program_, folder);

    Collected run = install(InstallMode::FullInstall, paths);

    ASSERT_TRUE(run.outcome->ok()) << run.outcome->failure;
    EXPECT_EQ(run.outcome->report.front(), "Локальные данные CRM удалены.");
    EXPECT_FALSE(path_exists(folder));
  }
}

}  // namespace
}  // namespace kavro
