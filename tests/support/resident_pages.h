// Asks the system which pages of a block are in memory now, without touching
// them. POSIX: mincore; Windows: the working set (QueryWorkingSetEx).
#pragma once

#include <cstddef>

namespace kavro::testing {

struct Residency {
  std::size_t pages = 0;     // whole pages inside the block
  std::size_t resident = 0;  // of them, in memory; 0 when the system cannot say
};

Residency resident_pages(const void* block, std::size_t bytes);

}  // namespace kavro::testing
