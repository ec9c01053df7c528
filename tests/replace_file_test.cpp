// Crash-safe file replacement and bounded reading at the platform seam,
// checked the same way on every build: the old file survives every failed
// write byte for byte, and no temporary file is left behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "support/small_disk.h"
#include "support/test_support.h"

namespace kavro::os {
namespace {

using testing::os_error_code;
using testing::TempDir;

bool windows() { return native_syntax() == PathSyntax::Windows; }

std::span<const std::byte> bytes_of(std::string_view s) {
  return std::as_bytes(std::span(s.data(), s.size()));
}

// The names in a folder, sorted.
std::vector<std::string> listing(const Path& dir) {
  auto entries = list_directory(dir);
  EXPECT_TRUE(entries.ok()) << entries.failure();
  std::vector<std::string> names;
  if (entries.ok()) {
    for (const DirEntry& e : *entries) names.push_back(e.name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Content that differs from byte to byte, so a shifted or cut copy shows.
std::string pattern(size_t size, char seed) {
  std::string s(size, '\0');
  for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>(seed + i * 7 + i / 251);
  return s;
}

// A producer handing `content` to the sink in pieces of `piece` bytes.
ContentProducer in_pieces(const std::string& content, size_t piece) {
  return [&content, piece](const ChunkSink& sink) {
    for (size_t at = 0; at < content.size(); at += piece) {
      const size_t n = std::min(piece, content.size() - at);
      if (Status st = sink(bytes_of(std::string_view(content).substr(at, n))); !st.ok()) return st;
    }
    return Status::success();
  };
}

TEST(ReplaceFile, NewContentReplacesTheOldAndNothingElseStays) {
  TempDir dir;
  const Path file = dir / "dalvo-crm.exe";
  const std::string old_content = pattern(100000, 'a');
  const std::string new_content = pattern(70001, 'q');
  ASSERT_TRUE(write_file(file, bytes_of(old_content), FileKind::Program).ok());
  Status st = replace_file(file, FileKind::Program, in_pieces(new_content, 4096));
  ASSERT_TRUE(st.ok()) << st.failure();
  EXPECT_EQ(testing::read_text(file), new_content);
  EXPECT_EQ(listing(dir.path()), std::vector<std::string>{"dalvo-crm.exe"});

  // A new file is made the same way.
  st = replace_file(dir / "new.txt", FileKind::Data, in_pieces("one", 1));
  ASSERT_TRUE(st.ok()) << st.failure();
  EXPECT_EQ(testing::read_text(dir / "new.txt"), "one");
  EXPECT_EQ(listing(dir.path()), (std::vector<std::string>{"dalvo-crm.exe", "new.txt"}));
}

TEST(ReplaceFile, AProducerThatFailsMidwayLeavesTheOldFileAlone) {
  TempDir dir;
  const Path file = dir / "kavro-crm.paths";
  const std::string old_content = "C:\\Данные\\ru.dalvo-crm.app\n";
  ASSERT_TRUE(write_file(file, bytes_of(old_content)).ok());
  Status st = replace_file(file, FileKind::Data, [](const ChunkSink& sink) {
    const std::string first = pattern(300000, 'x');
    if (Status written = sink(bytes_of(first)); !written.ok()) return written;
    return Status::fail("распаковка: данные повреждены");
  });
  ASSERT_FALSE(st.ok());
  EXPECT_EQ(st.failure(), "распаковка: данные повреждены");
  EXPECT_EQ(testing::read_text(file), old_content);
  EXPECT_EQ(listing(dir.path()), std::vector<std::string>{"kavro-crm.paths"});
}

TEST(ReplaceFile, AFolderInTheWayFailsWithoutLeftovers) {
  TempDir dir;
  testing::make_dirs(dir / "target");
  testing::write_text(dir / "target/inside.txt", "stays");
  Status st = write_file(dir / "target", bytes_of("x"));
  ASSERT_FALSE(st.ok());
  EXPECT_GT(os_error_code(st.failure()), 0) << st.failure();
  EXPECT_EQ(testing::read_text(dir / "target/inside.txt"), "stays");
  EXPECT_EQ(listing(dir.path()), std::vector<std::string>{"target"});
}

TEST(ReplaceFile, AFullDiskLeavesTheOldFileByteForByteAndFreesItsSpace) {
  testing::SmallDisk disk;
  if (!disk.path()) GTEST_SKIP() << disk.why_not();
  const Path dir = *disk.path();
  const Path file = dir + separator() + "dalvo-crm.exe";
  const std::string old_content = pattern(200000, 'o');
  ASSERT_TRUE(write_file(file, bytes_of(old_content), FileKind::Program).ok());

  // Twice the disk: the write runs out of space ("disk full", 112 on
  // Windows; ENOSPC, 28, on POSIX).
  const int disk_full = windows() ? 112 : 28;
  const std::string too_big = pattern(2 * testing::kSmallDiskBytes, 'n');
  Status st = replace_file(file, FileKind::Program, in_pieces(too_big, 64 * 1024));
  ASSERT_FALSE(st.ok());
  EXPECT_EQ(os_error_code(st.failure()), disk_full) << st.failure();
  EXPECT_EQ(testing::read_text(file), old_content);
  EXPECT_EQ(listing(dir), std::vector<std::string>{"dalvo-crm.exe"});

  // A producer that goes on after the sink refused a piece still fails, and
  // nothing of the refused pieces lands anywhere.
  st = replace_file(file, FileKind::Program, [&too_big](const ChunkSink& sink) {
    for (size_t at = 0; at < too_big.size(); at += 64 * 1024) {
      (void)sink(bytes_of(std::string_view(too_big).substr(at, 64 * 1024)));
    }
    return Status::success();
  });
  ASSERT_FALSE(st.ok());
  EXPECT_EQ(os_error_code(st.failure()), disk_full) << st.failure();
  EXPECT_EQ(testing::read_text(file), old_content);
  EXPECT_EQ(listing(dir), std::vector<std::string>{"dalvo-crm.exe"});

  // The temporary file's space came back: a content that fits is written.
  const std::string fits = pattern(300000, 'f');
  st = write_file(file, bytes_of(fits), FileKind::Program);
  ASSERT_TRUE(st.ok()) << st.failure();
  EXPECT_EQ(testing::read_text(file), fits);
  EXPECT_EQ(listing(dir), std::vector<std::string>{"dalvo-crm.exe"});
}

TEST(ReadFile, AFileBeyondTheLimitIsRefusedWithoutReadingIt) {
  TempDir dir;
  const Path file = dir / "kavro-crm.paths";
  const std::string content = pattern(200000, 'r');
  ASSERT_TRUE(write_file(file, bytes_of(content)).ok());
  const int too_large = windows() ? 223 : 27;  // ERROR_FILE_TOO_LARGE, EFBIG
  struct Case {
    size_t limit;
    bool fits;
  };
  for (const Case& c :
       {Case{content.size(), true}, Case{content.size() + 1, true}, Case{SIZE_MAX, true},
        Case{content.size() - 1, false}, Case{65536, false}, Case{0, false}}) {
    SCOPED_TRACE(c.limit);
    auto read = read_file(file, c.limit);
    if (c.fits) {
      ASSERT_TRUE(read.ok()) << read.failure();
      EXPECT_EQ(read.value(), content);
    } else {
      ASSERT_FALSE(read.ok());
      EXPECT_EQ(os_error_code(read.failure()), too_large) << read.failure();
    }
  }
  ASSERT_TRUE(write_file(file, {}).ok());
  EXPECT_EQ(read_file(file, 0).value(), "");
}

}  // namespace
}  // namespace kavro::os
