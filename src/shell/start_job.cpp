/*
 * Turns the wizard's choice and survey into a running worker job. decide_install_mode picks the
 * mode, and start_job applies the folder fields, resets the Work page state, opens a channel and
 * spawns the worker. Every error goes through show_failure to the Failed page. retry_job surveys
 * the machine again before calling start_job.
 */
#include "shell/start_job.h"

#include "discovery/survey.h"
#include "failure/classify.h"

namespace kavro {

InstallMode decide_install_mode(ModeChoice choice, bool crm_data_found) {
  if (choice == ModeChoice::FullRemoval) return InstallMode::FullRemoval;
  if (!crm_data_found) return InstallMode::FirstInstall;
  // With data found, Update stays Update and FullInstall stays FullInstall; without data, both
  // become FirstInstall.
  return choice == ModeChoice::Update ? InstallMode::Update : InstallMode::FullInstall;
}

void show_failure(InstallerApp& app, const std::string& detail) {
  FailureAdvice advice = classify_failure(detail);
  app.failure_title = std::move(advice.title);
  app.failure_advice = std::move(advice.advice);
  app.failure_detail = detail;
  app.step = WizardStep::Failed;
}

void start_job(InstallerApp& app) {
  // Decided from mode_choice and crm_data_found as they stand, before apply_folder_fields can
  // touch the survey.
  InstallMode mode = decide_install_mode(app.mode_choice, app.survey.crm_data_found);
  if (mode != InstallMode::FullRemoval) {
    apply_folder_fields(app.survey);
    if (!app.survey.paths) {
      show_failure(app, "не удалось определить папки установки");
      return;
    }
  }

  app.step = WizardStep::Work;
  app.report.clear();
  app.progress = 0.0f;
  app.status_text =
      mode == InstallMode::FullRemoval ? "Запуск удаления…" : "Запуск установки…";

  ChannelPair channel = make_channel();
  // The previous job's receiver is dropped first, so no stale events from it are applied to this
  // job.
  app.worker_events.reset();
  app.worker_events.emplace(std::move(channel.receiver));

  WorkerJob job;
  job.events = std::move(channel.sender);
  // A removal job carries no paths, because the folder fields were never applied for it.
  if (mode != InstallMode::FullRemoval) job.paths = app.survey.paths;
  job.remove_extra_copies = app.remove_extra_copies;
  job.mode = mode;

  Status spawned = spawn_worker(std::move(job));
  if (!spawned.ok()) {
    // No channel is left for apply_worker_events to poll while the Failed page shows.
    app.worker_events.reset();
    show_failure(app, "не удалось запустить установку: " + spawned.failure());
  }
}

void retry_job(InstallerApp& app) {
  ModeChoice chosen = app.mode_choice;
  survey_machine(app.survey, app.mode_choice);
  // The survey turns a choice into a full installation once no CRM data is
  // left; a half-done removal must stay a removal.
  if (chosen == ModeChoice::FullRemoval) app.mode_choice = ModeChoice::FullRemoval;
  start_job(app);
}

}  // namespace kavro
