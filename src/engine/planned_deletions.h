// The data deletions a job will make, planned by data_ownership.h: asked by
// the job when it starts and by the pages before the user confirms, so that
// what is shown is what is done. Reads the disk only; either thread.
#pragma once

#include <optional>
#include <vector>

#include "discovery/locations.h"
#include "engine/data_ownership.h"

namespace kavro {

// The full removal's data folders, each once, in the order they are deleted:
// the current data folder, the default data folder, then the folders named
// by the installed copies' paths files; only folders that hold CRM data.
std::vector<Path> removal_data_folders();

// The plans of the full removal, one per folder of removal_data_folders.
std::vector<DataDeletionPlan> plan_removal_deletions();

// The plan of a full installation into `data_dir`: none when the folder
// holds no CRM data (nothing is deleted then).
std::optional<DataDeletionPlan> plan_full_install_deletion(const Path& data_dir);

}  // namespace kavro
