// Working buffers brought in whole when they are made: zero-filled, aligned,
// and every page in memory before the program first touches it (asked of the
// system: mincore on POSIX, the working set on Windows, where Wine grants the
// lock that brings the pages in).
#include "platform/memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "support/resident_pages.h"

namespace kavro {
namespace {

TEST(PrefaultedMemory, ZeroFilledWritableAndAlignedWhateverTheSize) {
  for (std::size_t bytes : {std::size_t{1}, std::size_t{4096}, (std::size_t{3} << 20) + 123}) {
    SCOPED_TRACE(bytes);
    auto* block = static_cast<unsigned char*>(os::allocate_prefaulted(bytes));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 64, 0u);
    EXPECT_TRUE(std::all_of(block, block + bytes, [](unsigned char c) { return c == 0; }));
    std::memset(block, 0xA5, bytes);
    EXPECT_EQ(block[0], 0xA5);
    EXPECT_EQ(block[bytes - 1], 0xA5);
    os::release_prefaulted(block);
  }
}

TEST(PrefaultedMemory, AnAbsurdSizeGivesNothingAndNullIsIgnored) {
  EXPECT_EQ(os::allocate_prefaulted(SIZE_MAX - 16), nullptr);
  EXPECT_EQ(os::allocate_prefaulted(SIZE_MAX / 2 + 1), nullptr);
  os::release_prefaulted(nullptr);
}

TEST(PrefaultedMemory, EveryPageIsInMemoryBeforeItIsTouched) {
  const std::size_t bytes = std::size_t{8} << 20;
  void* block = os::allocate_prefaulted(bytes);
  ASSERT_NE(block, nullptr);
  const testing::Residency seen = testing::resident_pages(block, bytes);
  EXPECT_GT(seen.pages, 2000u);
  EXPECT_EQ(seen.resident, seen.pages);
  os::release_prefaulted(block);
}

}  // namespace
}  // namespace kavro
