/*
 * Marks that do nothing, and no early end after the first frame.
 */
#include "main/startup_marks.h"

namespace kavro::startup {

void mark(const char*) {}
bool end_after_first_frame() { return false; }

}  // namespace kavro::startup
