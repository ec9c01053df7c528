// The user's XDG folders as known folders, on a throwaway home.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "discovery/locations.h"
#include "engine/data_ownership.h"
#include "engine/protected_folders.h"
#include "platform/platform.h"
#include "support/engine_support.h"
#include "support/test_support.h"

namespace kavro {
namespace {

using testing::path_exists;
using testing::read_text;
using testing::write_text;

bool contains(const std::vector<Path>& list, const Path& p) {
  return std::find(list.begin(), list.end(), p) != list.end();
}

// Each test gets a throwaway home inside dir_, with HOME and XDG_CONFIG_HOME pointing into it. The
// members are initialised before the constructor body runs, so dir_ and env_ are usable when home_
// is built.
class KnownFoldersTest : public ::testing::Test {
 protected:
  KnownFoldersTest() {
    home_ = dir_ / "home";
    env_.set("HOME", home_);
    env_.set("XDG_CONFIG_HOME", home_ + "/cfg");
    for (const char* var : {"XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"}) {
      // These variables are unset so that known_folders must fall back to its defaults under home.
      // The test expects home/.local/share and home/.cache from this.
      env_.set(var, std::nullopt);
    }
    // The file sits in XDG_CONFIG_HOME. The test below expects four things: "$HOME" is expanded,
    // an absolute path is kept outside home, the backslash-escaped quote becomes a literal quote
    // ("My\"Videos"), and the leading "#" line is skipped.
    write_text(home_ + "/cfg/user-dirs.dirs",
               "# written by xdg-user-dirs-update\n"
               "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n"
               "XDG_MUSIC_DIR=\"" +
                   dir_ / "elsewhere/Music" +
                   "\"\n"
                   "XDG_PICTURES_DIR=\"$HOME/ru.dalvo-crm.app/Pics\"\n"
                   "XDG_VIDEOS_DIR=\"$HOME/My\\\"Videos\"\n");
  }
  testing::TempProfile profile_;
  testing::TempDir dir_;
  testing::EnvGuard env_;
  std::string home_;
};

TEST_F(KnownFoldersTest, ListsTheConfiguredAndUsualUserFolders) {
  // The expected list mixes three kinds of entry. It has the four configured folders, unconfigured
  // defaults such as Downloads and Desktop, and the config folder itself. It also has fixed system
  // folders that are listed whatever the home is.
  const std::vector<Path> known = os::known_folders();
  for (const Path& p : std::vector<Path>{
           home_, home_ + "/Docs", dir_ / "elsewhere/Music", home_ + "/ru.dalvo-crm.app/Pics",
           home_ + "/My\"Videos", home_ + "/Downloads", home_ + "/Desktop", home_ + "/cfg",
           home_ + "/.local/share", home_ + "/.cache", "/", "/usr", "/home", "/tmp", "/var"}) {
    EXPECT_TRUE(contains(known, p)) << p;
  }
  EXPECT_FALSE(contains(known, home_ + "/Documents"));  // configured elsewhere
}

TEST_F(KnownFoldersTest, UserFolderHoldingOnlyCrmFilesKeepsTheFolder) {
  struct Case {
    const char* name;
    std::string folder;
  };
  // In the third case the folder has the CRM's own data-folder name. It is still refused because
  // the configured Pictures folder lies inside it.
  const Case cases[] = {
      {"a known folder", home_ + "/Docs"},
      {"a known folder elsewhere", dir_ / "elsewhere/Music"},
      {"named as the CRM's, holding a known folder", home_ + "/ru.dalvo-crm.app"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_text(c.folder + "/crm.db", "db");
    const DataDeletionPlan plan = plan_data_deletion(c.folder);
    EXPECT_EQ(plan.refusal, WholeRefusal::KnownFolder);
    ASSERT_EQ(plan.kind, DataDeletionKind::CrmFilesOnly);
    // "whole" is requested, yet the test expects only crm.db to go and the folder to stay. So the
    // plan's CrmFilesOnly kind decides what is removed.
    Result<std::vector<std::string>> lines = carry_out_data_deletion(plan, "whole");
    ASSERT_TRUE(lines.ok()) << lines.failure();
    EXPECT_TRUE(os::is_directory(c.folder));
    EXPECT_FALSE(path_exists(c.folder + "/crm.db"));
  }
  // A folder beside them, holding only CRM files, is the CRM's.
  write_text(home_ + "/Notes/crm.db", "db");
  // Notes is not in the known list, so nothing blocks planning it as a whole deletion.
  EXPECT_EQ(plan_data_deletion(home_ + "/Notes").kind, DataDeletionKind::Whole);
}

}  // namespace
}  // namespace kavro
