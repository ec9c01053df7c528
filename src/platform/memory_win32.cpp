#include <windows.h>

#include <cstdint>

#include "platform/memory.h"

namespace kavro::os {

// VirtualAlloc gives whole pages, so the block is aligned well beyond 64
// bytes, and VirtualFree needs only its address.
void* allocate_prefaulted(std::size_t bytes) {
  if (bytes > SIZE_MAX / 2) return nullptr;
  void* block = VirtualAlloc(nullptr, bytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  if (block == nullptr) return nullptr;
  // Locking brings every page in; the lock itself is not wanted.
  if (VirtualLock(block, bytes)) VirtualUnlock(block, bytes);
  return block;
}

void release_prefaulted(void* block) {
  if (block != nullptr) VirtualFree(block, 0, MEM_RELEASE);
}

}  // namespace kavro::os
