// How long the window sleeps between frames without input.
#include "shell/frame_wait.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <vector>

#include "shell/running_check.h"

namespace kavro {
namespace {

using std::chrono::milliseconds;

TEST(FrameWait, OnlyABlockedReadyPageWakesByItself) {
  const auto now = std::chrono::steady_clock::now();
  struct Case {
    WizardStep step;
    bool running;
    std::optional<milliseconds> asked_ago;  // none: never asked
    bool continuous;
    std::optional<milliseconds> at_most;
  };
  const std::vector<Case> cases = {
      // The CRM runs: ask again when the answer is due, never later.
      {WizardStep::Ready, true, milliseconds{0}, false, kRunningCheckMaxAge},
      {WizardStep::Ready, true, milliseconds{100}, false, milliseconds{150}},
      {WizardStep::Ready, true, milliseconds{249}, false, milliseconds{1}},
      {WizardStep::Ready, true, milliseconds{250}, false, milliseconds{1}},
      {WizardStep::Ready, true, milliseconds{5000}, false, milliseconds{1}},
      // An answer from the future (a clock step) still wakes within the age.
      {WizardStep::Ready, true, milliseconds{-1000}, false, kRunningCheckMaxAge},
      // Nothing to wait for: sleep until input.
      {WizardStep::Ready, false, milliseconds{0}, false, std::nullopt},
      {WizardStep::Ready, true, std::nullopt, false, std::nullopt},
      {WizardStep::Welcome, true, milliseconds{0}, false, std::nullopt},
      {WizardStep::Mode, true, milliseconds{0}, false, std::nullopt},
      {WizardStep::Confirm, true, milliseconds{0}, false, std::nullopt},
      {WizardStep::Failed, true, milliseconds{0}, false, std::nullopt},
      {WizardStep::Finish, true, milliseconds{0}, false, std::nullopt},
      // A job runs: continuous frames.
      {WizardStep::Work, false, std::nullopt, true, std::nullopt},
      {WizardStep::Work, true, milliseconds{0}, true, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "step " << static_cast<int>(c.step) << ", running " << c.running << ", asked "
                 << (c.asked_ago ? c.asked_ago->count() : -1) << " ms ago");
    InstallerApp app;
    app.step = c.step;
    app.running_check.running = c.running;
    if (c.asked_ago) app.running_check.asked_at = now - *c.asked_ago;
    const FrameWait wait = frame_wait(app, now);
    EXPECT_EQ(wait.continuous, c.continuous);
    EXPECT_EQ(wait.at_most, c.at_most);
  }
}

}  // namespace
}  // namespace kavro
