/*
 * Tests how plan_data_deletion decides what deleting a CRM data folder may remove, and how
 * carry_out_data_deletion performs that plan. The plan is Whole when the folder carries the CRM's
 * own name, compared as the platform compares names, or holds only CRM files. It is CrmFilesOnly
 * when CRM files sit beside anything else or whole_deletion_refusal refuses the folder. It is
 * Nothing when there is no CRM file. Refused folders include profile and known system folders,
 * folders above them, and folders holding a program copy or the running executable. A link is
 * judged by its target and is itself removed afterwards.
 */
#include "engine/data_ownership.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "discovery/locations.h"
#include "engine/protected_folders.h"
#include "platform/platform.h"
#include "support/engine_support.h"
#include "support/test_support.h"

namespace kavro {
namespace {

using testing::make_dirs;
using testing::path_exists;
using testing::read_text;
using testing::write_text;

// The separator as a string, for spelling a folder with a trailing separator.
std::string sep() { return std::string(1, os::separator()); }
// True on Windows path syntax, where folder names compare without regard to letter case.
bool windows() { return os::native_syntax() == os::PathSyntax::Windows; }

// The single report line expected when only the CRM files were removed from folder.
std::string files_only_line(const std::string& folder) {
  return "Удалены файлы CRM из \"" + folder + "\"; остальное содержимое папки оставлено.";
}

class DataOwnershipTest : public ::testing::Test {
 protected:
  // The desktop is created up front because one test saves a shortcut into it.
  DataOwnershipTest() { make_dirs(profile_.desktop()); }
  // A temporary profile whose user profile, APPDATA, LOCALAPPDATA and desktop folders each test
  // reads through its accessors.
  testing::TempProfile profile_;
};

// ---- The ownership rule ------------------------------------------------------------

TEST_F(DataOwnershipTest, FolderGoesWholeOnlyWhenItIsTheCrmsOwn) {
  // Each row builds a folder from files and empty folders, then states the plan kind and what must
  // survive the deletion.
  struct Case {
    const char* name;
    std::string folder_name;
    std::vector<std::string> files;    // relative paths written
    std::vector<std::string> folders;  // relative folders made
    DataDeletionKind kind;
    std::vector<std::string> kept;  // what must still be there afterwards
  };
  const std::string app_id(names::kAppId);
  const Case cases[] = {
      {"named as the CRM's, with anything in it",
       app_id,
       {"crm.db", "notes/2024.txt", "report.docx"},
       {},
       DataDeletionKind::Whole,
       {}},
      {"named as the CRM's, empty", app_id, {}, {app_id}, DataDeletionKind::Whole, {}},
      {"only the CRM's files",
       "CrmData",
       {"crm.db", "crm.db-journal", "crm.db-wal", "crm.db-shm", "device_key.ed25519"},
       {},
       DataDeletionKind::Whole,
       {}},
      {"only the device key", "Key", {"device_key.ed25519"}, {}, DataDeletionKind::Whole, {}},
      {"the CRM's files beside the user's",
       "Documents",
       {"crm.db", "crm.db-wal", "device_key.ed25519", "report.docx", "photos/cat.jpg"},
       {},
       DataDeletionKind::CrmFilesOnly,
       {"report.docx", "photos/cat.jpg"}},
      {"the CRM's files and an empty folder",
       "CrmData",
       {"crm.db"},
       {"CrmData/empty"},
       DataDeletionKind::CrmFilesOnly,
       {"empty"}},
      {"a folder named crm.db is never the CRM's file",
       "Odd",
       {"crm.db/inside.txt"},
       {},
       DataDeletionKind::Nothing,
       {"crm.db/inside.txt"}},
      {"a folder named crm.db beside the database",
       "Odd2",
       {"device_key.ed25519", "crm.db-wal/inside.txt"},
       {},
       DataDeletionKind::CrmFilesOnly,
       {"crm.db-wal/inside.txt"}},
      {"empty, named otherwise", "Empty", {}, {"Empty"}, DataDeletionKind::Nothing, {}},
      {"a similar name is not the CRM's",
       app_id + ".old",
       {"crm.db", "mine.txt"},
       {},
       DataDeletionKind::CrmFilesOnly,
       {"mine.txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempDir dir;
    const std::string folder = dir / c.folder_name;
    // Folders are made relative to dir, not to folder. This lets a row create the data folder
    // itself empty, as the app_id and Empty rows do, or create a subfolder through its own name,
    // as CrmData/empty does.
    for (const std::string& f : c.folders) make_dirs(dir / f);
    for (const std::string& f : c.files) write_text(join_path(folder, f), "x");

    const DataDeletionPlan plan = plan_data_deletion(folder);
    EXPECT_EQ(plan.kind, c.kind);
    // With no link involved, folder and target are the same path and there is no refusal.
    EXPECT_EQ(plan.folder, folder);
    EXPECT_EQ(plan.target, folder);
    EXPECT_FALSE(plan.via_link);
    EXPECT_FALSE(plan.refusal.has_value());

    Result<std::vector<std::string>> lines = carry_out_data_deletion(plan, "whole");
    ASSERT_TRUE(lines.ok()) << lines.failure();
    switch (c.kind) {
      case DataDeletionKind::Whole:
        // For a Whole plan reached without a link, the report is exactly the text passed as the
        // second argument.
        EXPECT_EQ(*lines, std::vector<std::string>{"whole"});
        EXPECT_FALSE(path_exists(folder));
        break;
      case DataDeletionKind::CrmFilesOnly:
        EXPECT_EQ(*lines, std::vector<std::string>{files_only_line(folder)});
        for (std::string_view own : kCrmDataFiles) {
          const std::string p = join_path(folder, own);
          // An entry with a CRM file name may remain when it is a directory, as in the crm.db-wal
          // row; only regular files of those names must be gone.
          EXPECT_TRUE(!path_exists(p) || os::is_directory(p)) << p;
        }
        break;
      case DataDeletionKind::Nothing:
        EXPECT_TRUE(lines->empty());
        break;
    }
    for (const std::string& k : c.kept) EXPECT_TRUE(path_exists(join_path(folder, k))) << k;
  }
}

TEST_F(DataOwnershipTest, NameIsComparedAsThePlatformComparesNames) {
  testing::TempDir dir;
  // The CRM's folder name in upper case. On Windows it still matches and the folder is planned
  // Whole; elsewhere it is a different name, so mine.txt keeps it CrmFilesOnly.
  const std::string folder = dir / "RU.DALVO-CRM.APP";
  write_text(join_path(folder, "crm.db"), "db");
  write_text(join_path(folder, "mine.txt"), "mine");
  EXPECT_EQ(plan_data_deletion(folder).kind,
            windows() ? DataDeletionKind::Whole : DataDeletionKind::CrmFilesOnly);
}

TEST_F(DataOwnershipTest, MissingFolderOrFilePlansNothing) {
  testing::TempDir dir;
  write_text(dir / "file.txt", "x");
  // A missing path and a regular file both plan Nothing; carrying out such a plan reports no lines
  // and leaves the file untouched.
  for (const std::string& p : {dir / "missing", dir / "file.txt"}) {
    const DataDeletionPlan plan = plan_data_deletion(p);
    EXPECT_EQ(plan.kind, DataDeletionKind::Nothing) << p;
    Result<std::vector<std::string>> lines = carry_out_data_deletion(plan, "whole");
    ASSERT_TRUE(lines.ok());
    EXPECT_TRUE(lines->empty());
  }
  EXPECT_EQ(read_text(dir / "file.txt"), "x");
}

// The files that went between planning and carrying out: nothing is
// reported as deleted.
TEST_F(DataOwnershipTest, NoReportLineWhenNothingWasDeleted) {
  testing::TempDir dir;
  const std::string folder = dir / "Documents";
  write_text(join_path(folder, "crm.db"), "db");
  write_text(join_path(folder, "mine.txt"), "mine");
  const DataDeletionPlan plan = plan_data_deletion(folder);
  ASSERT_EQ(plan.kind, DataDeletionKind::CrmFilesOnly);
  // Removing crm.db after planning means the deletion finds no CRM file left and so adds no report
  // line.
  ASSERT_TRUE(os::delete_file(join_path(folder, "crm.db")).ok());
  Result<std::vector<std::string>> lines = carry_out_data_deletion(plan, "whole");
  ASSERT_TRUE(lines.ok());
  EXPECT_TRUE(lines->empty());
  EXPECT_EQ(read_text(join_path(folder, "mine.txt")), "mine");
}

// ---- Folders that never go whole ------------------------------------------------------

TEST_F(DataOwnershipTest, UsersAndSystemFoldersLoseOnlyTheCrmFiles) {
  // Programs under LOCALAPPDATA is created so it can be tested as an existing folder.
  const std::string programs = join_path(profile_.local_app_data(), "Programs");
  make_dirs(programs);
  struct Case {
    const char* name;
    std::string folder;
  };
  const Case cases[] = {
      {"profile", profile_.user_profile()},
      {"profile with a trailing separator", profile_.user_profile() + sep()},
      {"above the profile", profile_.root()},
      {"APPDATA", profile_.app_data()},
      {"LOCALAPPDATA", profile_.local_app_data()},
      {"LOCALAPPDATA programs", programs},
      {"desktop", profile_.desktop()},
      {"above APPDATA", join_path(profile_.user_profile(), "AppData")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_text(join_path(c.folder, "crm.db"), "db");
    write_text(join_path(c.folder, "device_key.ed25519"), "key");
    // A user file in the profile shows that no row deletes beyond the CRM files, including the row
    // for the folder above the profile.
    write_text(join_path(profile_.user_profile(), "diploma.txt"), "mine");

    const DataDeletionPlan plan = plan_data_deletion(c.folder);
    // Each of these folders is refused as a system folder, so even with only CRM files present the
    // plan leaves the rest.
    EXPECT_EQ(plan.refusal, WholeRefusal::SystemFolder);
    ASSERT_EQ(plan.kind, DataDeletionKind::CrmFilesOnly);
    Result<std::vector<std::string>> lines = carry_out_data_deletion(plan, "whole");

    ASSERT_TRUE(lines.ok()) << lines.failure();
    EXPECT_EQ(*lines, std::vector<std::string>{files_only_line(c.folder)});
    EXPECT_FALSE(path_exists(join_path(c.folder, "crm.db")));
    EXPECT_FALSE(path_exists(join_path(c.folder, "device_key.ed25519")));
    EXPECT_EQ(read_text(join_path(profile_.user_profile(), "diploma.txt")), "mine");
    // APPDATA must survive too, which matters for the profile, above-profile and AppData rows that
    // contain it.
    EXPECT_TRUE(path_exists(profile_.app_data()));
  }
}

// A folder named as the CRM's data folder still never goes whole when it
// holds an installed program copy or the running setup program.
TEST_F(DataOwnershipTest, FolderHoldingAProgramCopyIsNotDeletedWhole) {
  const std::string data = profile_ / std::string(names::kAppId);
  const std::string copy = join_path(data, "KavroCRM");
  // A program copy is installed inside a folder carrying the CRM's own name, which by name alone
  // would plan Whole.
  testing::install_copy(copy, data);
  testing::make_crm_data(data);
  // The copy is found through the desktop shortcut.
  ASSERT_TRUE(os::save_shortcut(join_path(profile_.desktop(), names::kShortcutFile),
                                {join_path(copy, names::kExeFile), copy, "", 0, ""})
                  .ok());

  // The HoldsProgram refusal overrides the name, so the plan drops to CrmFilesOnly and the copy's
  // executable and the notes survive.
  const DataDeletionPlan plan = plan_data_deletion(data);
  EXPECT_EQ(plan.refusal, WholeRefusal::HoldsProgram);
  EXPECT_EQ(plan.kind, DataDeletionKind::CrmFilesOnly);
  // The copy's own program folder is not "holding" it.
  EXPECT_EQ(whole_deletion_refusal(copy), std::nullopt);

  Result<std::vector<std::string>> lines = carry_out_data_deletion(plan, "whole");
  ASSERT_TRUE(lines.ok()) << lines.failure();
  EXPECT_TRUE(path_exists(join_path(copy, names::kExeFile)));
  EXPECT_TRUE(path_exists(join_path(data, "notes/2024.txt")));
  EXPECT_FALSE(path_exists(join_path(data, "crm.db")));
}

TEST_F(DataOwnershipTest, FolderHoldingTheRunningSetupIsNotDeletedWhole) {
  // The running test executable is the program whose folder must be refused.
  const std::optional<Path> self = os::own_executable_path();
  ASSERT_TRUE(self.has_value());
  EXPECT_TRUE(os::exists(*self)) << *self;
  EXPECT_TRUE(self->ends_with(windows() ? "kavro_tests.exe" : "kavro_tests")) << *self;
  const std::optional<Path> folder = parent_path(*self);
  ASSERT_TRUE(folder.has_value());
  // Both the executable's folder and the folder above it must be refused.
  for (const Path& f : {*folder, *parent_path(*folder)}) {
    const std::optional<WholeRefusal> refusal = whole_deletion_refusal(f);
    ASSERT_TRUE(refusal.has_value()) << f;
    // Under Wine the prefix's user folders lie in the build folder as well.
    if (!testing::under_wine()) {
      EXPECT_EQ(*refusal, WholeRefusal::HoldsSetup) << f;
    }
  }
}

// Every known folder of the system, and every folder above one, keeps
// everything but the CRM's files. Planning only: nothing is deleted here.
TEST_F(DataOwnershipTest, KnownFoldersAndTheirAncestorsNeverGoWhole) {
  const std::vector<Path> known = os::known_folders();
  // The platform must report at least ten known folders and at least three must exist, so the loop
  // cannot pass without checking anything.
  ASSERT_GE(known.size(), 10u);
  int existing = 0;
  for (const Path& folder : known) {
    if (!os::is_directory(folder)) continue;
    ++existing;
    EXPECT_TRUE(whole_deletion_refusal(folder).has_value()) << folder;
    // The refusal must carry into the plan as well: a known folder never plans Whole, whatever it
    // holds.
    EXPECT_NE(plan_data_deletion(folder).kind, DataDeletionKind::Whole) << folder;
    // The folder directly above each known folder must be refused as well.
    if (std::optional<Path> up = parent_path(folder)) {
      EXPECT_TRUE(whole_deletion_refusal(*up).has_value()) << *up;
    }
  }
  EXPECT_GE(existing, 3);
}

// ---- Links -----------------------------------------------------------------------------

TEST_F(DataOwnershipTest, LinkedDataFolderIsJudgedByWhereItLeads) {
  struct Case {
    const char* name;
    std::string target_name;
    bool user_file;  // the target also holds the user's own file
    DataDeletionKind kind;
  };
  // The link's own name never matches the CRM's, so the kind depends only on what the target
  // holds.
  const Case cases[] = {
      {"to the CRM's own folder", std::string(names::kAppId), true, DataDeletionKind::Whole},
      {"to a folder of CRM files only", "CrmData", false, DataDeletionKind::Whole},
      {"to the user's folder", "Documents", true, DataDeletionKind::CrmFilesOnly},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempDir dir;
    const std::string target = dir / ("real/" + c.target_name);
    write_text(join_path(target, "crm.db"), "db");
    if (c.user_file) write_text(join_path(target, "mine.txt"), "mine");
    const std::string link = dir / "DataLink";
    testing::make_folder_link(target, link);

    const DataDeletionPlan plan = plan_data_deletion(link);
    EXPECT_TRUE(plan.via_link);
    EXPECT_TRUE(plan.remove_link);
    EXPECT_EQ(plan.kind, c.kind);
    // same_folder is used because the resolved target may be spelled differently from the path
    // built here.
    EXPECT_TRUE(same_folder(plan.target, target)) << plan.target;
    const std::string shown = plan_target_text(plan);
    EXPECT_TRUE(same_folder(shown, target)) << shown;
    // The shown text must be the plain form, without the Windows extended-length prefix.
    EXPECT_FALSE(shown.starts_with("\\\\?\\")) << shown;

    Result<std::vector<std::string>> lines = carry_out_data_deletion(plan, "whole");
    const std::string link_line = "Удалена ссылка на папку данных: " + link;
    // If under_wine() holds and the link cannot be deleted, the failure text is checked and the
    // result is replaced by an empty list so the content checks still run.
    if (testing::under_wine() && !lines.ok()) {
      // Wine cannot delete a symbolic link through a handle.
      EXPECT_TRUE(lines.failure().ends_with("(os error 1920)")) << lines.failure();
      lines = std::vector<std::string>{};
    }
    ASSERT_TRUE(lines.ok()) << lines.failure();
    // Through a link, the Whole line names the resolved target instead of echoing the second
    // argument.
    std::vector<std::string> expected = {c.kind == DataDeletionKind::Whole
                                             ? "Удалены данные CRM: " + shown
                                             : files_only_line(shown)};
    if (c.kind == DataDeletionKind::Whole) {
      EXPECT_FALSE(path_exists(target));
    } else {
      EXPECT_EQ(read_text(join_path(target, "mine.txt")), "mine");
      EXPECT_FALSE(path_exists(join_path(target, "crm.db")));
    }
    // The link line follows the data line, and afterwards the link entry itself must be gone.
    if (!testing::under_wine()) {
      expected.push_back(link_line);
      EXPECT_EQ(*lines, expected);
      EXPECT_FALSE(os::entry_exists(link));
    } else if (!lines->empty()) {
      // Wine keeps the link (and cannot see a dangling one): the report
      // still names what was deleted first.
      EXPECT_EQ(lines->front(), expected.front());
    }
    // The target's parent survives in every row, so whole deletion stops at the target itself.
    EXPECT_TRUE(path_exists(dir / "real"));
  }
}

TEST_F(DataOwnershipTest, LinkToTheProfileLeavesTheProfile) {
  const std::string profile_dir = profile_.user_profile();
  write_text(join_path(profile_dir, "crm.db"), "db");
  write_text(join_path(profile_dir, "diploma.txt"), "mine");
  const std::string link = profile_ / "profile-link";
  testing::make_folder_link(profile_dir, link);

  const DataDeletionPlan plan = plan_data_deletion(link);
  // The link is judged by the profile it leads to and so gets the SystemFolder refusal.
  EXPECT_EQ(plan.refusal, WholeRefusal::SystemFolder);
  EXPECT_EQ(plan.kind, DataDeletionKind::CrmFilesOnly);
  Result<std::vector<std::string>> lines = carry_out_data_deletion(plan, "whole");
  if (testing::under_wine() && !lines.ok()) {  // the link itself: see above
    EXPECT_TRUE(lines.failure().ends_with("(os error 1920)")) << lines.failure();
  } else {
    ASSERT_TRUE(lines.ok()) << lines.failure();
    EXPECT_FALSE(os::entry_exists(link));
  }
  EXPECT_EQ(read_text(join_path(profile_dir, "diploma.txt")), "mine");
  EXPECT_FALSE(path_exists(join_path(profile_dir, "crm.db")));
  EXPECT_TRUE(path_exists(profile_.app_data()));
}

// Links inside a folder deleted whole go as links; what they lead to stays.
TEST_F(DataOwnershipTest, WholeDeletionRemovesLinksNotTheirTargets) {
  const std::string data = join_path(profile_.app_data(), names::kAppId);
  const std::string outside = profile_ / "Outside";
  write_text(join_path(outside, "keep.txt"), "keep");
  testing::make_crm_data(data);
  // The link sits two levels deep, so whole deletion meets it while walking the folder tree.
  testing::make_folder_link(outside, join_path(data, "nested/attachments"));

  const DataDeletionPlan plan = plan_data_deletion(data);
  ASSERT_EQ(plan.kind, DataDeletionKind::Whole);
  Result<std::vector<std::string>> lines = carry_out_data_deletion(plan, "whole");

  if (testing::under_wine() && !lines.ok()) {
    EXPECT_TRUE(lines.failure().ends_with("(os error 1920)")) << lines.failure();
  } else {
    ASSERT_TRUE(lines.ok()) << lines.failure();
    EXPECT_FALSE(path_exists(data));
  }
  // The link's target keeps its file whether or not the link itself could be deleted.
  EXPECT_EQ(read_text(join_path(outside, "keep.txt")), "keep");
}

}  // namespace
}  // namespace kavro
