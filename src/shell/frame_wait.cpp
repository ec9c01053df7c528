/*
 * Chooses the wait: continuous while needs_continuous_redraw holds, a timed wake on Ready while
 * the CRM was last seen running, and otherwise sleep until input.
 */
#include "shell/frame_wait.h"

#include <algorithm>

#include "shell/running_check.h"
#include "shell/update.h"

namespace kavro {

FrameWait frame_wait(const InstallerApp& app, std::chrono::steady_clock::time_point now) {
  using std::chrono::milliseconds;
  if (needs_continuous_redraw(app)) return {.continuous = true, .at_most = std::nullopt};
  const RunningCheck& check = app.running_check;
  if (app.step != WizardStep::Ready || !check.running || !check.asked_at) return {};
  const auto due = *check.asked_at + kRunningCheckMaxAge;
  // Rounding up keeps the wake from coming early. An overdue answer (left negative) is clamped to
  // 1 ms.
  const milliseconds left = std::chrono::ceil<milliseconds>(due - now);
  return {.continuous = false, .at_most = std::clamp(left, milliseconds{1}, kRunningCheckMaxAge)};
}

}  // namespace kavro
