/*
 * Round-trip tests for the one-line paths file kept in a program folder: write_paths_file stores a
 * data folder path followed by one line feed, and read_paths_file returns the trimmed path or
 * nothing. Each test works in its own TempDir and reads kavro-crm.paths directly with the test
 * helpers, so the bytes on disk and the parsed result are both pinned.
 */
#include "discovery/paths_file.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/platform.h"
#include "support/test_support.h"

namespace kavro {
namespace {

using testing::make_dirs;
using testing::read_text;
using testing::TempDir;
using testing::write_text;

TEST(PathsFile, WritesDisplayFormAndOneLineFeedAndReadsItBack) {
  TempDir dir;
  // A one-character string, so paths built with it match what the writer produces on either
  // platform.
  const std::string sep(1, os::separator());
  struct Case {
    const char* what;
    std::string data_dir;
    std::string bytes;  // expected file content
    std::string read_back;
  };
  const std::string absolute = dir / "Данные CRM";
  const Case cases[] = {
      {"absolute", absolute, absolute + "\n", absolute},
      {"trailing separator kept", absolute + sep, absolute + sep + "\n", absolute + sep},
      {"relative, case kept", "Data" + sep + "CRM", "Data" + sep + "CRM\n", "Data" + sep + "CRM"},
      {"bytes that are not UTF-8 shown as U+FFFD", "data\xff", "data\xEF\xBF\xBD\n",
       "data\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // All cases write into the same folder, so each one also overwrites the previous case's file.
    const Status written = write_paths_file(dir.path(), c.data_dir);
    ASSERT_TRUE(written.ok()) << written.failure();
    EXPECT_EQ(read_text(dir / "kavro-crm.paths"), c.bytes);
    // Reading gives the written text without its line feed; the non-UTF-8 row shows the
    // replacement is made on write.
    EXPECT_EQ(read_paths_file(dir.path()), c.read_back);
  }
}

TEST(PathsFile, WriteReplacesLongerContent) {
  TempDir dir;
  // 500 bytes of filler, longer than the new content, so a write that overwrote only in place
  // would leave trailing bytes.
  write_text(dir / "kavro-crm.paths", std::string(500, 'x'));
  ASSERT_TRUE(write_paths_file(dir.path(), "D").ok());
  EXPECT_EQ(read_text(dir / "kavro-crm.paths"), "D\n");
}

TEST(PathsFile, WriteFailureCarriesSystemText) {
  TempDir dir;
  // The target folder does not exist, so the write must fail with the fixed prefix, some system
  // text, and a trailing "(os error N)".
  const Status missing_folder = write_paths_file(dir / "missing", "D");
  ASSERT_FALSE(missing_folder.ok());
  const std::string& text = missing_folder.failure();
  const std::string prefix = "запись конфигурации путей: ";
  EXPECT_EQ(text.rfind(prefix, 0), 0u) << text;
  EXPECT_GT(text.size(), prefix.size() + 1) << text;
  EXPECT_NE(text.find(" (os error "), std::string::npos) << text;
  EXPECT_EQ(text.back(), ')') << text;
  // A failed write must not create the missing folder.
  EXPECT_FALSE(testing::path_exists(dir / "missing"));
}

TEST(PathsFile, ReadTrimsWhiteSpaceAndKeepsEverythingElse) {
  struct Case {
    const char* what;
    std::string content;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"line feed", "C:\\Data\n", "C:\\Data"},
      {"carriage return and line feed", "C:\\Data\r\n", "C:\\Data"},
      {"blank lines and spaces around", "\n\r\n  \tC:\\Data  \n\n", "C:\\Data"},
      {"Unicode spaces around", "\u00A0\u3000C:\\Data\u2029\u0085", "C:\\Data"},
      {"inner spaces kept", "  C:\\My Data \n", "C:\\My Data"},
      {"byte-order mark is not white space",
       "\xEF\xBB\xBF"
       "C:\\Data\n",
       "\uFEFF"
       "C:\\Data"},
      {"two lines are one path", "A\nB\n", "A\nB"},
      {"no line feed", "C:\\Data", "C:\\Data"},
      {"legacy 8-bit text", "C:\\\xC4\xE0\xED\xED\xFB\xE5\n", std::nullopt},
      {"empty", "", std::nullopt},
      {"white space only", " \t\r\n\u00A0\n", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh folder for each case keeps one row's file from affecting the next.
    TempDir dir;
    write_text(dir / "kavro-crm.paths", c.content);
    EXPECT_EQ(read_paths_file(dir.path()), c.expected);
  }
}

TEST(PathsFile, NothingToReadGivesNoResult) {
  TempDir dir;
  EXPECT_EQ(read_paths_file(dir.path()), std::nullopt);  // no file
  EXPECT_EQ(read_paths_file(dir / "missing"), std::nullopt);
  // A folder under the file's name exists but cannot be read as a file, and this still gives
  // nothing rather than an error.
  make_dirs(dir / "folder/kavro-crm.paths");  // exists, cannot be read
  EXPECT_EQ(read_paths_file(dir / "folder"), std::nullopt);
}

TEST(PathsFile, AFileBeyondTheLimitCountsAsNotValid) {
  TempDir dir;
  const std::string folder = "C:\\Data";
  // The path, then white space up to the limit: still read, and trimmed.
  std::string at_limit = folder + std::string(kMaxPathsFileBytes - folder.size(), ' ');
  // Exactly kMaxPathsFileBytes bytes is still accepted, so the limit is inclusive and trimming
  // comes after the size check.
  write_text(dir / "kavro-crm.paths", at_limit);
  EXPECT_EQ(read_paths_file(dir.path()), folder);
  // One byte over the limit makes the same path count as not valid.
  write_text(dir / "kavro-crm.paths", at_limit + " ");
  EXPECT_EQ(read_paths_file(dir.path()), std::nullopt);
}

TEST(PathsFile, ProgramFolderWithTrailingSeparator) {
  TempDir dir;
  write_text(dir / "kavro-crm.paths", "D\n");
  // A trailing separator on the program folder must reach the same file, both for reading and for
  // writing.
  EXPECT_EQ(read_paths_file(dir.path() + os::separator()), "D");
  ASSERT_TRUE(write_paths_file(dir.path() + os::separator(), "E").ok());
  EXPECT_EQ(read_text(dir / "kavro-crm.paths"), "E\n");
}

}  // namespace
}  // namespace kavro
