#include <windows.h>

#include <cstdint>

#include "platform/memory.h"

namespace kavro::os {
namespace {

// The block's size is kept in front of it, so the alignment stays 64.
constexpr std::size_t kHeader = 64;

}  // namespace

void* allocate_prefaulted(std::size_t bytes) {
  if (bytes > SIZE_MAX / 2) return nullptr;
  const std::size_t total = bytes + kHeader;
  void* base = VirtualAlloc(nullptr, total, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  if (base == nullptr) return nullptr;
  // Locking brings every page in; the lock itself is not wanted.
  if (VirtualLock(base, total)) VirtualUnlock(base, total);
  *static_cast<std::size_t*>(base) = total;
  return static_cast<char*>(base) + kHeader;
}

void release_prefaulted(void* block) {
  if (block == nullptr) return;
  VirtualFree(static_cast<char*>(block) - kHeader, 0, MEM_RELEASE);
}

}  // namespace kavro::os
