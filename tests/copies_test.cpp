/*
 * Tests two engine helpers. remove_program_copy deletes only the installed program files from a
 * folder and reports one line per deleted file. It adds a final line when the emptied folder is
 * removed, and it stops with an error at the first file it cannot delete. add_data_folder appends
 * a folder to a list only when the folder holds CRM data and is not already listed. Another
 * spelling, a link or, on Windows, a different letter case counts as already listed.
 */
#include "engine/copies.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "discovery/locations.h"
#include "platform/platform.h"
#include "support/engine_support.h"
#include "support/test_support.h"

namespace kavro {
namespace {

using testing::make_dirs;
using testing::path_exists;
using testing::read_text;
using testing::write_text;

// The platform path separator as a one-character string, used to spell a folder with a trailing
// separator.
std::string sep() { return std::string(1, os::separator()); }

// ---- remove_program_copy ----------------------------------------------------------

TEST(RemoveProgramCopy, DeletesExactlyTheInstalledFiles) {
  // Each row lists the program files written beforehand and the ones that must be reported
  // deleted. The folder goes only when nothing else remains in it.
  struct Case {
    const char* name;
    std::vector<std::string_view> files;  // program files present
    bool other_file;                      // something else in the folder
    std::vector<std::string_view> deleted;
    bool folder_deleted;
  };
  const Case cases[] = {
      {"nothing of ours, empty folder", {}, false, {}, false},
      {"nothing of ours, other files", {}, true, {}, false},
      {"only the paths file", {names::kPathsFile}, false, {names::kPathsFile}, true},
      {"all three",
       {names::kExeFile, names::kIconFile, names::kPathsFile},
       false,
       {names::kExeFile, names::kIconFile, names::kPathsFile},
       true},
      {"all three beside the user's data",
       {names::kExeFile, names::kIconFile, names::kPathsFile},
       true,
       {names::kExeFile, names::kIconFile, names::kPathsFile},
       false},
      {"executable without icon", {names::kExeFile}, false, {names::kExeFile}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempDir dir;
    const std::string folder = dir / "Kavro";
    make_dirs(folder);
    for (std::string_view f : c.files) write_text(join_path(folder, f), "x");
    // An unrelated file must survive, and its presence keeps the folder from being removed.
    if (c.other_file) write_text(join_path(folder, "crm.db"), "data");

    Result<std::vector<std::string>> lines = remove_program_copy(folder);

    ASSERT_TRUE(lines.ok()) << lines.failure();
    std::vector<std::string> expected;
    // Expected lines follow the listed file order with the folder line last, so the vector
    // comparison also checks the deletion order.
    for (std::string_view f : c.deleted) expected.push_back("Удалён файл: " + join_path(folder, f));
    if (c.folder_deleted) expected.push_back("Удалена пустая папка: " + folder);
    EXPECT_EQ(*lines, expected);
    EXPECT_EQ(path_exists(folder), !c.folder_deleted);
    if (c.other_file) {
      EXPECT_EQ(read_text(join_path(folder, "crm.db")), "data");
    }
  }
}

TEST(RemoveProgramCopy, MissingFolderIsNoCopy) {
  testing::TempDir dir;
  // A folder that does not exist is not an error: the result is ok and has no lines.
  Result<std::vector<std::string>> lines = remove_program_copy(dir / "absent");
  ASSERT_TRUE(lines.ok()) << lines.failure();
  EXPECT_TRUE(lines->empty());
}

TEST(RemoveProgramCopy, StopsAtTheFirstFileThatCannotBeDeleted) {
  testing::TempDir dir;
  const std::string folder = dir / "Kavro";
  const std::string exe = join_path(folder, names::kExeFile);
  // A directory with the executable's name makes deleting that entry fail, as the direct
  // os::delete_file check below confirms.
  write_text(join_path(exe, "inside.txt"), "x");  // a folder named like the executable
  write_text(join_path(folder, names::kIconFile), "ico");
  write_text(join_path(folder, names::kPathsFile), "D\n");

  Result<std::vector<std::string>> lines = remove_program_copy(folder);

  ASSERT_FALSE(lines.ok());
  // The expected message is rebuilt from a direct delete of the same path, so the test does not
  // depend on the platform's wording of the error.
  const Status direct = os::delete_file(exe);
  ASSERT_FALSE(direct.ok());
  EXPECT_EQ(lines.failure(), "удаление " + exe + ": " + direct.failure());
  // The icon and paths files are still present, so processing stopped at the executable before
  // reaching them.
  EXPECT_TRUE(path_exists(join_path(folder, names::kIconFile)));
  EXPECT_TRUE(path_exists(join_path(folder, names::kPathsFile)));
}

// ---- add_data_folder ----------------------------------------------------------------

TEST(AddDataFolder, KeepsFoldersWithDataOnceInFirstSeenOrder) {
  testing::TempDir dir;
  const std::string a = dir / "A";
  const std::string b = dir / "B";
  const std::string plain = dir / "Plain";
  testing::make_crm_data(a);
  // Folder B holds only the device key, which is enough to count as CRM data.
  write_text(join_path(b, names::kDeviceKeyFile), "key");
  write_text(join_path(plain, "other.txt"), "x");

  std::vector<Path> folders;
  add_data_folder(folders, b);
  add_data_folder(folders, plain);            // no CRM data
  add_data_folder(folders, dir / "Missing");  // nothing there
  add_data_folder(folders, a);
  add_data_folder(folders, b + sep());     // trailing separator
  add_data_folder(folders, dir / "A/./");  // another spelling
  testing::make_folder_link(a, dir / "A-link");
  add_data_folder(folders, dir / "A-link");  // the same folder behind a link
  if (os::native_syntax() == os::PathSyntax::Windows) {
    add_data_folder(folders, dir / "a");  // another letter case, same folder on disk
  }

  // Only B and A remain, in the order first added. The trailing separator, the dot segment, the
  // link and the case variant all match an existing entry, and the folders without CRM data are
  // skipped.
  EXPECT_EQ(folders, (std::vector<Path>{b, a}));
}

}  // namespace
}  // namespace kavro
