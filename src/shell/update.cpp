/*
 * Runs one window frame: it uploads the logo once, drains the worker's channel into the app state,
 * applies the style and draws. apply_worker_events takes every queued event before applying any of
 * them, then applies them in order up to the first Finished event, which drops the channel.
 */
#include "shell/update.h"

#include <type_traits>
#include <vector>

#include "engine/payload.h"
#include "shell/frame.h"
#include "shell/start_job.h"
#include "shell/style.h"

namespace kavro {

void apply_worker_events(InstallerApp& app) {
  if (!app.worker_events) return;
  std::vector<WorkerEvent> taken;
  WorkerEvent event;
  // The queue is emptied first because handling Finished destroys the receiver being read.
  while (app.worker_events->try_receive(event) == Receiver::Status::Received) {
    taken.push_back(std::move(event));
  }
  for (WorkerEvent& e : taken) {
    if (auto* p = std::get_if<ProgressEvent>(&e)) {
      app.status_text = std::move(p->text);
      app.progress = p->fraction;
      continue;
    }
    // Any event that is not Progress is taken to be Finished.
    JobOutcome& outcome = std::get<FinishedEvent>(e).outcome;
    app.worker_events.reset();
    if (outcome.ok()) {
      app.report = std::move(outcome.report);
      app.step = WizardStep::Finish;
    } else {
      show_failure(app, outcome.failure);
    }
    break;  // nothing follows Finished
  }
}

bool needs_continuous_redraw(const InstallerApp& app) { return app.step == WizardStep::Work; }

void update(InstallerApp& app, UiContext& ui, const TextureUploader& upload) {
  // While no texture exists, each frame decodes and uploads the logo again, so a failed upload is
  // retried.
  if (!app.logo && upload) {
    if (std::optional<RgbaImage> img = embedded_logo()) {
      app.logo = upload(*img);
    }
  }
  apply_worker_events(app);
  style::apply_style();
  show_frame(app, ui);
}

}  // namespace kavro
