/*
 * Caches crm_app_running in the app's RunningCheck, asking again only when there is no answer yet
 * or the stored one is kRunningCheckMaxAge old.
 */
#include "shell/running_check.h"

#include "discovery/survey.h"

namespace kavro {

bool app_running_now(InstallerApp& app) {
  auto now = std::chrono::steady_clock::now();
  RunningCheck& c = app.running_check;
  if (!c.asked_at || now - *c.asked_at >= kRunningCheckMaxAge) {
    c.running = crm_app_running();
    c.asked_at = now;
  }
  return c.running;
}

}  // namespace kavro
