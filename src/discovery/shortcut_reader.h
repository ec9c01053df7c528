// Where the desktop shortcut "Kavro CRM.lnk" points.
//
// Callable from the window thread and the worker thread at the same time
// (on Windows each thread initialises COM for itself on first use).
#pragma once

#include <optional>

#include "discovery/locations.h"

namespace kavro {

// The folder holding the shortcut's raw target (variables not expanded), or
// no result on any failure: no shortcut folder, no shortcut file, not a
// shortcut, a target without a parent. The folder itself is not tested.
std::optional<Path> shortcut_program_folder();

}  // namespace kavro
