/*
 * Checks is_protected_folder against a throwaway profile from testing::TempProfile. The system
 * root, the profile and the folders above it, the app-data folders, Programs and the desktop must
 * count as protected. Folders below them must not, even though their parents are protected. A
 * Start Menu folder, its Microsoft ancestor, and a folder link that points at the profile are
 * protected too.
 */
#include "engine/protected_folders.h"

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

// Used to build the profile path with a trailing separator, so both spellings of the same folder
// are checked.
std::string sep() { return std::string(1, os::separator()); }

// ---- Protected folders ------------------------------------------------------------------

class ProtectedFolderTest : public ::testing::Test {
 protected:
  // Every test starts with a desktop folder inside the temporary profile, since the desktop is one
  // of the folders expected to be protected.
  ProtectedFolderTest() { make_dirs(profile_.desktop()); }
  testing::TempProfile profile_;
};

TEST_F(ProtectedFolderTest, UsersAndSystemFoldersAreProtected) {
  const std::string programs = join_path(profile_.local_app_data(), "Programs");
  make_dirs(programs);
  const std::vector<std::string> protected_folders = {
      os::system_root(),
      profile_.user_profile(),
      profile_.user_profile() + sep(),
      profile_.root(),                // above the profile
      *parent_path(profile_.root()),  // the temporary folder
      profile_.app_data(),
      profile_.local_app_data(),
      programs,
      profile_.desktop(),
      join_path(profile_.user_profile(), "AppData"),  // above APPDATA
  };
  for (const std::string& f : protected_folders) {
    EXPECT_TRUE(is_protected_folder(f)) << f;
  }
  // Each of these sits below a protected folder, so protection must not spread down to children;
  // for example, "elsewhere" lies inside the protected profile root.
  const std::vector<std::string> ordinary = {
      join_path(profile_.app_data(), names::kAppId),
      join_path(programs, "KavroCRM"),
      join_path(profile_.user_profile(), "Documents/CRM"),
      profile_ / "elsewhere",
  };
  for (const std::string& f : ordinary) {
    EXPECT_FALSE(is_protected_folder(f)) << f;
  }
}

TEST_F(ProtectedFolderTest, StartMenuFolderIsProtectedWhenItHoldsTheShortcut) {
  const std::string no_desktop = profile_ / "bare-profile";
  make_dirs(no_desktop);
  // Points USERPROFILE at an empty folder with no Desktop, so the fixture's desktop is not the
  // profile's desktop for the rest of this test.
  testing::set_env("USERPROFILE", no_desktop);
  const std::string start_menu =
      join_path(profile_.app_data(), "Microsoft/Windows/Start Menu/Programs");
  make_dirs(start_menu);
  EXPECT_TRUE(is_protected_folder(start_menu));
  // The Microsoft folder lies above the Start Menu folder, so it is expected to be protected as
  // well.
  EXPECT_TRUE(is_protected_folder(join_path(profile_.app_data(), "Microsoft")));
}

TEST_F(ProtectedFolderTest, LinkToTheProfileIsProtected) {
  const std::string link = profile_ / "profile-link";
  // The link itself is a different path, so the check must follow the link to the profile it
  // names.
  testing::make_folder_link(profile_.user_profile(), link);
  EXPECT_TRUE(is_protected_folder(link));
}

}  // namespace
}  // namespace kavro
