// The platform seam's contract, checked the same way on every build.
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace kavro::os {
namespace {

using testing::os_error_code;
using testing::TempDir;

// Views the string's characters as bytes without copying, so the string must outlive the span;
// every caller passes a literal or a local that lives through the write.
std::span<const std::byte> bytes_of(std::string_view s) {
  return std::as_bytes(std::span(s.data(), s.size()));
}

// Picks expectations by the path syntax reported at run time, so one test body serves every build.
bool windows() { return native_syntax() == PathSyntax::Windows; }

// Sorts the names so the comparison does not depend on the order the system lists entries in, and
// checks along the way that each entry was marked readable.
std::vector<std::string> names_of(const std::vector<DirEntry>& entries) {
  std::vector<std::string> names;
  for (const DirEntry& e : entries) {
    EXPECT_TRUE(e.readable);
    names.push_back(e.name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(PlatformSyntax, SeparatorAndRootFollowTheSyntax) {
  if (windows()) {
    EXPECT_EQ(separator(), '\\');
    EXPECT_EQ(system_root(), "C:\\");
  } else {
    EXPECT_EQ(separator(), '/');
    EXPECT_EQ(system_root(), "/");
  }
}

// Set, emptied, then removed: an empty value must come back as "" and stay distinct from an absent
// variable, which gives nullopt.
TEST(PlatformEnv, PresentEmptyAndAbsentVariables) {
  const std::string name = "KAVRO_PLATFORM_TEST_VAR";
  testing::set_env(name, "значение с пробелом");
  EXPECT_EQ(env_var(name), "значение с пробелом");
  testing::set_env(name, "");
  EXPECT_EQ(env_var(name), "");
  testing::set_env(name, std::nullopt);
  EXPECT_EQ(env_var(name), std::nullopt);
}

TEST(PlatformFiles, WriteReadRoundTripWithCyrillicName) {
  TempDir dir;
  const std::string file = dir / "Документ данных.bin";
  // Holds an embedded NUL, CR LF and a 0xff byte, so the round trip must treat the content as raw
  // bytes rather than text.
  static const char kContent[] = "строка\0\r\n\xff end";
  // The explicit length keeps the embedded NUL and drops only the terminating one; building from
  // the bare pointer would stop at the first NUL.
  const std::string content(kContent, sizeof kContent - 1);
  // Writing a longer content first means the next write must truncate; a leftover tail would make
  // the read-back differ.
  ASSERT_TRUE(write_file(file, bytes_of("a longer first content to be truncated")).ok());
  Status written = write_file(file, bytes_of(content));
  ASSERT_TRUE(written.ok()) << written.failure();
  auto read = read_file(file);
  ASSERT_TRUE(read.ok()) << read.failure();
  EXPECT_EQ(read.value(), content);

  // An empty span must still produce a zero-length file rather than fail or leave the old content.
  ASSERT_TRUE(write_file(file, {}).ok());
  EXPECT_EQ(read_file(file).value(), "");
}

TEST(PlatformFiles, ExistenceQuestions) {
  TempDir dir;
  testing::write_text(dir / "file.txt", "x");
  testing::make_dirs(dir / "Папка");
  struct Case {
    std::string path;
    bool exists, is_dir;
  } cases[] = {
      {dir / "file.txt", true, false},
      {dir / "Папка", true, true},
      {dir.path(), true, true},
      {dir / "missing", false, false},
      {dir / "missing/below", false, false},
      {"", false, false},
  };
  // Every case asks all three questions; for these plain entries exists and entry_exists must
  // agree, including false for the empty path and for a path below a missing folder.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(exists(c.path), c.exists);
    EXPECT_EQ(entry_exists(c.path), c.exists);
    EXPECT_EQ(is_directory(c.path), c.is_dir);
  }
}

TEST(PlatformFiles, FinalPathOfOneFolderWrittenTwoWays) {
  TempDir dir;
  testing::make_dirs(dir / "Inner/Sub");
  const std::string plain = dir / "Inner";
  // Another spelling of the same folder: "/" separators, a "." and a ".."
  // component, a trailing separator, and on Windows other letter case.
  std::string other = dir.path() + "/./Inner/Sub/../";
  // Windows folder names ignore case, so only there can a different case still name the same
  // folder.
  if (windows()) other = dir.path() + "/./INNER/Sub/../";

  auto a = final_path(plain);
  auto b = final_path(other);
  ASSERT_TRUE(a.has_value());
  ASSERT_TRUE(b.has_value());
  EXPECT_EQ(*a, *b);
  EXPECT_TRUE(a->ends_with("Inner"));
  if (windows()) {
    // On Windows the resolved path comes back in the "\\?\" long-path form.
    EXPECT_TRUE(a->starts_with("\\\\?\\")) << *a;
  } else {
    EXPECT_TRUE(a->starts_with("/")) << *a;
  }
  // A missing folder gives nullopt rather than a guessed path.
  EXPECT_EQ(final_path(dir / "missing"), std::nullopt);
}

TEST(PlatformFiles, ListDirectoryGivesEveryEntryOnce) {
  TempDir dir;
  testing::write_text(dir / "b.txt", "");
  testing::write_text(dir / "Файл.txt", "");
  testing::make_dirs(dir / "a-folder/nested");
  auto listed = list_directory(dir.path());
  ASSERT_TRUE(listed.ok()) << listed.failure();
  // Only direct children are listed: "nested" inside a-folder must not appear, nor "." or "..".
  EXPECT_EQ(names_of(listed.value()), (std::vector<std::string>{"a-folder", "b.txt", "Файл.txt"}));

  TempDir empty;
  auto none = list_directory(empty.path());
  ASSERT_TRUE(none.ok());
  EXPECT_TRUE(none.value().empty());

  auto missing = list_directory(dir / "missing");
  ASSERT_FALSE(missing.ok());
  // A positive code shows the failure text carries the system's error number.
  EXPECT_GT(os_error_code(missing.failure()), 0) << missing.failure();
}

TEST(PlatformFiles, CreateDirectoriesNestedAndExisting) {
  TempDir dir;
  const std::string deep = dir / "one/два/three";
  Status made = create_directories(deep);
  ASSERT_TRUE(made.ok()) << made.failure();
  EXPECT_TRUE(is_directory(deep));
  // Repeating the call on an existing folder, with a trailing separator, or on the temporary root
  // itself must all succeed.
  EXPECT_TRUE(create_directories(deep).ok());
  EXPECT_TRUE(create_directories(deep + separator()).ok());
  EXPECT_TRUE(create_directories(dir.path()).ok());

  testing::write_text(dir / "plain-file", "x");
  // An existing file of that name is a failure, not a folder already there.
  Status on_file = create_directories(dir / "plain-file");
  EXPECT_FALSE(on_file.ok());
  EXPECT_GT(os_error_code(on_file.failure()), 0) << on_file.failure();
  Status below_file = create_directories(dir / "plain-file/sub");
  EXPECT_FALSE(below_file.ok());
  EXPECT_GT(os_error_code(below_file.failure()), 0) << below_file.failure();
}

TEST(PlatformFiles, DeleteFileAndEmptyDirectory) {
  TempDir dir;
  testing::write_text(dir / "full/keep.txt", "x");
  testing::make_dirs(dir / "empty");

  Status not_empty = delete_empty_directory(dir / "full");
  EXPECT_FALSE(not_empty.ok());
  EXPECT_GT(os_error_code(not_empty.failure()), 0) << not_empty.failure();
  // The refused deletion must leave the folder's content in place.
  EXPECT_TRUE(exists(dir / "full/keep.txt"));

  EXPECT_TRUE(delete_empty_directory(dir / "empty").ok());
  EXPECT_FALSE(entry_exists(dir / "empty"));

  EXPECT_TRUE(delete_file(dir / "full/keep.txt").ok());
  EXPECT_FALSE(entry_exists(dir / "full/keep.txt"));
  Status again = delete_file(dir / "full/keep.txt");
  // Deleting twice reports 2, the missing-file code on both POSIX (ENOENT) and Windows
  // (ERROR_FILE_NOT_FOUND).
  EXPECT_EQ(os_error_code(again.failure()), 2) << again.failure();
}

TEST(PlatformFiles, DeleteTreeRemovesNestedContent) {
  TempDir dir;
  const std::string root = dir / "data";
  testing::write_text(dir / "data/crm.db", "db");
  testing::write_text(dir / "data/Вложения/2024/файл.pdf", "pdf");
  testing::make_dirs(dir / "data/empty/deeper");
  testing::write_text(dir / "sibling.txt", "stays");

  Status deleted = delete_tree(root);
  ASSERT_TRUE(deleted.ok()) << deleted.failure();
  EXPECT_FALSE(entry_exists(root));
  // The deletion stays inside the root: a file beside it keeps its content.
  EXPECT_EQ(testing::read_text(dir / "sibling.txt"), "stays");

  // Deleting a tree that no longer exists is reported as an error, not a silent success.
  Status missing = delete_tree(root);
  EXPECT_FALSE(missing.ok());
  EXPECT_GT(os_error_code(missing.failure()), 0) << missing.failure();
}

TEST(PlatformErrors, TextsCarryTheSystemMessageAndCode) {
  TempDir dir;
  auto read = read_file(dir / "missing.txt");
  ASSERT_FALSE(read.ok());
  EXPECT_EQ(os_error_code(read.failure()), 2) << read.failure();

  // A missing folder on the way: "path not found" (3) on Windows.
  Status write = write_file(dir / "missing/file.txt", bytes_of("x"));
  ASSERT_FALSE(write.ok());
  // Elsewhere a missing folder on the way gives ENOENT, 2.
  EXPECT_EQ(os_error_code(write.failure()), windows() ? 3 : 2) << write.failure();
}

TEST(PlatformProcesses, StartingAMissingProgramFails) {
  TempDir dir;
  // A program that does not exist fails to start with the missing-file code.
  Status started = start_detached(dir / "dalvo-crm.exe", dir.path());
  ASSERT_FALSE(started.ok());
  EXPECT_EQ(os_error_code(started.failure()), 2) << started.failure();
}

TEST(PlatformProcesses, ProcessListIsReadable) {
  auto names = running_executable_names();
  ASSERT_TRUE(names.has_value());
  EXPECT_FALSE(names->empty());
  for (const std::string& name : *names) {
    EXPECT_FALSE(name.empty());
    // Names are bare file names without a folder part; on Windows both separators are ruled out.
    EXPECT_EQ(name.find_first_of(windows() ? "\\/" : "/"), std::string::npos) << name;
  }
}

}  // namespace
}  // namespace kavro::os
