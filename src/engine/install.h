// The install procedure behind FirstInstall, Update and FullInstall.
// Worker thread only.
#pragma once

#include <string>
#include <vector>

#include "engine/job.h"

namespace kavro {

// Checks for conflicts, optionally removes the other copies, deletes the
// data for FullInstall, writes the program's files and the paths file, and
// creates the shortcut. Stops at the first failure; nothing is rolled back.
JobOutcome run_install(InstallMode mode, const InstallPaths& paths, bool remove_extra_copies,
                       const Sender& events);

// The display texts of the folders, in order, joined with ", ".
std::string format_copy_list(const std::vector<Path>& folders);

}  // namespace kavro
