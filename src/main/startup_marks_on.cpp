// Prints "startup <phase> <ms>" on the standard error stream for each mark,
// with <ms> the wall-clock time in milliseconds since the Unix epoch (the
// same clock under Wine and on the host, so a benchmark can measure from the
// moment it started the process).
#include <chrono>
#include <cstdio>

#include "main/startup_marks.h"

namespace kavro::startup {

void mark(const char* phase) {
  auto now = std::chrono::system_clock::now().time_since_epoch();
  double ms = std::chrono::duration<double, std::milli>(now).count();
  std::fprintf(stderr, "startup %s %.3f\n", phase, ms);
  std::fflush(stderr);
}

bool end_after_first_frame() { return true; }

}  // namespace kavro::startup
