// The Ready page's cheap running-application question.
#include <gtest/gtest.h>

#include "discovery/survey.h"
#include "shell/running_check.h"

namespace kavro {
namespace {

TEST(RunningCheck, AsksOnFirstUseAndReusesAFreshAnswer) {
  InstallerApp app;
  bool truth = crm_app_running();
  EXPECT_EQ(app_running_now(app), truth);
  ASSERT_TRUE(app.running_check.asked_at.has_value());

  // A fresh answer stands, whatever the process list says now.
  app.running_check.running = !truth;
  app.running_check.asked_at = std::chrono::steady_clock::now();
  EXPECT_EQ(app_running_now(app), !truth);

  // An old one is replaced by a new look at the process list.
  app.running_check.asked_at = std::chrono::steady_clock::now() - kRunningCheckMaxAge;
  EXPECT_EQ(app_running_now(app), crm_app_running());
}

}  // namespace
}  // namespace kavro
