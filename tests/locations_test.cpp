/*
 * Tests the location helpers. It covers how environment variables are read and how missing ones
 * are reported, and how the default program and data folders come from LOCALAPPDATA and APPDATA.
 * It also covers the fixed fallbacks, the choice of shortcut folder, marker files that identify
 * program and data folders, and folder comparison. Each case isolates the environment with
 * EnvGuard and the files with TempDir or TempProfile. Expected paths are built from the native
 * separator and system root, so the same cases run under either path syntax.
 */
#include "discovery/locations.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "support/test_support.h"

namespace kavro {
namespace {

using testing::make_dirs;
using testing::TempDir;
using testing::TempProfile;
using testing::write_text;

// Decides by the path syntax the platform layer reports, not by a compile-time check.
bool on_windows() { return os::native_syntax() == PathSyntax::Windows; }

using testing::EnvGuard;

// A native absolute folder that need not exist: "C:\base" or "/base".
std::string some_base() { return os::system_root() + "base"; }

// Swaps each '/' for the native separator and leaves ".." segments as written. For example,
// "/t/sub/../Real" becomes "\t\sub\..\Real" under Windows syntax and is unchanged under POSIX.
std::string native(std::string_view slashed) {
  std::string out(slashed);
  for (char& c : out) {
    if (c == '/') c = os::separator();
  }
  return out;
}

// Three outcomes are told apart: a set value (non-ASCII here), a set but empty value that still
// counts as success, and an unset variable that fails.
TEST(ReadEnvVar, ReturnsValueEmptyValueOrNamedFailure) {
  EnvGuard env;
  env.set("KAVRO_TEST_VALUE", "Значение");
  env.set("KAVRO_TEST_EMPTY", "");
  env.set("KAVRO_TEST_ABSENT", std::nullopt);

  Result<std::string> value = read_env_var("KAVRO_TEST_VALUE");
  ASSERT_TRUE(value.ok());
  EXPECT_EQ(*value, "Значение");

  Result<std::string> empty = read_env_var("KAVRO_TEST_EMPTY");
  ASSERT_TRUE(empty.ok()) << empty.failure();
  EXPECT_EQ(*empty, "");

  Result<std::string> absent = read_env_var("KAVRO_TEST_ABSENT");
  ASSERT_FALSE(absent.ok());
  // The failure text names the variable, so callers can pass it on unchanged.
  EXPECT_EQ(absent.failure(), "переменная окружения KAVRO_TEST_ABSENT не задана");
}

TEST(ReadEnvVar, ValueThatIsNotUnicodeIsMissing) {
  // Only a POSIX environment can hold bytes that are not UTF-8; the Windows
  // environment is UTF-16 and set_env cannot produce a lone surrogate.
  if (on_windows()) GTEST_SKIP() << "POSIX environments only";
  EnvGuard env;
  // The bytes after the prefix are not valid UTF-8. The test expects that to be reported exactly
  // like an unset variable.
  env.set("KAVRO_TEST_BYTES", std::string("C:\\\xff\xfe"));
  Result<std::string> r = read_env_var("KAVRO_TEST_BYTES");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.failure(), "переменная окружения KAVRO_TEST_BYTES не задана");
}

TEST(DefaultFolders, FollowLocalAppDataAsWritten) {
  const std::string sep(1, os::separator());
  const std::string expected = some_base() + sep + "Programs" + sep + "KavroCRM";
  struct Case {
    const char* what;
    std::string value;
    std::string expected;
  };
  // The result is LOCALAPPDATA joined with Programs and KavroCRM. A trailing native separator is
  // not doubled. A trailing '/' is kept as written, which under POSIX is the separator anyway, so
  // that case matches too. An empty value yields a relative path.
  const Case cases[] = {
      {"plain folder", some_base(), expected},
      {"trailing separator", some_base() + sep, expected},
      {"trailing slash", some_base() + "/", some_base() + "/Programs" + sep + "KavroCRM"},
      {"empty value gives a relative folder", "", "Programs" + sep + "KavroCRM"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EnvGuard env;
    env.set("LOCALAPPDATA", c.value);
    Result<Path> folder = default_program_folder();
    ASSERT_TRUE(folder.ok()) << folder.failure();
    EXPECT_EQ(*folder, c.expected);
  }
}

TEST(DefaultFolders, DataFolderFollowsAppData) {
  EnvGuard env;
  // The trailing separator on APPDATA is not doubled before the data folder name is appended.
  env.set("APPDATA", some_base() + os::separator());
  Result<Path> folder = default_data_folder();
  ASSERT_TRUE(folder.ok()) << folder.failure();
  EXPECT_EQ(*folder, some_base() + os::separator() + "ru.dalvo-crm.app");
}

TEST(DefaultFolders, MissingVariablesArePassedOn) {
  EnvGuard env;
  env.remove_profile_var("LOCALAPPDATA");
  env.remove_profile_var("APPDATA");
  Result<Path> program = default_program_folder();
  ASSERT_FALSE(program.ok());
  // Each default reports the variable it depends on, not a generic error.
  EXPECT_EQ(program.failure(), "переменная окружения LOCALAPPDATA не задана");
  Result<Path> data = default_data_folder();
  ASSERT_FALSE(data.ok());
  EXPECT_EQ(data.failure(), "переменная окружения APPDATA не задана");
}

// Under POSIX the same fallbacks appear with '/' in place of "C:\", which shows they are built
// from the system root.
TEST(FixedFallbacks, StandForTheSystemDrive) {
  if (on_windows()) {
    EXPECT_EQ(names::fallback_program_root(), "C:\\");
    EXPECT_EQ(names::fallback_data_root(), "C:\\Users\\Public");
    EXPECT_EQ(names::fallback_data_folder(), "C:\\KavroCRM-data");
  } else {
    EXPECT_EQ(names::fallback_program_root(), "/");
    EXPECT_EQ(names::fallback_data_root(), "/Users/Public");
    EXPECT_EQ(names::fallback_data_folder(), "/KavroCRM-data");
  }
}

TEST(ShortcutFolder, ChoosesFirstExistingDesktopElseStartMenu) {
  enum class Item { None, Folder, File };
  struct Case {
    const char* what;
    Item desktop;
    Item one_drive;
    bool profile_var;
    const char* expected;  // relative to the temp root
  };
  const char* kStartMenu = "profile/AppData/Roaming/Microsoft/Windows/Start Menu/Programs";
  // The search order is profile/Desktop, then profile/OneDrive/Desktop, then the Start Menu
  // programs folder under roaming AppData. Anything named Desktop counts, even a file. Without
  // USERPROFILE both desktops are skipped. Expected paths are relative to the TempProfile root, so
  // the profile variables point there.
  const Case cases[] = {
      {"both desktops", Item::Folder, Item::Folder, true, "profile/Desktop"},
      {"only the OneDrive desktop", Item::None, Item::Folder, true, "profile/OneDrive/Desktop"},
      {"a file named Desktop counts", Item::File, Item::Folder, true, "profile/Desktop"},
      {"no desktop: start menu, not created", Item::None, Item::None, true, kStartMenu},
      {"no USERPROFILE", Item::Folder, Item::Folder, false, kStartMenu},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh profile and guard per case keep created files and removed variables from leaking
    // into the next case.
    TempProfile profile;
    EnvGuard env;
    const auto make = [&](Item item, const std::string& path) {
      if (item == Item::Folder) make_dirs(path);
      if (item == Item::File) write_text(path, "not a folder");
    };
    make(c.desktop, profile / "profile/Desktop");
    make(c.one_drive, profile / "profile/OneDrive/Desktop");
    if (!c.profile_var) env.remove_profile_var("USERPROFILE");

    Result<Path> folder = shortcut_folder();
    ASSERT_TRUE(folder.ok()) << folder.failure();
    EXPECT_EQ(*folder, profile / c.expected);
  }
  // The start-menu folder is named, never created.
  TempProfile profile;
  ASSERT_TRUE(shortcut_folder().ok());
  EXPECT_FALSE(os::exists(profile / kStartMenu));
}

// Desktop exists, but without USERPROFILE the Start Menu branch is taken. Its missing APPDATA is
// the one named in the failure.
TEST(ShortcutFolder, FailsWithAppDataTextWhenBothVariablesAreMissing) {
  TempProfile profile;
  make_dirs(profile / "profile/Desktop");
  EnvGuard env;
  env.remove_profile_var("USERPROFILE");
  env.remove_profile_var("APPDATA");
  Result<Path> folder = shortcut_folder();
  ASSERT_FALSE(folder.ok());
  EXPECT_EQ(folder.failure(), "переменная окружения APPDATA не задана");
}

TEST(FolderTests, ProgramFolderAndCrmDataMarkers) {
  TempDir dir;
  write_text(dir / "exe_file/dalvo-crm.exe", "MZ");
  make_dirs(dir / "exe_folder/dalvo-crm.exe");
  write_text(dir / "other_exe/dalvo-crm.exe.bak", "MZ");
  make_dirs(dir / "empty");
  write_text(dir / "db_file/crm.db", "");
  make_dirs(dir / "db_folder/crm.db");
  write_text(dir / "key_only/device_key.ed25519", "key");
  write_text(dir / "unrelated/crm.db-journal", "");

  struct Case {
    const char* folder;
    bool program;
    bool data;
  };
  // dalvo-crm.exe marks a program folder whether it is a file or a folder, but only under that
  // exact name. crm.db (file or folder) or device_key.ed25519 marks CRM data, while crm.db-journal
  // does not. A missing folder has neither.
  const Case cases[] = {
      {"exe_file", true, false},  {"exe_folder", true, false}, {"other_exe", false, false},
      {"empty", false, false},    {"missing", false, false},   {"db_file", false, true},
      {"db_folder", false, true}, {"key_only", false, true},   {"unrelated", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    EXPECT_EQ(is_program_folder(dir / c.folder), c.program);
    EXPECT_EQ(has_crm_data(dir / c.folder), c.data);
  }
  // A file standing where the folder should be holds nothing.
  EXPECT_FALSE(has_crm_data(dir / "exe_file/dalvo-crm.exe"));
}

// A marker reached through a link counts only when its target exists, so the dangling exe link
// gives false. A link to the data folder is followed too.
TEST(FolderTests, LinksAreFollowed) {
  if (on_windows()) GTEST_SKIP() << "links cannot be made from inside Wine";
  TempDir dir;
  write_text(dir / "real/dalvo-crm.exe", "MZ");
  write_text(dir / "data/crm.db", "");
  make_dirs(dir / "linked");
  make_dirs(dir / "dangling");
  std::error_code ec;
  std::filesystem::create_symlink(dir / "real/dalvo-crm.exe", dir / "linked/dalvo-crm.exe", ec);
  ASSERT_FALSE(ec) << ec.message();
  std::filesystem::create_symlink(dir / "gone/dalvo-crm.exe", dir / "dangling/dalvo-crm.exe", ec);
  ASSERT_FALSE(ec) << ec.message();
  std::filesystem::create_directory_symlink(dir / "data", dir / "data_link", ec);
  ASSERT_FALSE(ec) << ec.message();

  EXPECT_TRUE(is_program_folder(dir / "linked"));
  EXPECT_FALSE(is_program_folder(dir / "dangling"));
  EXPECT_TRUE(has_crm_data(dir / "data_link"));
}

TEST(SameFolder, ResolvesExistingFoldersAndComparesOthersAsWritten) {
  TempDir dir;
  make_dirs(dir / "Real");
  make_dirs(dir / "sub");
  if (!on_windows()) {
    std::error_code ec;
    std::filesystem::create_directory_symlink(dir / "Real", dir / "link", ec);
    ASSERT_FALSE(ec) << ec.message();
  }
  const std::string sep(1, os::separator());
  struct Case {
    const char* what;
    std::string a;
    std::string b;
    bool expected;
  };
  // Existing folders are resolved before they are compared. Missing ones are compared as written,
  // with only a trailing separator ignored.
  std::vector<Case> cases = {
      {"one spelling", dir / "Real", dir / "Real", true},
      {"trailing separator", dir / "Real" + sep, dir / "Real", true},
      {"missing folder, same spelling", dir / "Missing" + sep, dir / "Missing", true},
      {"existing against missing", dir / "Real", dir / "Real2", false},
  };
  if (on_windows()) {
    cases.push_back({"letter case, existing", dir / "Real", dir / "REAL", true});
    // Letter case is ignored only for folders that exist, which suggests the match comes from
    // resolving them, not from case-folding the text.
    cases.push_back({"letter case, missing", dir / "Missing", dir / "MISSING", false});
    cases.push_back({"slashes, existing", dir / "Real", dir.path() + "/Real", true});
  } else {
    cases.push_back({"letter case matters", dir / "Real", dir / "REAL", false});
    cases.push_back({"a link", dir / "link", dir / "Real", true});
    cases.push_back({"dot-dot through an existing folder", native(dir.path() + "/sub/../Real"),
                     dir / "Real", true});
    // The "gone" segment does not exist, so the ".." is not collapsed and the paths differ.
    cases.push_back({"dot-dot through a missing folder", native(dir.path() + "/gone/../Real"),
                     dir / "Real", false});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(same_folder(c.a, c.b), c.expected) << c.a << " / " << c.b;
    // Both argument orders are checked, so same_folder must be symmetric.
    EXPECT_EQ(same_folder(c.b, c.a), c.expected) << c.b << " / " << c.a;
  }
}

TEST(InstallPathsValue, DerivesExecutableAndIcon) {
  const std::string sep(1, os::separator());
  // program_dir keeps its trailing separator as given, but the exe and icon paths are joined
  // without doubling it.
  for (const std::string& program : {some_base(), some_base() + sep}) {
    SCOPED_TRACE(program);
    InstallPaths paths = make_install_paths(program, "data");
    EXPECT_EQ(paths.program_dir, program);
    EXPECT_EQ(paths.data_dir, "data");
    EXPECT_EQ(paths.exe_path, some_base() + sep + "dalvo-crm.exe");
    EXPECT_EQ(paths.icon_path, some_base() + sep + "KavroCRM.ico");
  }
  // Empty folders give bare file names, that is, paths relative to the current folder.
  InstallPaths relative = make_install_paths("", "");
  EXPECT_EQ(relative.exe_path, "dalvo-crm.exe");
  EXPECT_EQ(relative.icon_path, "KavroCRM.ico");
}

}  // namespace
}  // namespace kavro
