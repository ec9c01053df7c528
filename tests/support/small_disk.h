// A folder on a tiny file system of its own, for tests of a full disk.
//
// POSIX: a 1 MiB tmpfs mounted on a fresh folder for the fixture's life
// (needs the right to mount: root). Windows (the suite runs under Wine): the
// empty folder named by KAVRO_SMALL_DISK, a 1 MiB tmpfs that the test runner
// mounted (tests/interop/small_disk_wine.sh). Without either, path() is empty
// and why_not() says why, for GTEST_SKIP.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "support/test_support.h"

namespace kavro::testing {

inline constexpr std::size_t kSmallDiskBytes = 1024 * 1024;

class SmallDisk {
 public:
  SmallDisk();
  ~SmallDisk();
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  // The empty folder at the file system's root, or none.
  const std::optional<std::string>& path() const { return path_; }
  const std::string& why_not() const { return why_not_; }
  // Fills the disk with files "filler-N" until less than a page is free.
  // Returns how many were written. Precondition: path() is set.
  int fill() const;

 private:
  TempDir mount_point_;
  std::optional<std::string> path_;
  std::string why_not_;
  bool mounted_ = false;
};

}  // namespace kavro::testing
