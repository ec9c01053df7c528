// Working buffers brought in whole when they are made: their contract on
// every build. Whether the pages are really resident is asked of the system
// in memory_posix_test.cpp and memory_win32_test.cpp.
#include "platform/memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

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

}  // namespace
}  // namespace kavro
