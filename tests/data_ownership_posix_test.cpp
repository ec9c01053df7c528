// A CRM file that cannot be deleted, on a read-only mount.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "discovery/locations.h"
#include "engine/data_ownership.h"
#include "support/test_support.h"

namespace kavro {
namespace {

using testing::make_dirs;
using testing::write_text;

TEST(DataOwnershipPosix, FileThatCannotBeDeletedStopsWithItsPath) {
  // Mounting needs root, so for other users the test is skipped rather than failed.
  if (::geteuid() != 0) GTEST_SKIP() << "needs a tmpfs mount (root)";
  testing::TempDir dir;
  const std::string folder = dir / "ro";
  make_dirs(folder);
  // A small tmpfs over the folder, later remounted read-only, gives files that exist but cannot be
  // deleted. If mounting is refused, the test is skipped.
  if (std::system(("mount -t tmpfs -o size=1m tmpfs '" + folder + "' 2>/dev/null").c_str()) != 0) {
    GTEST_SKIP() << "no tmpfs mount allowed here";
  }
  write_text(join_path(folder, "crm.db"), "db");
  write_text(join_path(folder, "mine.txt"), "mine");
  ASSERT_EQ(std::system(("mount -o remount,ro '" + folder + "'").c_str()), 0);
  // crm.db sits beside mine.txt, so the plan is CrmFilesOnly and deletion must try crm.db and stop
  // there.
  const DataDeletionPlan plan = plan_data_deletion(folder);
  Result<std::vector<std::string>> lines = carry_out_data_deletion(plan, "whole");
  // Unmounting happens before any ASSERT, so a failed assertion cannot leave the mount in place.
  EXPECT_EQ(std::system(("umount '" + folder + "'").c_str()), 0);
  EXPECT_EQ(plan.kind, DataDeletionKind::CrmFilesOnly);
  ASSERT_FALSE(lines.ok());
  EXPECT_TRUE(lines.failure().starts_with("удаление " + join_path(folder, "crm.db") + ": "))
      << lines.failure();
  EXPECT_NE(lines.failure().find("(os error 30)"), std::string::npos) << lines.failure();
}

}  // namespace
}  // namespace kavro
