// The pages of a prefaulted block are resident before they are first touched.
#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/memory.h"

namespace kavro {
namespace {

// How many of the block's whole pages the system says are in memory.
std::size_t resident_pages(const void* block, std::size_t bytes, std::size_t& pages) {
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const std::uintptr_t first = (reinterpret_cast<std::uintptr_t>(block) + page - 1) / page * page;
  const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(block) + bytes) / page * page;
  pages = (end - first) / page;
  std::vector<unsigned char> in_core(pages);
  if (::mincore(reinterpret_cast<void*>(first), end - first, in_core.data()) != 0) return 0;
  return static_cast<std::size_t>(
      std::count_if(in_core.begin(), in_core.end(), [](unsigned char c) { return (c & 1) != 0; }));
}

TEST(PrefaultedMemory, EveryPageIsInMemoryBeforeItIsTouched) {
  const std::size_t bytes = std::size_t{8} << 20;
  void* block = os::allocate_prefaulted(bytes);
  ASSERT_NE(block, nullptr);
  std::size_t pages = 0;
  EXPECT_EQ(resident_pages(block, bytes, pages), pages);
  EXPECT_GT(pages, 2000u);
  os::release_prefaulted(block);
}

}  // namespace
}  // namespace kavro
