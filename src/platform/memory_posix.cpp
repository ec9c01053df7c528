#include <sys/mman.h>

#include <cstdint>

#include "platform/memory.h"

namespace kavro::os {
namespace {

// The mapping's size is kept in front of the block, so the alignment stays 64.
constexpr std::size_t kHeader = 64;

}  // namespace

void* allocate_prefaulted(std::size_t bytes) {
  if (bytes > SIZE_MAX / 2) return nullptr;
  const std::size_t total = bytes + kHeader;
  void* base = ::mmap(nullptr, total, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
  if (base == MAP_FAILED) return nullptr;
  *static_cast<std::size_t*>(base) = total;
  return static_cast<char*>(base) + kHeader;
}

void release_prefaulted(void* block) {
  if (block == nullptr) return;
  void* base = static_cast<char*>(block) - kHeader;
  ::munmap(base, *static_cast<std::size_t*>(base));
}

}  // namespace kavro::os
