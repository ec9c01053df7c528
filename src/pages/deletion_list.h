// The list, shown before a destructive run, of the folders it will delete
// whole and of those from which only the CRM's files will be removed. The
// plans come from the same planning the job does when it starts
// (engine/planned_deletions.h). Window thread only.
#pragma once

#include <string>
#include <vector>

#include "engine/data_ownership.h"
#include "shell/app.h"

namespace kavro {

// The display texts of the folders, by what happens to them, in plan order.
struct DeletionListing {
  std::vector<std::string> whole;
  std::vector<std::string> files_only;
  bool operator==(const DeletionListing&) const = default;
};
DeletionListing list_deletions(const std::vector<DataDeletionPlan>& plans);

// The plans of the run the wizard would start now: the full removal's
// folders for FullRemoval; for a full installation (FullInstall chosen and
// CRM data found), the plan of the trimmed data folder text when it holds
// CRM data; nothing otherwise. Kept in app.deletion_preview and planned
// again only when the page, the choice or the data folder text change, or
// the preview was invalidated (see DeletionPreview).
const std::vector<DataDeletionPlan>& planned_deletions(InstallerApp& app);

// Draws the listing of planned_deletions: "Будут удалены целиком:" and "Будут
// удалены только файлы CRM из:", each followed on its line by its one folder,
// or by its folders as bullet lines below it; a heading without folders is
// left out, and nothing is drawn when there are none.
void deletion_list(InstallerApp& app);

}  // namespace kavro
