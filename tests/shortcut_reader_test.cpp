/*
 * Tests shortcut_program_folder, which finds the "Kavro CRM.lnk" shortcut in the current profile,
 * decodes its target and returns the folder that target names. Each test sets up a TempProfile and
 * writes the shortcut into it, either with os::save_shortcut or as raw encode_shell_link bytes. It
 * then calls the reader with no arguments, so the reader finds its folders from the environment
 * the profile sets. The cases cover which folder is searched: the plain Desktop, the OneDrive
 * Desktop, then the Start Menu. They also cover targets that are gone or keep a variable, and
 * missing, corrupt or misplaced files, which all give nullopt.
 */
#include "discovery/shortcut_reader.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "platform/shell_link_format.h"
#include "support/test_support.h"

namespace kavro {
namespace {

using testing::make_dirs;
using testing::read_text;
using testing::TempProfile;
using testing::write_text;

using testing::EnvGuard;

// Saves a shortcut to `target` at `lnk` through the platform's writer.
void save_link(const std::string& lnk, const std::string& target) {
  // Only target and icon_path are set. The working folder, icon index and description keep their
  // defaults, because the reader uses only the target.
  os::ShortcutProperties props;
  props.target = target;
  props.icon_path = target;
  const Status saved = os::save_shortcut(lnk, props);
  // A fatal assertion inside this void helper ends only the helper. The calling test keeps
  // running, and its later expectations then show the missing shortcut.
  ASSERT_TRUE(saved.ok()) << saved.failure();
}

// This path is relative to the TempProfile root, like the "profile/Desktop" paths the other tests
// use.
const char* kStartMenu = "profile/AppData/Roaming/Microsoft/Windows/Start Menu/Programs";

TEST(ShortcutProgramFolder, DesktopShortcutGivesTheTargetsFolder) {
  TempProfile profile;
  make_dirs(profile.desktop());
  // The target file exists, but its two bytes are never read. The test below shows that the target
  // does not need to exist at all.
  write_text(profile / "Apps/KavroCRM/dalvo-crm.exe", "MZ");
  save_link(profile / "profile/Desktop/Kavro CRM.lnk", profile / "Apps/KavroCRM/dalvo-crm.exe");
  EXPECT_EQ(shortcut_program_folder(), profile / "Apps/KavroCRM");
}

TEST(ShortcutProgramFolder, OnlyTheFirstExistingDesktopIsSearched) {
  TempProfile profile;
  make_dirs(profile.desktop());
  make_dirs(profile / "profile/OneDrive/Desktop");
  write_text(profile / "Apps/KavroCRM/dalvo-crm.exe", "MZ");
  save_link(profile / "profile/OneDrive/Desktop/Kavro CRM.lnk",
            profile / "Apps/KavroCRM/dalvo-crm.exe");
  // The plain Desktop exists and is empty, so the shortcut on the OneDrive Desktop is never looked
  // at and there is no result.
  EXPECT_EQ(shortcut_program_folder(), std::nullopt);
}

TEST(ShortcutProgramFolder, OneDriveDesktopWhenThePlainOneIsMissing) {
  TempProfile profile;
  make_dirs(profile / "profile/OneDrive/Desktop");
  write_text(profile / "Apps/KavroCRM/dalvo-crm.exe", "MZ");
  save_link(profile / "profile/OneDrive/Desktop/Kavro CRM.lnk",
            profile / "Apps/KavroCRM/dalvo-crm.exe");
  EXPECT_EQ(shortcut_program_folder(), profile / "Apps/KavroCRM");
}

TEST(ShortcutProgramFolder, StartMenuWhenThereIsNoDesktop) {
  TempProfile profile;
  make_dirs(profile / kStartMenu);
  write_text(profile / "Apps/Kavro/dalvo-crm.exe", "MZ");
  // The file name is joined with os::separator(), so the path uses the native separator after the
  // "/"-joined folder.
  save_link(profile / kStartMenu + os::separator() + "Kavro CRM.lnk",
            profile / "Apps/Kavro/dalvo-crm.exe");
  EXPECT_EQ(shortcut_program_folder(), profile / "Apps/Kavro");
}

TEST(ShortcutProgramFolder, TargetThatNoLongerExistsStillNamesItsFolder) {
  TempProfile profile;
  make_dirs(profile.desktop());
  const std::string exe = profile / "Moved/KavroCRM/dalvo-crm.exe";
  write_text(exe, "MZ");
  save_link(profile / "profile/Desktop/Kavro CRM.lnk", exe);
  ASSERT_TRUE(os::delete_file(exe).ok());
  // The exe and its folder are both removed. The expected folder can then come only from the path
  // text stored in the shortcut.
  ASSERT_TRUE(os::delete_empty_directory(profile / "Moved/KavroCRM").ok());
  EXPECT_EQ(shortcut_program_folder(), profile / "Moved/KavroCRM");
}

TEST(ShortcutProgramFolder, UnexpandedVariableStaysInTheResult) {
  TempProfile profile;
  make_dirs(profile.desktop());
  const std::string sep(1, os::separator());
  // This is built with native separators, for example "%LOCALAPPDATA%\Programs\KavroCRM" on
  // Windows. The test expects exactly this text back.
  const std::string folder = "%LOCALAPPDATA%" + sep + "Programs" + sep + "KavroCRM";
  // A real exe exists where the variable would expand to. Even so, the result keeps the variable,
  // and is_program_folder rejects the path as it stands.
  write_text(profile / "profile/AppData/Local/Programs/KavroCRM/dalvo-crm.exe", "MZ");
  // Written byte for byte: the shell's own writer would expand the variable
  // or make the path absolute.
  os::ShortcutProperties props;
  props.target = folder + sep + "dalvo-crm.exe";
  write_text(profile / "profile/Desktop/Kavro CRM.lnk", os::encode_shell_link(props));
  const std::optional<Path> result = shortcut_program_folder();
  EXPECT_EQ(result, folder);
  // This guard lets the test dereference only when there is a result. The EXPECT_EQ above has
  // already recorded any mismatch.
  if (result) {
    EXPECT_FALSE(is_program_folder(*result));
  }
}

TEST(ShortcutProgramFolder, NoShortcutFolderOrFileGivesNoResult) {
  {
    TempProfile profile;
    make_dirs(profile.desktop());
    EXPECT_EQ(shortcut_program_folder(), std::nullopt);  // no file
  }
  {
    TempProfile profile;
    make_dirs(profile.desktop());
    write_text(profile / "Apps/KavroCRM/dalvo-crm.exe", "MZ");
    save_link(profile / "profile/Desktop/Kavro CRM.lnk", profile / "Apps/KavroCRM/dalvo-crm.exe");
    EnvGuard env;
    // With both variables removed, the reader has no folder to search, even though a valid
    // shortcut is on disk.
    env.remove_profile_var("USERPROFILE");
    env.remove_profile_var("APPDATA");
    EXPECT_EQ(shortcut_program_folder(), std::nullopt);  // no shortcut folder
  }
}

TEST(ShortcutProgramFolder, BrokenShortcutFilesGiveNoResult) {
  TempProfile profile;
  make_dirs(profile.desktop());
  write_text(profile / "Apps/KavroCRM/dalvo-crm.exe", "MZ");
  const std::string lnk = profile / "profile/Desktop/Kavro CRM.lnk";
  save_link(lnk, profile / "Apps/KavroCRM/dalvo-crm.exe");
  const std::optional<std::string> good = read_text(lnk);
  ASSERT_TRUE(good.has_value());
  // The header is 0x4C (76) bytes, so the file must go past it. This makes the 40-byte and
  // half-length cuts fall inside the file's content.
  ASSERT_GT(good->size(), 76u);
  // This checks the uncorrupted file works first, so each nullopt below is caused by the damaged
  // bytes and not by the setup.
  ASSERT_EQ(shortcut_program_folder(), profile / "Apps/KavroCRM");

  std::string wrong_header = *good;
  wrong_header[0] = 'X';  // the header size is no longer 0x4C
  std::string wrong_class = *good;
  // Byte 4 is the first byte of the class id, which follows the 4-byte header-size field. XOR with
  // 0x5A always changes that byte.
  wrong_class[4] ^= 0x5A;  // not the shell-link class id
  const std::pair<const char*, std::string> cases[] = {
      {"empty", ""},
      {"header only, cut short", good->substr(0, 40)},
      {"truncated in the middle", good->substr(0, good->size() / 2)},
      {"wrong header size", wrong_header},
      {"wrong class id", wrong_class},
      {"plain text", "[InternetShortcut]\r\nURL=file:///C:/Apps/KavroCRM/dalvo-crm.exe\r\n"},
  };
  for (const auto& [what, bytes] : cases) {
    SCOPED_TRACE(what);
    // Each case overwrites the same shortcut file, so only one candidate exists at a time.
    write_text(lnk, bytes);
    EXPECT_EQ(shortcut_program_folder(), std::nullopt);
  }

  ASSERT_TRUE(os::delete_file(lnk).ok());
  // A directory now sits where the shortcut file was expected. It cannot be read as a file, so
  // there is no result.
  make_dirs(lnk);  // a folder named like the shortcut
  EXPECT_EQ(shortcut_program_folder(), std::nullopt);
}

}  // namespace
}  // namespace kavro
