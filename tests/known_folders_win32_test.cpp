// The shell's known folders under the Windows build.
#include <windows.h>
// After windows.h:
#include <knownfolders.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "discovery/locations.h"
#include "engine/data_ownership.h"
#include "engine/protected_folders.h"
#include "platform/platform.h"
#include "platform/text.h"
#include "support/engine_support.h"
#include "support/test_support.h"

namespace kavro {
namespace {

// Asks the shell for the folder's path without checking that it exists, and converts the UTF-16
// result to UTF-8. It returns an empty string when the call fails or yields no path. CoTaskMemFree
// accepts a null pointer, so it runs on every path out.
std::string known(REFKNOWNFOLDERID id) {
  PWSTR path = nullptr;
  std::string out;
  if (SUCCEEDED(SHGetKnownFolderPath(id, KF_FLAG_DONT_VERIFY, nullptr, &path)) && path) {
    out = text::from_utf16(std::u16string_view(reinterpret_cast<const char16_t*>(path)));
  }
  CoTaskMemFree(path);
  return out;
}

TEST(KnownFoldersWin32, ListsTheShellsFoldersOfTheUserAndTheMachine) {
  const std::vector<Path> list = os::known_folders();
  // The IDs cover per-user folders (Documents, Desktop, Roaming AppData) and machine-wide ones
  // (Windows, Program Files, Public).
  for (REFKNOWNFOLDERID id : {FOLDERID_Documents, FOLDERID_Desktop, FOLDERID_Windows,
                              FOLDERID_ProgramFiles, FOLDERID_RoamingAppData, FOLDERID_Public}) {
    const std::string p = known(id);
    // An empty path means the shell lookup failed, and searching the list for it would prove
    // nothing.
    ASSERT_FALSE(p.empty());
    EXPECT_NE(std::find(list.begin(), list.end(), p), list.end()) << p;
  }
}

// The user's Documents holding only a database keeps everything but it.
TEST(KnownFoldersWin32, DocumentsLosesOnlyTheCrmFiles) {
  testing::TempProfile profile;
  const std::string documents = known(FOLDERID_Documents);
  ASSERT_FALSE(documents.empty());
  // KF_FLAG_DONT_VERIFY can return a path that does not exist yet, so the folder is made before
  // writing into it.
  testing::make_dirs(documents);
  const std::string db = join_path(documents, "crm.db");
  // The test deletes crm.db, so it stops rather than touch a database that was already there.
  ASSERT_FALSE(testing::path_exists(db)) << "a database left in " << documents;
  testing::write_text(db, "db");

  const DataDeletionPlan plan = plan_data_deletion(documents);
  Result<std::vector<std::string>> lines = carry_out_data_deletion(plan, "whole");

  EXPECT_EQ(plan.refusal, WholeRefusal::KnownFolder);
  EXPECT_EQ(plan.kind, DataDeletionKind::CrmFilesOnly);
  ASSERT_TRUE(lines.ok()) << lines.failure();
  EXPECT_TRUE(os::is_directory(documents));
  EXPECT_FALSE(testing::path_exists(db));
  // The folder above it never goes whole either.
  EXPECT_TRUE(whole_deletion_refusal(*parent_path(documents)).has_value());
}

}  // namespace
}  // namespace kavro
