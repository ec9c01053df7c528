// The Ready page's question "is Kavro CRM running?", asked by its body and
// by its button on every frame, made cheap: the process list is read at most
// once every kMaxAge; in between, the last answer stands. Frames are drawn
// on input, so the answer shown is never older than that.
// Window thread only.
#pragma once

#include <chrono>

#include "shell/app.h"

namespace kavro {

inline constexpr std::chrono::milliseconds kRunningCheckMaxAge{250};

// crm_app_running, or its answer from less than kRunningCheckMaxAge ago.
bool app_running_now(InstallerApp& app);

}  // namespace kavro
