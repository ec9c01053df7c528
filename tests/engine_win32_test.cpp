// Deletion failures made real on Windows: a file held open without delete
// sharing (os error 32), and the executable of a running process.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "discovery/locations.h"
#include "engine/copies.h"
#include "engine/protected_folders.h"
#include "engine/install.h"
#include "engine/removal.h"
#include "platform/platform.h"
#include "support/engine_support.h"
#include "support/test_support.h"

namespace kavro {
namespace {

using testing::Collected;
using testing::path_exists;
using testing::write_text;

// A file opened without FILE_SHARE_DELETE for the object's lifetime.
class HeldFile {
 public:
  // Writes the file, then opens it sharing read and write but not delete. Deleting it then fails
  // with a sharing violation, os error 32, until the destructor closes the handle.
  explicit HeldFile(const std::string& path) {
    write_text(path, "held");
    handle_ = CreateFileW(testing::fs_path(path).wstring().c_str(), GENERIC_READ,
                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
    // A failed open is recorded as a test failure with the Windows error code rather than thrown.
    // handle_ then stays invalid, so the destructor skips CloseHandle.
    EXPECT_NE(handle_, INVALID_HANDLE_VALUE) << GetLastError();
  }
  ~HeldFile() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  // Copying is deleted so that only one object owns the handle and closes it once.
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

class Win32DeletionTest : public ::testing::Test {
 protected:
  Win32DeletionTest() {
    testing::make_dirs(profile_.desktop());
    default_program_ = profile_ / "profile/AppData/Local/Programs/KavroCRM";
    // The data folder is written out literally under Roaming, not derived from the profile's
    // app-data folder.
    default_data_ = profile_ / "profile/AppData/Roaming/ru.dalvo-crm.app";
  }
  testing::TempProfile profile_;
  std::string default_program_;
  std::string default_data_;
};

// A full install must delete the old data first. A held file makes that fail with the data prefix
// and error 32, the held file survives, and the program folder must be absent afterwards.
TEST_F(Win32DeletionTest, FullInstallStopsWhenADataFileIsInUse) {
  testing::make_crm_data(default_data_);
  const std::string held_path =
      profile_ / "profile/AppData/Roaming/ru.dalvo-crm.app/notes/open.txt";
  HeldFile held(held_path);
  InstallPaths paths = make_install_paths(default_program_, default_data_);

  Collected run = testing::run_collecting(
      [&](const Sender& e) { return run_install(InstallMode::FullInstall, paths, false, e); });

  ASSERT_FALSE(run.outcome->ok());
  // rfind(prefix, 0) == 0 holds only when the failure starts with the prefix.
  EXPECT_EQ(run.outcome->failure.rfind("не удалось удалить данные: ", 0), 0u)
      << run.outcome->failure;
  EXPECT_TRUE(run.outcome->failure.ends_with(" (os error 32)")) << run.outcome->failure;
  EXPECT_TRUE(path_exists(held_path));
  EXPECT_FALSE(path_exists(default_program_));
}

TEST_F(Win32DeletionTest, RemovalStopsWhenADataFileIsInUse) {
  testing::install_copy(default_program_, default_data_);
  testing::make_crm_data(default_data_);
  HeldFile held(profile_ / "profile/AppData/Roaming/ru.dalvo-crm.app/open.txt");

  Collected run = testing::run_collecting(&run_removal);

  ASSERT_FALSE(run.outcome->ok());
  const std::string prefix = "не удалось удалить данные в \"" + default_data_ + "\": ";
  EXPECT_EQ(run.outcome->failure.rfind(prefix, 0), 0u) << run.outcome->failure;
  EXPECT_TRUE(run.outcome->failure.ends_with(" (os error 32)")) << run.outcome->failure;
  // The copy's executable is already gone when the data step fails, because copies are removed
  // before data.
  EXPECT_FALSE(path_exists(join_path(default_program_, names::kExeFile)));
}

// An update meets a second copy in another folder. Its executable is held open, so the failure
// names that file, and the icon must still exist after the failure.
TEST_F(Win32DeletionTest, ExtraCopyInUseStopsTheUpdate) {
  const std::string other = profile_ / "profile/AppData/Local/Programs/Other";
  testing::install_copy(other, default_data_);
  const std::string exe = join_path(other, names::kExeFile);
  HeldFile held(exe);
  InstallPaths paths = make_install_paths(default_program_, default_data_);

  Collected run = testing::run_collecting(
      [&](const Sender& e) { return run_install(InstallMode::Update, paths, true, e); });

  ASSERT_FALSE(run.outcome->ok());
  const std::string prefix =
      "не удалось удалить лишнюю копию в \"" + other + "\": удаление " + exe + ": ";
  EXPECT_EQ(run.outcome->failure.rfind(prefix, 0), 0u) << run.outcome->failure;
  EXPECT_TRUE(run.outcome->failure.ends_with(" (os error 32)")) << run.outcome->failure;
  EXPECT_TRUE(path_exists(join_path(other, names::kIconFile)));
}

// Windows refuses with error 32 (in use), Wine with error 5.
TEST_F(Win32DeletionTest, RunningExecutableIsNotRemoved) {
  const std::string folder = profile_ / "Running";
  testing::RunningApp app(folder);
  ASSERT_TRUE(app.started());
  write_text(join_path(folder, names::kIconFile), "ico");
  write_text(join_path(folder, names::kPathsFile), "D\n");

  // Calls the copy removal directly. The test expects it to stop at the running executable and
  // leave the icon and the paths file in place.
  Result<std::vector<std::string>> lines = remove_program_copy(folder);

  ASSERT_FALSE(lines.ok());
  const std::string& text = lines.failure();
  EXPECT_EQ(text.rfind("удаление " + app.exe() + ": ", 0), 0u) << text;
  EXPECT_TRUE(text.ends_with(" (os error 32)") || text.ends_with(" (os error 5)")) << text;
  EXPECT_TRUE(path_exists(join_path(folder, names::kIconFile)));
  EXPECT_TRUE(path_exists(join_path(folder, names::kPathsFile)));
}

// Drive and share roots are refused as written, whether or not they exist.
TEST(Win32ProtectedFolder, RootsAreProtectedAsWritten) {
  // The list covers a lower-case drive, a forward slash, a bare drive letter, a share root with
  // and without a trailing separator, and the extended-length forms of a drive and a share.
  for (const char* root : {"C:\\", "c:/", "C:", "D:\\", "\\\\srv\\share", "\\\\srv\\share\\",
                           "\\\\?\\C:\\", "\\\\?\\UNC\\srv\\share"}) {
    EXPECT_TRUE(is_protected_folder(root)) << root;
  }
  // A folder inside a share is not a root, so this path is not protected.
  EXPECT_FALSE(is_protected_folder("\\\\srv\\share\\crm-data"));
}

}  // namespace
}  // namespace kavro
