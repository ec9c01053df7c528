/*
 * Turns the wizard state into deletion plans, caches them in app.deletion_preview, and splits them
 * into whole-folder and CRM-files-only display lists for drawing. planned_deletions is called on
 * every frame. It compares the cached inputs (step, choice, data-found flag and raw folder text)
 * and replans only when one of them changes or the preview was invalidated. The engine planner
 * therefore runs once per edit, not once per frame.
 */
#include "pages/deletion_list.h"

#include "engine/planned_deletions.h"
#include "pages/page_logic.h"
#include "platform/text.h"
#include "shell/style.h"

namespace kavro {
namespace {

std::vector<DataDeletionPlan> plan_now(const InstallerApp& app) {
  if (app.mode_choice == ModeChoice::FullRemoval) return plan_removal_deletions();
  // Update, and a full install with no CRM data found, delete nothing, so the list is empty.
  if (app.mode_choice != ModeChoice::FullInstall || !app.survey.crm_data_found) return {};
  const Path data_dir = text::trim_white_space(app.survey.data_folder_text);
  if (data_dir.empty()) return {};
  std::optional<DataDeletionPlan> plan = plan_full_install_deletion(data_dir);
  // When the planner returns no plan for the folder, nothing is listed.
  if (!plan) return {};
  return {std::move(*plan)};
}

// One folder goes on the heading's own line, so that the page stays short;
// several are listed below it.
void folder_group(std::string_view heading, const std::vector<std::string>& folders) {
  if (folders.empty()) return;
  style::space(4);
  if (folders.size() == 1) {
    style::label(std::string(heading) + " " + folders.front());
    return;
  }
  style::label(heading);
  for (const std::string& folder : folders) {
    style::label(bullet_line(folder), 12.0f, 0, style::Face::Mono);
  }
}

}  // namespace

DeletionListing list_deletions(const std::vector<DataDeletionPlan>& plans) {
  DeletionListing out;
  for (const DataDeletionPlan& plan : plans) {
    // A plan of any other kind goes into neither list.
    if (plan.kind == DataDeletionKind::Whole) out.whole.push_back(plan_target_text(plan));
    if (plan.kind == DataDeletionKind::CrmFilesOnly)
      out.files_only.push_back(plan_target_text(plan));
  }
  return out;
}

const std::vector<DataDeletionPlan>& planned_deletions(InstallerApp& app) {
  DeletionPreview& p = app.deletion_preview;
  if (!p.valid || p.step != app.step || p.mode_choice != app.mode_choice ||
      p.crm_data_found != app.survey.crm_data_found ||
      p.data_folder_text != app.survey.data_folder_text) {
    p.plans = plan_now(app);
    p.step = app.step;
    p.mode_choice = app.mode_choice;
    p.crm_data_found = app.survey.crm_data_found;
    p.data_folder_text = app.survey.data_folder_text;
    p.valid = true;
  }
  return p.plans;
}

void deletion_list(InstallerApp& app) {
  const DeletionListing listing = list_deletions(planned_deletions(app));
  if (listing.whole.empty() && listing.files_only.empty()) return;
  folder_group("Будут удалены целиком:", listing.whole);
  folder_group("Будут удалены только файлы CRM из:", listing.files_only);
}

}  // namespace kavro
