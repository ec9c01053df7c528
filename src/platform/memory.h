// Large working buffers whose pages are brought in by one call when the
// buffer is made, instead of by one page fault each on first touch. Under
// Wine and in virtual machines with shadow page tables a fault costs
// microseconds, and a decoder's window is thousands of pages.
//
// Windows: committed memory, locked and unlocked once (VirtualLock), which
// brings the pages in; where the system refuses the lock (the working-set
// quota for locked pages), the memory is still given, only not brought in
// early. POSIX: an anonymous mapping populated at once (MAP_POPULATE).
//
// Stateless; any thread may call.
#pragma once

#include <cstddef>

namespace kavro::os {

// `bytes` of zero-filled, readable and writable memory, aligned to 64 bytes;
// null when the system has none to give (or `bytes` is absurd).
void* allocate_prefaulted(std::size_t bytes);

// Gives back a block from allocate_prefaulted. Null is ignored.
void release_prefaulted(void* block);

}  // namespace kavro::os
