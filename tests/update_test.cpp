// How a frame takes in the worker's messages, and the job start.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "shell/navigation.h"
#include "shell/start_job.h"
#include "shell/update.h"
#include "support/test_support.h"

namespace kavro {
namespace {

// Builds an app already on the Work step whose worker_events holds the receiving end of a fresh
// channel. The matching sending end goes back through the out parameter, so the test plays the
// worker. The app is returned by value, and the receiver moves with it.
InstallerApp working_app(Sender& sender) {
  InstallerApp app;
  app.step = WizardStep::Work;
  ChannelPair ch = make_channel();
  sender = std::move(ch.sender);
  app.worker_events.emplace(std::move(ch.receiver));
  return app;
}

// Three progress events are queued before one apply_worker_events call. Afterwards status_text and
// progress hold only the last one ("c", 0.45), the step stays Work and the receiver is kept. A
// second call with an empty queue leaves the text as it was.
TEST(ApplyWorkerEvents, OnlyTheLastProgressIsVisible) {
  Sender tx;
  InstallerApp app = working_app(tx);
  ASSERT_TRUE(tx.send(ProgressEvent{"a", 0.05f}));
  ASSERT_TRUE(tx.send(ProgressEvent{"b", 0.25f}));
  ASSERT_TRUE(tx.send(ProgressEvent{"c", 0.45f}));
  apply_worker_events(app);
  EXPECT_EQ(app.status_text, "c");
  EXPECT_FLOAT_EQ(app.progress, 0.45f);
  EXPECT_EQ(app.step, WizardStep::Work);
  EXPECT_TRUE(app.worker_events.has_value());
  apply_worker_events(app);  // nothing new: nothing changes
  EXPECT_EQ(app.status_text, "c");
}

// A progress event and a successful Finished arrive in the same frame. The one call moves to
// Finish, replaces the old report with the outcome's lines and resets worker_events. With its
// receiver gone, a later send from the worker returns false.
TEST(ApplyWorkerEvents, ProgressThenSuccessInOneFrame) {
  Sender tx;
  InstallerApp app = working_app(tx);
  app.report = {"old"};
  tx.send(ProgressEvent{"Готово", 1.0f});
  tx.send(FinishedEvent{JobOutcome::success({"line 1", "line 2"})});
  apply_worker_events(app);
  EXPECT_EQ(app.step, WizardStep::Finish);
  EXPECT_EQ(app.report, (std::vector<std::string>{"line 1", "line 2"}));
  EXPECT_FALSE(app.worker_events.has_value());
  EXPECT_FALSE(tx.send(ProgressEvent{"late", 0.5f})) << "the channel ends with Finished";
}

// A failed outcome goes to the Failed step with the common failure title. The detail, newline
// included, is kept unchanged in failure_detail and also appears inside failure_advice.
TEST(ApplyWorkerEvents, UnknownFailureKeepsTheDetail) {
  Sender tx;
  InstallerApp app = working_app(tx);
  const std::string detail = "что-то странное\nвторая строка";
  tx.send(FinishedEvent{JobOutcome::fail(detail)});
  apply_worker_events(app);
  EXPECT_EQ(app.step, WizardStep::Failed);
  EXPECT_EQ(app.failure_title, "Не удалось завершить установку.");
  EXPECT_EQ(app.failure_detail, detail);
  EXPECT_NE(app.failure_advice.find(detail), std::string::npos);
  EXPECT_FALSE(app.worker_events.has_value());
}

// The sender is destroyed at the end of the inner block after one progress event, with no Finished
// sent. The app must stay on Work with the last status text and still ask for continuous redraw,
// so a disconnected channel alone does not end the step.
TEST(ApplyWorkerEvents, WorkerGoneWithoutFinishedKeepsWork) {
  InstallerApp app;
  {
    Sender tx;
    app = working_app(tx);
    tx.send(ProgressEvent{"Копирование файлов программы…", 0.45f});
  }  // the worker dies: its sending end is dropped
  // Several frames: the first drains the queued event and the later ones meet the channel already
  // disconnected.
  for (int frame = 0; frame < 3; ++frame) apply_worker_events(app);
  EXPECT_EQ(app.step, WizardStep::Work);
  EXPECT_EQ(app.status_text, "Копирование файлов программы…");
  EXPECT_TRUE(needs_continuous_redraw(app));
}

// The mode follows the choice only when CRM data exists (second argument true). Without data, both
// Update and FullInstall become FirstInstall, while FullRemoval stays FullRemoval either way.
TEST(DecideInstallMode, FromChoiceAndData) {
  EXPECT_EQ(decide_install_mode(ModeChoice::FullRemoval, false), InstallMode::FullRemoval);
  EXPECT_EQ(decide_install_mode(ModeChoice::Update, false), InstallMode::FirstInstall);
  EXPECT_EQ(decide_install_mode(ModeChoice::FullInstall, false), InstallMode::FirstInstall);
  EXPECT_EQ(decide_install_mode(ModeChoice::Update, true), InstallMode::Update);
  EXPECT_EQ(decide_install_mode(ModeChoice::FullInstall, true), InstallMode::FullInstall);
}

// Only blanks for the program folder and an empty data folder: start_job starts no worker and goes
// straight to Failed with the folder detail and the common failure title.
TEST(StartJob, WithoutFoldersGoesToFailure) {
  testing::TempProfile profile;
  InstallerApp app;  // never surveyed: no paths
  app.step = WizardStep::Ready;
  app.survey.program_folder_text = "   ";
  app.survey.data_folder_text = "";
  start_job(app);
  EXPECT_EQ(app.step, WizardStep::Failed);
  EXPECT_EQ(app.failure_detail, "не удалось определить папки установки");
  EXPECT_EQ(app.failure_title, "Не удалось завершить установку.");
  EXPECT_FALSE(app.worker_events.has_value()) << "no job was started";
}

// Runs frames (without drawing) until the job has ended.
void wait_for_job(InstallerApp& app) {
  // Polls up to 3000 frames and sleeps 10 ms after each frame still on Work. A stuck job therefore
  // ends the wait after roughly 30 seconds, and the caller's assertion on the step reports it.
  for (int i = 0; i < 3000 && app.step == WizardStep::Work; ++i) {
    apply_worker_events(app);
    if (app.step == WizardStep::Work) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// Runs a real worker from a fresh app set to Ready. start_job moves to Work with the start status
// text at once. When the job ends, the program's executable must exist under the temporary profile
// and the report must end with the shortcut line, which is why the desktop folder is made first.
TEST(StartJob, FirstInstallRunsToFinish) {
  testing::TempProfile profile;
  testing::make_dirs(profile.desktop());
  InstallerApp app = create_installer_app();
  app.step = WizardStep::Ready;
  start_job(app);
  EXPECT_EQ(app.step, WizardStep::Work);
  EXPECT_EQ(app.status_text, "Запуск установки…");
  wait_for_job(app);
  ASSERT_EQ(app.step, WizardStep::Finish) << app.failure_detail;
  EXPECT_TRUE(
      testing::path_exists(profile / "profile/AppData/Local/Programs/KavroCRM/dalvo-crm.exe"));
  EXPECT_EQ(app.report.back(), "Ярлык «Kavro CRM» создан на рабочем столе.");
}

// retry_job from Failed with FullRemoval chosen keeps that choice and restarts a removal, with the
// removal's own start text. Without CRM data, step_titles gives six titles and the current step's
// index points at the removal title.
TEST(RetryJob, FailedRemovalIsRetriedAsRemoval) {
  testing::TempProfile profile;
  InstallerApp app = create_installer_app();  // no CRM data anywhere
  app.mode_choice = ModeChoice::FullRemoval;
  app.step = WizardStep::Failed;
  retry_job(app);
  EXPECT_EQ(app.mode_choice, ModeChoice::FullRemoval);
  EXPECT_EQ(app.status_text, "Запуск удаления…");
  // The step list names the removal's steps while it runs.
  const auto titles = step_titles(app.mode_choice, app.survey.crm_data_found);
  ASSERT_EQ(titles.size(), 6u);
  EXPECT_EQ(titles[step_index(app.step, app.mode_choice, app.survey.crm_data_found)], "Удаление");
  wait_for_job(app);
  ASSERT_EQ(app.step, WizardStep::Finish) << app.failure_detail;
  EXPECT_EQ(app.report.back(), "Kavro CRM полностью удалена с этого компьютера.");
}

}  // namespace
}  // namespace kavro
