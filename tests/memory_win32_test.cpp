// The pages of a prefaulted block are in the working set before they are
// first touched (Wine grants the lock that brings them in).
#include <windows.h>
// After windows.h:
#include <psapi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/memory.h"

namespace kavro {
namespace {

// How many of the block's whole pages are in the process's working set.
std::size_t resident_pages(const void* block, std::size_t bytes, std::size_t& pages) {
  constexpr std::uintptr_t kPage = 4096;
  const std::uintptr_t first =
      (reinterpret_cast<std::uintptr_t>(block) + kPage - 1) / kPage * kPage;
  const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(block) + bytes) / kPage * kPage;
  pages = (end - first) / kPage;
  std::vector<PSAPI_WORKING_SET_EX_INFORMATION> info(pages);
  for (std::size_t i = 0; i < pages; ++i) {
    info[i].VirtualAddress = reinterpret_cast<void*>(first + i * kPage);
  }
  if (!QueryWorkingSetEx(GetCurrentProcess(), info.data(),
                         static_cast<DWORD>(info.size() * sizeof info[0]))) {
    return 0;
  }
  return static_cast<std::size_t>(std::count_if(
      info.begin(), info.end(), [](const auto& i) { return i.VirtualAttributes.Valid != 0; }));
}

TEST(PrefaultedMemory, EveryPageIsInTheWorkingSetBeforeItIsTouched) {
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
