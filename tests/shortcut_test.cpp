#include "engine/shortcut.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "discovery/locations.h"
#include "platform/platform.h"
#include "platform/shell_link_format.h"
#include "support/engine_support.h"
#include "support/small_disk.h"
#include "support/test_support.h"

namespace kavro {
namespace {

using testing::make_dirs;
using testing::path_exists;
using testing::read_text;
using testing::write_text;

// All properties stored in a shortcut file. Wine's writer counts each
// text's terminating NUL in its length; the text ends there all the same.
std::optional<os::ShortcutProperties> read_link(const std::string& lnk) {
  std::optional<std::string> bytes = read_text(lnk);
  if (!bytes) return std::nullopt;
  std::optional<os::ShortcutProperties> props = os::decode_shell_link(*bytes);
  if (props) {
    for (std::string* s :
         {&props->target, &props->working_dir, &props->icon_path, &props->description}) {
      s->resize(std::min(s->size(), s->find('\0')));
    }
  }
  return props;
}

// A program folder with a space and an unexpanded variable in its name,
// and Cyrillic letters where the shell link keeps them (Wine's shell link
// stores the target in the ANSI code page only).
std::string program_folder_name() {
  return testing::under_wine() ? "Prog %TEMP%/Kavro" : "Прог %TEMP%/Kavro";
}

class ShortcutTest : public ::testing::Test {
 protected:
  ShortcutTest() : paths_(make_install_paths(profile_ / program_folder_name(), profile_ / "d")) {}
  Status create() {
    return create_desktop_shortcut(paths_.exe_path, paths_.program_dir, paths_.icon_path);
  }
  void expect_link_at(const std::string& lnk) {
    std::optional<os::ShortcutProperties> props = read_link(lnk);
    ASSERT_TRUE(props) << "no shell link at " << lnk;
    EXPECT_EQ(props->target, paths_.exe_path);
    EXPECT_EQ(props->working_dir, paths_.program_dir);
    EXPECT_EQ(props->icon_path, paths_.icon_path);
    EXPECT_EQ(props->icon_index, 0);
    EXPECT_EQ(props->description, "Kavro CRM");
    EXPECT_EQ(os::read_shortcut_target(lnk), paths_.exe_path);
  }

  testing::TempProfile profile_;
  InstallPaths paths_;
};

TEST_F(ShortcutTest, WrittenOnTheDesktopWithAllProperties) {
  make_dirs(profile_.desktop());
  make_dirs(join_path(profile_.user_profile(), "OneDrive/Desktop"));
  Status st = create();
  ASSERT_TRUE(st.ok()) << st.failure();
  expect_link_at(join_path(profile_.desktop(), names::kShortcutFile));
}

TEST_F(ShortcutTest, OneDriveDesktopThenStartMenu) {
  const std::string onedrive = join_path(profile_.user_profile(), "OneDrive/Desktop");
  make_dirs(onedrive);
  Status st = create();
  ASSERT_TRUE(st.ok()) << st.failure();
  expect_link_at(join_path(onedrive, names::kShortcutFile));

  testing::set_env("USERPROFILE", profile_ / "bare-profile");
  const std::string start_menu =
      join_path(profile_.app_data(), "Microsoft/Windows/Start Menu/Programs");
  make_dirs(start_menu);
  st = create();
  ASSERT_TRUE(st.ok()) << st.failure();
  expect_link_at(join_path(start_menu, names::kShortcutFile));
}

TEST_F(ShortcutTest, ExistingShortcutIsReplaced) {
  make_dirs(profile_.desktop());
  const std::string lnk = join_path(profile_.desktop(), names::kShortcutFile);
  write_text(lnk, std::string(5000, 'x'));
  Status st = create();
  ASSERT_TRUE(st.ok()) << st.failure();
  expect_link_at(lnk);
}

TEST_F(ShortcutTest, MissingVariableIsTheFailure) {
  std::optional<std::string> home = testing::get_env("HOME");
  std::optional<std::string> xdg = testing::get_env("XDG_CONFIG_HOME");
  testing::set_env("XDG_CONFIG_HOME", std::nullopt);
  testing::set_env("HOME", std::nullopt);
  testing::set_env("USERPROFILE", std::nullopt);
  testing::set_env("APPDATA", std::nullopt);
  Status st = create();
  testing::set_env("HOME", home);
  testing::set_env("XDG_CONFIG_HOME", xdg);
  ASSERT_FALSE(st.ok());
  EXPECT_EQ(st.failure(), "переменная окружения APPDATA не задана");
}

// Saving over a shortcut that is there already is crash-safe: when the disk
// is full, the old shortcut stays byte for byte and nothing is left beside it.
TEST(SaveShortcut, AFullDiskLeavesTheOldShortcutWhole) {
  testing::SmallDisk disk;
  if (!disk.path()) GTEST_SKIP() << disk.why_not();
  const std::string lnk = join_path(*disk.path(), names::kShortcutFile);
  const os::ShortcutProperties props{"C:\\Apps\\KavroCRM\\dalvo-crm.exe", "C:\\Apps\\KavroCRM",
                                     "C:\\Apps\\KavroCRM\\KavroCRM.ico", 0, "Kavro CRM"};
  Status st = os::save_shortcut(lnk, props);
  ASSERT_TRUE(st.ok()) << st.failure();
  const std::optional<std::string> old_link = read_text(lnk);
  ASSERT_TRUE(old_link);
  const int fillers = disk.fill();
  ASSERT_GT(fillers, 0);

  st = os::save_shortcut(lnk, props);
  ASSERT_FALSE(st.ok());
  // "disk full": the COM form of error 112 on Windows, ENOSPC elsewhere.
  if (os::native_syntax() == os::PathSyntax::Windows) {
    EXPECT_TRUE(st.failure().ends_with("(0x80070070)")) << st.failure();
  } else {
    EXPECT_EQ(testing::os_error_code(st.failure()), 28) << st.failure();
  }
  EXPECT_EQ(read_text(lnk), old_link);
  auto entries = os::list_directory(*disk.path());
  ASSERT_TRUE(entries.ok());
  EXPECT_EQ(entries->size(), static_cast<size_t>(fillers) + 1)
      << "a temporary file was left behind";
}

// ---- launch_application -------------------------------------------------------------

TEST(LaunchApplication, MissingExecutable) {
  testing::TempDir dir;
  Status st = launch_application(join_path(dir.path(), names::kExeFile), dir.path());
  ASSERT_FALSE(st.ok());
  const std::string& text = st.failure();
  EXPECT_EQ(text.rfind("не удалось запустить программу: ", 0), 0u) << text;
  EXPECT_TRUE(text.ends_with(" (os error 2)")) << text;
  EXPECT_GT(text.size(), std::string("не удалось запустить программу:  (os error 2)").size())
      << "the system's message is missing: " << text;
}

// The executable is the program started, even in a folder whose name has
// a space and next to a program named like the part before it.
TEST(LaunchApplication, StartsTheNamedExecutableInTheWorkingFolder) {
  testing::TempDir dir;
  const std::string folder = dir / "my app";
  write_text(dir / "my.exe", "decoy");
  write_text(dir / "my", "decoy");
  const std::string work = dir / "work dir";
  make_dirs(work);

  testing::RunningApp app(folder, &launch_application, work);

  ASSERT_TRUE(app.started());
  std::optional<std::string> cwd = app.working_dir();
  ASSERT_TRUE(cwd);
  EXPECT_TRUE(same_folder(*cwd, work)) << *cwd;
}

}  // namespace
}  // namespace kavro
