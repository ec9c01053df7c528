// How long the window may sleep before its next frame when no input comes.
//
// Frames are drawn on input, except that a running job is watched
// continuously and a Ready page that is blocked by a running Kavro CRM asks
// again by itself, so that closing the CRM frees "Установить" without a
// mouse movement. Every other page sleeps until input: idle costs nothing.
// Pure function; window thread only (it reads the application object).
#pragma once

#include <chrono>
#include <optional>

#include "shell/app.h"

namespace kavro {

struct FrameWait {
  // Draw the next frame at once, without waiting (a job runs).
  bool continuous = false;
  // Otherwise: wake for a frame after this long even without input; none
  // means sleep until input.
  std::optional<std::chrono::milliseconds> at_most;
};

// The wait after the frame drawn for `app`, at time `now`. On the Ready
// page while the last answer of the running check (running_check.h) was
// "running": until that answer is due again, at most kRunningCheckMaxAge
// and at least 1 ms.
FrameWait frame_wait(const InstallerApp& app, std::chrono::steady_clock::time_point now);

}  // namespace kavro
