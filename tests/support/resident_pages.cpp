#include "support/resident_pages.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#ifdef _WIN32
#include <windows.h>
// After windows.h:
#include <psapi.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace kavro::testing {

Residency resident_pages(const void* block, std::size_t bytes) {
#ifdef _WIN32
  const std::uintptr_t page = 4096;
#else
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
#endif
  const auto start = reinterpret_cast<std::uintptr_t>(block);
  const std::uintptr_t first = (start + page - 1) / page * page;
  const std::uintptr_t end = (start + bytes) / page * page;
  Residency out;
  if (end <= first) return out;
  out.pages = (end - first) / page;
#ifdef _WIN32
  std::vector<PSAPI_WORKING_SET_EX_INFORMATION> info(out.pages);
  for (std::size_t i = 0; i < out.pages; ++i) {
    info[i].VirtualAddress = reinterpret_cast<void*>(first + i * page);
  }
  if (!QueryWorkingSetEx(GetCurrentProcess(), info.data(),
                         static_cast<DWORD>(info.size() * sizeof info[0]))) {
    return out;
  }
  out.resident = static_cast<std::size_t>(std::count_if(
      info.begin(), info.end(), [](const auto& i) { return i.VirtualAttributes.Valid != 0; }));
#else
  std::vector<unsigned char> in_core(out.pages);
  if (::mincore(reinterpret_cast<void*>(first), end - first, in_core.data()) != 0) return out;
  out.resident = static_cast<std::size_t>(
      std::count_if(in_core.begin(), in_core.end(), [](unsigned char c) { return (c & 1) != 0; }));
#endif
  return out;
}

}  // namespace kavro::testing
