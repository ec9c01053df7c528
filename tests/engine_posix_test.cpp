// Deletion failures made real on POSIX: a file with the immutable attribute
// cannot be unlinked, not even by root.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "discovery/locations.h"
#include "engine/install.h"
#include "engine/removal.h"
#include "platform/platform.h"
#include "support/engine_support.h"
#include "support/fault_support.h"
#include "support/test_support.h"

namespace kavro {
namespace {

using testing::Collected;
using testing::path_exists;
using testing::set_immutable;
using testing::write_text;

// A file that cannot be deleted while the object lives.
class ImmutableFile {
 public:
  // Writes the file, then sets the attribute; err_ keeps the returned error number, which is 0 on
  // success.
  explicit ImmutableFile(const std::string& path) : path_(path) {
    write_text(path_, "locked");
    err_ = set_immutable(path_, true);
  }
  ~ImmutableFile() {
    // The attribute is cleared only if setting it worked, so the file can be deleted again once
    // the test ends.
    if (!err_) (void)set_immutable(path_, false);
  }
  bool ok() const { return err_ == 0; }
  // strerror text of the kept error number, used in skip messages.
  std::string why() const { return std::strerror(err_); }

 private:
  std::string path_;
  int err_ = 0;
};

class PosixDeletionTest : public ::testing::Test {
 protected:
  PosixDeletionTest() {
    testing::make_dirs(profile_.desktop());
    default_program_ = profile_ / "profile/AppData/Local/Programs/KavroCRM";
    // The profile's data folder for the application; tests fill it with CRM data.
    default_data_ = join_path(profile_.app_data(), names::kAppId);
  }
  testing::TempProfile profile_;
  std::string default_program_;
  std::string default_data_;
};

TEST_F(PosixDeletionTest, FullInstallStopsWhenTheDataCannotBeDeleted) {
  testing::make_crm_data(default_data_);
  // The locked file sits in a subfolder of the data folder.
  ImmutableFile locked(join_path(default_data_, "notes/locked.txt"));
  // When the attribute cannot be set here, the test is skipped and the reason is named.
  if (!locked.ok()) GTEST_SKIP() << "no immutable attribute here: " << locked.why();
  InstallPaths paths = make_install_paths(default_program_, default_data_);

  Collected run = testing::run_collecting(
      [&](const Sender& e) { return run_install(InstallMode::FullInstall, paths, false, e); });

  ASSERT_FALSE(run.outcome->ok());
  EXPECT_EQ(run.outcome->failure,
            "не удалось удалить данные: Operation not permitted (os error 1)");
  // The run stops at the data stage. The program folder, made only at a later stage, never exists.
  EXPECT_EQ(run.progress.back(), (testing::Progress{"Удаление локальных данных…", 0.15f}));
  EXPECT_FALSE(path_exists(default_program_));
}

TEST_F(PosixDeletionTest, RemovalStopsWhenADataFolderCannotBeDeleted) {
  testing::install_copy(default_program_, default_data_);
  testing::make_crm_data(default_data_);
  ImmutableFile locked(join_path(default_data_, "locked.txt"));
  if (!locked.ok()) GTEST_SKIP() << "no immutable attribute here: " << locked.why();
  const std::string lnk = join_path(profile_.desktop(), names::kShortcutFile);
  // A file at the shortcut's path shows whether the run went on to the shortcut step.
  write_text(lnk, "link");

  // run_removal already takes the sender, so it is passed without a lambda.
  Collected run = testing::run_collecting(&run_removal);

  ASSERT_FALSE(run.outcome->ok());
  EXPECT_EQ(run.outcome->failure, "не удалось удалить данные в \"" + default_data_ +
                                      "\": Operation not permitted (os error 1)");
  EXPECT_FALSE(path_exists(default_program_)) << "copies go before the data";
  EXPECT_TRUE(path_exists(lnk)) << "the shortcut comes after the data";
}

TEST_F(PosixDeletionTest, ExtraCopyWithAnUndeletableIconStopsTheUpdate) {
  const std::string other = profile_ / "profile/AppData/Local/Programs/Other";
  testing::install_copy(other, default_data_);
  // The icon is the second file a copy's removal deletes: the exe before it is gone, and the paths
  // file after it remains.
  ImmutableFile locked(join_path(other, names::kIconFile));
  if (!locked.ok()) GTEST_SKIP() << "no immutable attribute here: " << locked.why();
  InstallPaths paths = make_install_paths(default_program_, default_data_);

  Collected run = testing::run_collecting(
      [&](const Sender& e) { return run_install(InstallMode::Update, paths, true, e); });

  ASSERT_FALSE(run.outcome->ok());
  EXPECT_EQ(run.outcome->failure, "не удалось удалить лишнюю копию в \"" + other + "\": удаление " +
                                      join_path(other, names::kIconFile) +
                                      ": Operation not permitted (os error 1)");
  EXPECT_FALSE(path_exists(join_path(other, names::kExeFile)));
  EXPECT_TRUE(path_exists(join_path(other, names::kPathsFile)));
}

}  // namespace
}  // namespace kavro

namespace kavro {
namespace {

// The installed program can be started: it is written with the execute
// permission, also over an older copy that lacked it; data files are not.
TEST_F(PosixDeletionTest, InstalledProgramIsExecutable) {
  // An older exe already in the target folder, with mode 0644 and so no execute bits.
  write_text(join_path(default_program_, names::kExeFile), "old copy without x");
  ASSERT_EQ(::chmod(join_path(default_program_, names::kExeFile).c_str(), 0644), 0);
  InstallPaths paths = make_install_paths(default_program_, default_data_);
  Collected got = testing::run_collecting([&](const Sender& events) {
    return run_install(InstallMode::FullInstall, paths, false, events);
  });
  ASSERT_TRUE(got.outcome->ok()) << got.outcome->failure;
  // access with X_OK checks execute permission for the current user.
  EXPECT_EQ(::access(paths.exe_path.c_str(), X_OK), 0) << "the program must be startable";
  // The icon and the paths file are written without execute permission.
  EXPECT_NE(::access(paths.icon_path.c_str(), X_OK), 0) << "the icon is no program";
  EXPECT_NE(::access(join_path(default_program_, names::kPathsFile).c_str(), X_OK), 0);
}

}  // namespace
}  // namespace kavro
