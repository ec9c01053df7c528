// The worker job: what the worker thread is handed and how it ends.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "discovery/locations.h"
#include "engine/worker_channel.h"
#include "platform/result.h"

namespace kavro {

enum class InstallMode : std::uint8_t { FirstInstall = 0, Update = 1, FullInstall = 2, FullRemoval = 3 };

struct WorkerJob {
  Sender events;
  std::optional<InstallPaths> paths;  // absent for FullRemoval
  bool remove_extra_copies = false;
  InstallMode mode = InstallMode::FirstInstall;
};

// Sends a Progress event; a failed send (window gone) is ignored.
void send_progress(const Sender& events, std::string_view text, float fraction);

// The thread body: runs the install or removal procedure and sends exactly
// one Finished event as the last message.
void run_job(WorkerJob job);

// Starts run_job on a new detached thread with a 2 MiB stack. Failure: the
// platform refused the thread (the job is not run).
Status spawn_worker(WorkerJob job);

}  // namespace kavro
