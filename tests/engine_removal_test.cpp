/*
 * Tests the whole removal run against a throwaway profile. Each case lays out program copies, data
 * folders and a desktop shortcut, runs run_removal through a collecting sender, then compares the
 * gathered progress steps and report lines with exact expectations and checks which paths survive.
 * The fixture fixes where a default install and its data sit, and copy_lines and files_only_line
 * build the lines one copy or one shared folder should yield. The cases require that a data folder
 * shared with other files loses only the CRM's files, that links inside data are not followed,
 * that a running process or an undeletable copy stops the run early, and that shortcut trouble is
 * only reported.
 */
#include "engine/removal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "discovery/locations.h"
#include "engine/planned_deletions.h"
#include "platform/platform.h"
#include "support/engine_support.h"
#include "support/test_support.h"

namespace kavro {
namespace {

using testing::Collected;
using testing::make_dirs;
using testing::path_exists;
using testing::Progress;
using testing::read_text;
using testing::write_text;

// Progress that a complete run emits, as text and fraction. A run that stops early emits only a
// prefix of this list, so the failing cases compare against its first one or two entries.
const std::vector<Progress> kAllSteps = {{"Подготовка…", 0.05f},
                                         {"Удаление копий программы…", 0.2f},
                                         {"Удаление локальных данных…", 0.55f},
                                         {"Удаление ярлыка…", 0.85f},
                                         {"Готово", 1.0f}};
// These two lines end a successful report. When the shortcut step fails, a "not removed" line
// takes the shortcut line's place, but the final line still follows.
const std::string kShortcutGone = "Ярлык «Kavro CRM» удалён с рабочего стола.";
const std::string kAllGone = "Kavro CRM полностью удалена с этого компьютера.";

// Report line for a data folder that was not deleted whole: the CRM's files in it went, and the
// folder and its other content stay.
std::string files_only_line(const std::string& folder) {
  return "Удалены файлы CRM из \"" + folder + "\"; остальное содержимое папки оставлено.";
}

// Expected lines for one program copy, in the required order: executable, icon, paths file, then
// the emptied folder. Pass folder_too = false when the folder still holds other content and must
// survive, which drops the last line.
std::vector<std::string> copy_lines(const std::string& folder, bool folder_too = true) {
  std::vector<std::string> lines = {
      "Удалён файл: " + join_path(folder, names::kExeFile),
      "Удалён файл: " + join_path(folder, names::kIconFile),
      "Удалён файл: " + join_path(folder, names::kPathsFile),
  };
  if (folder_too) lines.push_back("Удалена пустая папка: " + folder);
  return lines;
}

// Each test gets a fresh TempProfile whose desktop already exists, so the shortcut step has a
// folder to look in unless a test hides it.
class RemovalTest : public ::testing::Test {
 protected:
  RemovalTest() {
    make_dirs(profile_.desktop());
    default_program_ = profile_ / "profile/AppData/Local/Programs/KavroCRM";
    // The default data folder is the app id under the profile's app-data folder; programs_ is the
    // Programs folder beside the default install.
    default_data_ = join_path(profile_.app_data(), names::kAppId);
    programs_ = join_path(profile_.local_app_data(), "Programs");
  }

  // Runs the whole removal and returns the progress steps and the outcome that the collecting
  // sender gathered.
  Collected remove() { return testing::run_collecting(&run_removal); }
  std::string lnk() const { return join_path(profile_.desktop(), names::kShortcutFile); }

  testing::TempProfile profile_;
  std::string default_program_;
  std::string default_data_;
  std::string programs_;
};

// With no copies, no data and no shortcut, the run still passes every step and ends with the
// shortcut and completion lines.
TEST_F(RemovalTest, NothingInstalledStillSucceeds) {
  Collected run = remove();
  ASSERT_TRUE(run.outcome->ok()) << run.outcome->failure;
  EXPECT_EQ(run.progress, kAllSteps);
  EXPECT_EQ(run.outcome->report, (std::vector<std::string>{kShortcutGone, kAllGone}));
}

TEST_F(RemovalTest, RemovesCopiesDataAndShortcut) {
  // Two copies whose paths files name one custom data folder, written
  // differently; the default data folder holds data as well.
  const std::string other = join_path(programs_, "Other");
  const std::string custom = profile_ / "CustomData";
  testing::install_copy(default_program_, custom);
  // The trailing separator makes the second paths file spell the same folder differently. The
  // expected report holds a single files-only line for it, not two.
  testing::install_copy(other, custom + std::string(1, os::separator()));
  testing::make_crm_data(custom);
  testing::make_crm_data(default_data_);
  write_text(lnk(), "link");

  Collected run = remove();

  ASSERT_TRUE(run.outcome->ok()) << run.outcome->failure;
  EXPECT_EQ(run.progress, kAllSteps);
  std::vector<std::string> expected = copy_lines(default_program_);
  for (std::string& l : copy_lines(other)) expected.push_back(l);
  // The custom folder is not named as the CRM's and holds more than its
  // files: only those go.
  expected.push_back(files_only_line(custom));
  expected.push_back("Удалены данные CRM: " + default_data_);
  expected.push_back(kShortcutGone);
  expected.push_back(kAllGone);
  EXPECT_EQ(run.outcome->report, expected);
  // Both copies, the default data folder and the shortcut must be gone entirely. The custom folder
  // survives with its notes but loses its database.
  for (const std::string& gone : {default_program_, other, default_data_, lnk()}) {
    EXPECT_FALSE(path_exists(gone)) << gone;
  }
  EXPECT_FALSE(path_exists(join_path(custom, names::kDatabaseFile)));
  EXPECT_EQ(read_text(join_path(custom, "notes/2024.txt")), "notes");
}

// Here the paths file names a folder with no CRM data in it, so no data line is expected and the
// document must be left unchanged.
TEST_F(RemovalTest, FolderWithoutCrmDataIsKept) {
  const std::string documents = profile_ / "Documents";
  write_text(join_path(documents, "thesis.docx"), "years of work");
  testing::install_copy(default_program_, documents);

  Collected run = remove();

  ASSERT_TRUE(run.outcome->ok()) << run.outcome->failure;
  std::vector<std::string> expected = copy_lines(default_program_);
  expected.push_back(kShortcutGone);
  expected.push_back(kAllGone);
  EXPECT_EQ(run.outcome->report, expected);
  EXPECT_EQ(read_text(join_path(documents, "thesis.docx")), "years of work");
}

// The program folder is not the CRM's data folder by name, and it holds
// more than the CRM's files: the copy's and the CRM's files go, the rest stays.
TEST_F(RemovalTest, ProgramFolderHoldingTheDataLosesOnlyTheCrmsFiles) {
  // This copy's paths file names its own folder as the data folder.
  testing::install_copy(default_program_, default_program_);
  testing::make_crm_data(default_program_);

  Collected run = remove();

  ASSERT_TRUE(run.outcome->ok()) << run.outcome->failure;
  EXPECT_EQ(read_text(join_path(default_program_, "notes/2024.txt")), "notes");
  EXPECT_FALSE(path_exists(join_path(default_program_, names::kDatabaseFile)));
  // The folder survives because its notes stay, so the copy yields no empty-folder line.
  std::vector<std::string> expected = copy_lines(default_program_, /*folder_too=*/false);
  expected.push_back(files_only_line(default_program_));
  expected.push_back(kShortcutGone);
  expected.push_back(kAllGone);
  EXPECT_EQ(run.outcome->report, expected);
}

TEST_F(RemovalTest, LinksInsideDataAreNotFollowed) {
  const std::string outside = profile_ / "Outside";
  write_text(join_path(outside, "keep.txt"), "keep");
  testing::make_crm_data(default_data_);
  testing::make_folder_link(outside, join_path(default_data_, "attachments"));

  Collected run = remove();

  // Under Wine the tree deletion may refuse. The failure must then equal the prefix plus what a
  // second delete_tree of the same folder reports, so only that refusal is accepted. Either way
  // the file behind the link must survive.
  if (testing::under_wine() && !run.outcome->ok()) {
    EXPECT_EQ(run.outcome->failure, "не удалось удалить данные в \"" + default_data_ +
                                        "\": " + os::delete_tree(default_data_).failure());
  } else {
    ASSERT_TRUE(run.outcome->ok()) << run.outcome->failure;
    EXPECT_FALSE(path_exists(default_data_));
  }
  EXPECT_EQ(read_text(join_path(outside, "keep.txt")), "keep");
}

TEST_F(RemovalTest, RunningApplicationStopsTheRun) {
  testing::install_copy(default_program_, default_data_);
  testing::make_crm_data(default_data_);
  // The running process is started from a folder other than the installed copy, yet it still stops
  // the run.
  testing::RunningApp app(profile_ / "Running");
  ASSERT_TRUE(app.started());

  Collected run = remove();

  ASSERT_FALSE(run.outcome->ok());
  EXPECT_EQ(run.outcome->failure,
            "crm_running: обнаружен запущенный процесс Kavro CRM (dalvo-crm.exe)");
  // Only the first step is emitted, and the checks below show that neither the copy's executable
  // nor the database was touched.
  EXPECT_EQ(run.progress, std::vector<Progress>{kAllSteps[0]});
  EXPECT_TRUE(path_exists(join_path(default_program_, names::kExeFile)));
  EXPECT_TRUE(path_exists(join_path(default_data_, names::kDatabaseFile)));
}

TEST_F(RemovalTest, CopyThatCannotBeRemovedStopsTheRun) {
  // "dalvo-crm.exe" is a folder with content: deleting it as a file fails.
  write_text(join_path(default_program_, "dalvo-crm.exe/inside.txt"), "x");
  testing::make_crm_data(default_data_);
  write_text(lnk(), "link");

  Collected run = remove();

  ASSERT_FALSE(run.outcome->ok());
  const std::string exe = join_path(default_program_, names::kExeFile);
  // The expected reason embeds delete_file's own failure text for the same path, so the test does
  // not hang on the platform's error wording.
  EXPECT_EQ(run.outcome->failure, "не удалось удалить копию в \"" + default_program_ +
                                      "\": удаление " + exe + ": " +
                                      os::delete_file(exe).failure());
  // The failure comes during the copies step, the second one. Data and shortcut remain, so no data
  // is deleted once a copy fails.
  EXPECT_EQ(run.progress, (std::vector<Progress>(kAllSteps.begin(), kAllSteps.begin() + 2)));
  EXPECT_TRUE(path_exists(join_path(default_data_, names::kDatabaseFile)));
  EXPECT_TRUE(path_exists(lnk()));
}

TEST_F(RemovalTest, ShortcutProblemsAreReportedNotFatal) {
  // A "shortcut" that is a folder with content cannot be deleted as a file.
  write_text(join_path(lnk(), "inside.txt"), "x");
  Collected run = remove();
  ASSERT_TRUE(run.outcome->ok()) << run.outcome->failure;
  // The run still succeeds: the shortcut failure becomes a report line that carries delete_file's
  // own text, and the final line follows it.
  EXPECT_EQ(run.outcome->report, (std::vector<std::string>{"Ярлык не удалён: удаление ярлыка: " +
                                                               os::delete_file(lnk()).failure(),
                                                           kAllGone}));
}

// With APPDATA unset and USERPROFILE pointing at a profile without a desktop, the shortcut folder
// cannot be worked out. The run still completes every step and reports the missing variable
// instead of the shortcut line.
TEST_F(RemovalTest, ShortcutFolderThatCannotBeNamedIsReported) {
  testing::EnvGuard env;
  env.remove_profile_var("APPDATA");
  const std::string no_desktop = profile_ / "bare-profile";
  make_dirs(no_desktop);
  env.set("USERPROFILE", no_desktop);

  Collected run = remove();
  ASSERT_TRUE(run.outcome->ok()) << run.outcome->failure;
  EXPECT_EQ(run.progress, kAllSteps);
  EXPECT_EQ(run.outcome->report,
            (std::vector<std::string>{"Ярлык не удалён: переменная окружения APPDATA не задана",
                                      kAllGone}));
}

// A paths file may name any folder. One of the user's own folders loses only
// the CRM's files; everything else in it stays.
TEST_F(RemovalTest, PathsFileNamingTheProfileLeavesTheProfile) {
  // Here the paths file names the user profile folder itself.
  const std::string profile_dir = profile_.user_profile();
  write_text(join_path(profile_dir, names::kDatabaseFile), "db");
  write_text(join_path(profile_dir, "diploma.txt"), "mine");
  testing::install_copy(default_program_, profile_dir);
  testing::make_crm_data(default_data_);

  Collected run = remove();

  ASSERT_TRUE(run.outcome->ok()) << run.outcome->failure;
  std::vector<std::string> expected = copy_lines(default_program_);
  expected.push_back(files_only_line(profile_dir));  // the current data folder, first
  expected.push_back("Удалены данные CRM: " + default_data_);
  expected.push_back(kShortcutGone);
  expected.push_back(kAllGone);
  EXPECT_EQ(run.outcome->report, expected);
  EXPECT_EQ(read_text(join_path(profile_dir, "diploma.txt")), "mine");
  EXPECT_FALSE(path_exists(join_path(profile_dir, names::kDatabaseFile)));
  // The app-data folder, parent of the default data folder, must survive even though the default
  // data folder beneath it is deleted whole.
  EXPECT_TRUE(path_exists(profile_.app_data()));
  EXPECT_FALSE(path_exists(default_data_));
}

// A user who once chose Documents as the data folder: the removal takes
// the database and the key, never the reports and photos beside them.
TEST_F(RemovalTest, PathsFileNamingDocumentsLeavesTheUsersFiles) {
  const std::string documents = profile_ / "profile/Documents";
  write_text(join_path(documents, names::kDatabaseFile), "db");
  write_text(join_path(documents, "crm.db-wal"), "wal");
  write_text(join_path(documents, names::kDeviceKeyFile), "key");
  write_text(join_path(documents, "report.docx"), "report");
  write_text(join_path(documents, "photos/cat.jpg"), "cat");
  testing::install_copy(default_program_, documents);

  Collected run = remove();

  ASSERT_TRUE(run.outcome->ok()) << run.outcome->failure;
  std::vector<std::string> expected = copy_lines(default_program_);
  expected.push_back(files_only_line(documents));
  expected.push_back(kShortcutGone);
  expected.push_back(kAllGone);
  EXPECT_EQ(run.outcome->report, expected);
  EXPECT_EQ(read_text(join_path(documents, "report.docx")), "report");
  EXPECT_EQ(read_text(join_path(documents, "photos/cat.jpg")), "cat");
  // The database, its write-ahead file and the device key must all be gone, while the report and
  // the photo checked above stay.
  for (const char* own : {"crm.db", "crm.db-wal", "device_key.ed25519"}) {
    EXPECT_FALSE(path_exists(join_path(documents, own))) << own;
  }
}

// Installed into Apps/KavroCRM with the data folder typed as Apps, which
// also holds another program: the other program stays.
TEST_F(RemovalTest, DataFolderAboveTheProgramKeepsTheOtherProgram) {
  // Here the data folder is the parent of the program folder.
  const std::string apps = profile_ / "Apps";
  const std::string program = join_path(apps, "KavroCRM");
  testing::install_copy(program, apps);
  write_text(join_path(apps, names::kDatabaseFile), "db");
  write_text(join_path(apps, "OtherApp/other.exe"), "other");
  // A real shortcut to the program's executable, so the shortcut step has an actual link to
  // delete.
  ASSERT_TRUE(
      os::save_shortcut(lnk(), {join_path(program, names::kExeFile), program, "", 0, ""}).ok());

  Collected run = remove();

  ASSERT_TRUE(run.outcome->ok()) << run.outcome->failure;
  std::vector<std::string> expected = copy_lines(program);
  expected.push_back(files_only_line(apps));
  expected.push_back(kShortcutGone);
  expected.push_back(kAllGone);
  EXPECT_EQ(run.outcome->report, expected);
  EXPECT_EQ(read_text(join_path(apps, "OtherApp/other.exe")), "other");
  // The program folder goes entirely, while its parent keeps the other program.
  EXPECT_FALSE(path_exists(program));
  EXPECT_FALSE(path_exists(join_path(apps, names::kDatabaseFile)));
  EXPECT_FALSE(path_exists(lnk()));
}

// What the pages show before the removal is what the removal does.
TEST_F(RemovalTest, PlansShownBeforehandAreWhatIsDone) {
  const std::string documents = profile_ / "profile/Documents";
  const std::string own = profile_ / "CrmOnly";
  const std::string other = join_path(programs_, "Other");
  write_text(join_path(documents, names::kDatabaseFile), "db");
  write_text(join_path(documents, "report.docx"), "report");
  write_text(join_path(own, names::kDatabaseFile), "db");
  write_text(join_path(own, names::kDeviceKeyFile), "key");
  testing::install_copy(default_program_, documents);
  testing::install_copy(other, own);
  testing::make_crm_data(default_data_);

  // The plans are taken before the run, while every folder still exists. Each plan must then match
  // a report line and the folder's fate: gone when whole, still present when it loses only the
  // CRM's files.
  const std::vector<DataDeletionPlan> shown = plan_removal_deletions();
  Collected run = remove();

  ASSERT_TRUE(run.outcome->ok()) << run.outcome->failure;
  // There are three folders: Documents, the default data folder, and CrmOnly, which holds nothing
  // but CRM files.
  ASSERT_EQ(shown.size(), 3u);
  const std::vector<std::string>& report = run.outcome->report;
  for (const DataDeletionPlan& plan : shown) {
    SCOPED_TRACE(plan.folder);
    const std::string line = plan.kind == DataDeletionKind::Whole
                                 ? "Удалены данные CRM: " + plan.folder
                                 : files_only_line(plan.folder);
    EXPECT_NE(std::find(report.begin(), report.end(), line), report.end());
    EXPECT_EQ(path_exists(plan.folder), plan.kind != DataDeletionKind::Whole);
  }
  EXPECT_EQ(shown[0].kind, DataDeletionKind::CrmFilesOnly);  // Documents, named first
  EXPECT_EQ(shown[1].kind, DataDeletionKind::Whole);         // the default data folder
  EXPECT_EQ(shown[2].kind, DataDeletionKind::Whole);         // CrmOnly
  EXPECT_FALSE(path_exists(own));
}

}  // namespace
}  // namespace kavro
