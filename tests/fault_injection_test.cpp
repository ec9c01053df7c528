// Real faults during the deletion walk and the install writes, in both
// builds: a folder swapped for a link between listing and deletion, a file
// held by another process (POSIX: a file that cannot be unlinked), and a
// folder that cannot be read. After each, a snapshot of the throwaway
// profile shows that nothing outside the job's own folders changed.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <system_error>

#include "discovery/locations.h"
#include "engine/install.h"
#include "engine/removal.h"
#include "platform/delete_hook.h"
#include "platform/platform.h"
#include "support/engine_support.h"
#include "support/fault_support.h"
#include "support/test_support.h"

namespace kavro {
namespace {

namespace fs = std::filesystem;
using testing::Collected;
using testing::fs_path;
using testing::make_dirs;
using testing::path_exists;
using testing::write_text;

// Everything under a folder except some sub-trees: relative path -> kind
// and content ("d", "f:<bytes>", "l:<link target>"). Links are not followed.
using Snapshot = std::map<std::string, std::string>;

std::string utf8(const fs::path& p) {
  const std::u8string u = p.u8string();
  return std::string(u.begin(), u.end());
}

Snapshot snapshot(const std::string& root, const std::vector<std::string>& skip) {
  Snapshot out;
  std::error_code ec;
  const fs::path base = fs_path(root);
  auto it = fs::recursive_directory_iterator(base, fs::directory_options::none, ec);
  EXPECT_FALSE(ec) << root << ": " << ec.message();
  for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    const fs::path& p = it->path();
    const std::string key = utf8(p.lexically_relative(base));
    bool skipped = false;
    for (const std::string& s : skip) skipped = skipped || paths_equal(utf8(p), s);
    if (skipped) {
      it.disable_recursion_pending();
      continue;
    }
    std::error_code e2;
    if (fs::is_symlink(it->symlink_status(e2))) {
      out[key] = "l:" + utf8(fs::read_symlink(p, e2));
      it.disable_recursion_pending();
    } else if (it->is_directory(e2)) {
      out[key] = "d";
    } else {
      out[key] = "f:" + testing::read_text(utf8(p)).value_or("<unreadable>");
    }
  }
  EXPECT_FALSE(ec) << root << ": " << ec.message();
  return out;
}

class FaultTest : public ::testing::Test {
 protected:
  FaultTest() {
    program_ = profile_ / "profile/AppData/Local/Programs/KavroCRM";
    data_ = join_path(profile_.app_data(), names::kAppId);
    shortcut_ = join_path(profile_.desktop(), names::kShortcutFile);
    // What no job may touch: the user's own files, a folder named like the
    // data folder, another program, another shortcut.
    write_text(profile_ / "profile/Documents/report.txt", "report");
    write_text(profile_ / "profile/Documents/deep/a/b.txt", "b");
    write_text(join_path(profile_.app_data(), "ru.dalvo-crm.app.bak/crm.db"), "old db");
    write_text(profile_ / "profile/AppData/Local/Programs/Other/other.exe", "other");
    write_text(join_path(profile_.desktop(), "Other.lnk"), "other link");
    testing::install_copy(program_, data_);
    testing::make_crm_data(data_);
    write_text(shortcut_, "link");
    before_ = outside();
  }

  // The profile outside the job's folders.
  Snapshot outside() const { return snapshot(profile_.root(), {program_, data_, shortcut_}); }

  void expect_outside_unchanged() const { EXPECT_EQ(outside(), before_); }

  Collected full_install() const {
    const InstallPaths paths = make_install_paths(program_, data_);
    return testing::run_collecting(
        [&](const Sender& e) { return run_install(InstallMode::FullInstall, paths, false, e); });
  }

  testing::TempProfile profile_;
  std::string program_;
  std::string data_;
  std::string shortcut_;
  Snapshot before_;
};

// ---- A folder swapped for a link between listing and deletion ---------------

// What the hook swaps: the listed folder `victim` becomes a link to `target`.
struct Swap {
  std::string victim;
  std::string target;
  int calls = 0;
};
Swap* g_swap = nullptr;

void swap_on_first_listing() {
  if (!g_swap || g_swap->calls++ != 0) return;
  std::error_code ec;
  fs::remove_all(fs_path(g_swap->victim), ec);
  ASSERT_FALSE(ec) << ec.message();
  testing::make_folder_link(g_swap->target, g_swap->victim);
}

class HookGuard {
 public:
  explicit HookGuard(Swap& swap) {
    g_swap = &swap;
    os::set_delete_tree_listed_hook(&swap_on_first_listing);
  }
  ~HookGuard() {
    os::set_delete_tree_listed_hook(nullptr);
    g_swap = nullptr;
  }
  HookGuard(const HookGuard&) = delete;
  HookGuard& operator=(const HookGuard&) = delete;
};

TEST_F(FaultTest, FolderSwappedForALinkWhileDeletingIsNotFollowed) {
  // The data folder's "notes" was listed as a folder and becomes a link to
  // the user's documents before its turn comes.
  Swap swap{join_path(data_, "notes"), profile_ / "profile/Documents"};
  const HookGuard guard(swap);

  const Status deleted = os::delete_tree(data_);

  EXPECT_EQ(swap.calls, 1) << "the tree was listed once: no folder was entered";
  expect_outside_unchanged();
  EXPECT_TRUE(path_exists(profile_ / "profile/Documents/deep/a/b.txt"));
  if (deleted.ok()) {
    EXPECT_FALSE(path_exists(data_));
  } else {
    // Wine opens what a host link leads to even when asked for the link
    // itself; the walk notices that the entry is not the one it listed.
    EXPECT_TRUE(testing::under_wine()) << deleted.failure();
    EXPECT_TRUE(deleted.failure().ends_with("(os error 1920)")) << deleted.failure();
  }
}

TEST_F(FaultTest, FolderSwappedDuringAFullInstallLeavesTheProfileAlone) {
  Swap swap{join_path(data_, "notes"), profile_ / "profile/Documents/deep"};
  const HookGuard guard(swap);

  const Collected run = full_install();

  EXPECT_GE(swap.calls, 1) << "the data was not deleted by the tree walk";
  expect_outside_unchanged();
  if (!run.outcome->ok()) {
    EXPECT_TRUE(testing::under_wine()) << testing::describe(*run.outcome);
    EXPECT_TRUE(run.outcome->failure.ends_with("(os error 1920)")) << run.outcome->failure;
  }
}

// ---- A file held open, a folder that cannot be read -------------------------

struct HeldCase {
  const char* name;
  std::string_view file;  // under the job's folder, relative
  bool in_program;        // program folder (the install writes) or data folder
  std::string_view failure_start;
};

void PrintTo(const HeldCase& c, std::ostream* out) { *out << c.name; }

class HeldFileTest : public FaultTest, public ::testing::WithParamInterface<HeldCase> {};

TEST_P(HeldFileTest, FullInstallStopsAndChangesNothingOutside) {
  const HeldCase& c = GetParam();
  const std::string file = join_path(c.in_program ? program_ : data_, c.file);
  write_text(file, "held");
  const testing::HeldFile held(file);
  if (!held.ok()) GTEST_SKIP() << held.why();

  const Collected run = full_install();

  ASSERT_TRUE(run.outcome.has_value());
  EXPECT_TRUE(run.outcome->failure.starts_with(c.failure_start))
      << testing::describe(*run.outcome);
  EXPECT_TRUE(path_exists(file));
  expect_outside_unchanged();
}

INSTANTIATE_TEST_SUITE_P(
    Faults, HeldFileTest,
    ::testing::Values(
        HeldCase{"data_file", "notes/2024.txt", false, "не удалось удалить данные"},
        HeldCase{"database", "crm.db", false, "не удалось удалить данные"},
        HeldCase{"program", names::kExeFile, true, "запись программы: "}),
    [](const ::testing::TestParamInfo<HeldCase>& info) { return std::string(info.param.name); });

TEST_F(FaultTest, UnreadableDataFolderStopsTheFullInstall) {
  const std::string locked = join_path(data_, "notes/private");
  write_text(join_path(locked, "secret.txt"), "secret");
  testing::UnreadableFolder unreadable(locked);
  if (!unreadable.ok()) GTEST_SKIP() << unreadable.why();

  const std::string failure = unreadable.run_without_privileges([&] {
    const Collected run = full_install();
    return run.outcome && !run.outcome->ok() ? run.outcome->failure : std::string("ok");
  }, profile_.root());
  unreadable.restore();

  EXPECT_TRUE(failure.starts_with("не удалось удалить данные")) << failure;
  EXPECT_TRUE(path_exists(join_path(locked, "secret.txt")));
  expect_outside_unchanged();
}

TEST_F(FaultTest, UnreadableDataFolderStopsTheRemoval) {
  const std::string locked = join_path(data_, "private");
  write_text(join_path(locked, "secret.txt"), "secret");
  testing::UnreadableFolder unreadable(locked);
  if (!unreadable.ok()) GTEST_SKIP() << unreadable.why();

  const std::string failure = unreadable.run_without_privileges([&] {
    const Collected run = testing::run_collecting(&run_removal);
    return run.outcome && !run.outcome->ok() ? run.outcome->failure : std::string("ok");
  }, profile_.root());
  unreadable.restore();

  EXPECT_TRUE(failure.starts_with("не удалось удалить данные")) << failure;
  EXPECT_TRUE(path_exists(join_path(locked, "secret.txt")));
  expect_outside_unchanged();
}

}  // namespace
}  // namespace kavro
