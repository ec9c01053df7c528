/*
 * Builds the data deletion plans of the two jobs that delete data. Full removal gathers every data
 * folder attributed to the CRM and plans each one. A full installation plans only its chosen data
 * folder, and only when that folder holds CRM data.
 */
#include "engine/planned_deletions.h"

#include <optional>
#include <utility>

#include "discovery/paths_file.h"
#include "discovery/survey.h"
#include "engine/copies.h"

namespace kavro {

std::vector<Path> removal_data_folders() {
  std::vector<Path> folders;
  add_data_folder(folders, find_data_folder());
  // The default folder is added only when it can be determined; a failure skips it.
  if (Result<Path> fallback = default_data_folder(); fallback.ok()) {
    add_data_folder(folders, std::move(fallback).value());
  }
  for (const Path& copy : find_installed_copies()) {
    // A copy whose paths file cannot be read adds no folder.
    if (std::optional<Path> named = read_paths_file(copy)) {
      add_data_folder(folders, std::move(*named));
    }
  }
  return folders;
}

std::vector<DataDeletionPlan> plan_removal_deletions() {
  std::vector<DataDeletionPlan> plans;
  for (const Path& folder : removal_data_folders()) plans.push_back(plan_data_deletion(folder));
  return plans;
}

std::optional<DataDeletionPlan> plan_full_install_deletion(const Path& data_dir) {
  if (!has_crm_data(data_dir)) return std::nullopt;
  return plan_data_deletion(data_dir);
}

}  // namespace kavro
