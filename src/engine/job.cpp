#include "engine/job.h"

#include <memory>
#include <string>
#include <utility>

#include "engine/install.h"
#include "engine/removal.h"
#include "platform/thread.h"

namespace kavro {
namespace {

constexpr std::size_t kWorkerStackSize = 2 * 1024 * 1024;

}  // namespace

void send_progress(const Sender& events, std::string_view text, float fraction) {
  (void)events.send(ProgressEvent{std::string(text), fraction});
}

void run_job(WorkerJob job) {
  JobOutcome outcome;
  if (job.mode == InstallMode::FullRemoval) {
    outcome = run_removal(job.events);
  } else if (job.paths) {
    outcome = run_install(job.mode, *job.paths, job.remove_extra_copies, job.events);
  } else {
    // start_job never hands an install job without folders; should one
    // arrive, it ends like a job whose folders could not be determined.
    outcome = JobOutcome::fail("не удалось определить папки установки");
  }
  (void)job.events.send(FinishedEvent{std::move(outcome)});
  // The sending end and the paths go with `job` when this returns.
}

Status spawn_worker(WorkerJob job) {
  // The platform takes a copyable body; the job itself moves only, so the
  // body shares ownership of it until the thread takes it over.
  auto owned = std::make_shared<WorkerJob>(std::move(job));
  return os::spawn_detached_thread([owned] { run_job(std::move(*owned)); }, kWorkerStackSize);
}

}  // namespace kavro
