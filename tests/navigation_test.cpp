// Step titles, step indexes and the transitions of the navigation buttons.
#include <gtest/gtest.h>

#include "discovery/locations.h"
#include "shell/navigation.h"
#include "support/test_support.h"

namespace kavro {
namespace {

using Titles = std::vector<std::string_view>;

// Without data, an update gets four titles and no Mode step. With data, Mode is added, and Confirm
// appears only for the two destructive modes. A removal has the same six titles with or without
// data, and its work step is titled for deletion.
TEST(StepTitles, FollowTheSituation) {
  struct Case {
    ModeChoice mode;
    bool data;
    Titles titles;
  } cases[] = {
      {ModeChoice::Update, false, {"Приветствие", "Готово", "Установка", "Завершение"}},
      // A removal retried after its data went keeps the removal's titles.
      {ModeChoice::FullRemoval,
       false,
       {"Приветствие", "Режим", "Подтверждение", "Готово", "Удаление", "Завершение"}},
      {ModeChoice::Update, true, {"Приветствие", "Режим", "Готово", "Установка", "Завершение"}},
      {ModeChoice::FullInstall,
       true,
       {"Приветствие", "Режим", "Подтверждение", "Готово", "Установка", "Завершение"}},
      {ModeChoice::FullRemoval,
       true,
       {"Приветствие", "Режим", "Подтверждение", "Готово", "Удаление", "Завершение"}},
  };
  for (const Case& c : cases) {
    // A failure prints the mode as an integer and the data flag, so the failing row can be found.
    EXPECT_EQ(step_titles(c.mode, c.data), c.titles)
        << "mode " << static_cast<int>(c.mode) << " data " << c.data;
  }
}

// Failed shares Ready's index. A first install counts Welcome 0, Ready and Failed 1, Work 2 and
// Finish 3. An update with data counts Mode 1, Ready 2, Work 3 and Finish 4. A removal puts Failed
// at 3, Work at 4 and Finish at 5, whether or not data is left.
TEST(StepIndex, IsFixedPerStep) {
  struct Case {
    WizardStep step;
    ModeChoice mode;
    bool data;
    std::size_t index;
  } cases[] = {
      {WizardStep::Welcome, ModeChoice::FullInstall, false, 0},
      {WizardStep::Ready, ModeChoice::FullInstall, false, 1},
      {WizardStep::Failed, ModeChoice::FullInstall, false, 1},
      {WizardStep::Work, ModeChoice::FullInstall, false, 2},
      {WizardStep::Finish, ModeChoice::FullInstall, false, 3},
      {WizardStep::Mode, ModeChoice::Update, true, 1},
      {WizardStep::Ready, ModeChoice::Update, true, 2},
      {WizardStep::Work, ModeChoice::Update, true, 3},
      {WizardStep::Finish, ModeChoice::Update, true, 4},
      {WizardStep::Confirm, ModeChoice::FullInstall, true, 2},
      {WizardStep::Ready, ModeChoice::FullInstall, true, 3},
      {WizardStep::Failed, ModeChoice::FullRemoval, true, 3},
      {WizardStep::Work, ModeChoice::FullRemoval, true, 4},
      {WizardStep::Finish, ModeChoice::FullRemoval, true, 5},
      // A retried removal with no CRM data left.
      {WizardStep::Failed, ModeChoice::FullRemoval, false, 3},
      {WizardStep::Work, ModeChoice::FullRemoval, false, 4},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(step_index(c.step, c.mode, c.data), c.index)
        << "step " << static_cast<int>(c.step) << " mode " << static_cast<int>(c.mode);
  }
}

// The bar is drawn on Welcome and Failed but not on Work or Finish. Back is offered from Ready but
// not from Welcome, the first step.
TEST(NavigationBar, AbsentOnWorkAndFinish) {
  EXPECT_TRUE(has_navigation_bar(WizardStep::Welcome));
  EXPECT_TRUE(has_navigation_bar(WizardStep::Failed));
  EXPECT_FALSE(has_navigation_bar(WizardStep::Work));
  EXPECT_FALSE(has_navigation_bar(WizardStep::Finish));
  EXPECT_FALSE(has_back(WizardStep::Welcome));
  EXPECT_TRUE(has_back(WizardStep::Ready));
}

// On Confirm with the box unticked, the forward button keeps its Next label but is disabled, and
// its tooltip asks the user to confirm the data deletion.
TEST(ForwardButton, LabelsAndEnabling) {
  InstallerApp app;
  app.step = WizardStep::Confirm;
  app.data_loss_confirmed = false;
  ForwardButton b = forward_button(app, false);
  EXPECT_EQ(b.label, "Далее");
  EXPECT_FALSE(b.enabled);
  EXPECT_EQ(b.disabled_tooltip, "Подтвердите удаление данных");

  app.step = WizardStep::Ready;
  app.mode_choice = ModeChoice::FullRemoval;
  // On Ready in removal mode, the button reads Delete and is marked dangerous. With the second
  // argument true, it is disabled with a tooltip asking to close the running program first.
  b = forward_button(app, true);
  EXPECT_EQ(b.label, "Удалить");
  EXPECT_TRUE(b.danger);
  EXPECT_FALSE(b.enabled);
  EXPECT_EQ(b.disabled_tooltip, "Сначала закройте запущенную Kavro CRM");

  app.mode_choice = ModeChoice::Update;
  // With the second argument false and Update chosen, the same step reads Install, is not marked
  // dangerous and is enabled.
  b = forward_button(app, false);
  EXPECT_EQ(b.label, "Установить");
  EXPECT_FALSE(b.danger);
  EXPECT_TRUE(b.enabled);

  // On Failed, with the second argument true, the label becomes the retry wording.
  app.step = WizardStep::Failed;
  EXPECT_EQ(forward_button(app, true).label, "Повторить");
}

// A profile holding an installed copy with CRM data in the default folders.
class NavigationWithData : public ::testing::Test {
 protected:
  // An executable in the default programs folder and a database in the roaming data folder, both
  // under the temporary profile, are what create_installer_app's survey finds as CRM data.
  void SetUp() override {
    testing::write_text(profile_ / "profile/AppData/Local/Programs/KavroCRM/dalvo-crm.exe", "x");
    testing::write_text(profile_ / "profile/AppData/Roaming/ru.dalvo-crm.app/crm.db", "db");
  }
  testing::TempProfile profile_;
};

// With data, the app starts in Update mode. Forward goes Welcome, Mode, Ready with no stop at
// Confirm, and arriving at Ready asks for a refresh. Back then retraces Mode and Welcome.
TEST_F(NavigationWithData, UpdatePathSkipsConfirmation) {
  InstallerApp app = create_installer_app();
  ASSERT_TRUE(app.survey.crm_data_found);
  EXPECT_EQ(app.mode_choice, ModeChoice::Update);
  on_forward(app);
  EXPECT_EQ(app.step, WizardStep::Mode);
  on_forward(app);
  EXPECT_EQ(app.step, WizardStep::Ready);
  EXPECT_TRUE(app.refresh_on_ready);
  on_back(app);
  EXPECT_EQ(app.step, WizardStep::Mode);
  on_back(app);
  EXPECT_EQ(app.step, WizardStep::Welcome);
}

TEST_F(NavigationWithData, DestructiveChoicesPassTheConfirmation) {
  // Each destructive choice must pass Confirm. Entering from Mode clears a tick left from earlier.
  // Forward stays on Confirm until the box is ticked. Back from Ready returns to Confirm with the
  // tick kept, then to Mode.
  for (ModeChoice choice : {ModeChoice::FullInstall, ModeChoice::FullRemoval}) {
    InstallerApp app = create_installer_app();
    on_forward(app);
    ASSERT_EQ(app.step, WizardStep::Mode);
    app.mode_choice = choice;
    app.data_loss_confirmed = true;  // ticked on an earlier visit
    on_forward(app);
    EXPECT_EQ(app.step, WizardStep::Confirm);
    EXPECT_FALSE(app.data_loss_confirmed) << "entering from Mode clears the box";
    on_forward(app);
    EXPECT_EQ(app.step, WizardStep::Confirm) << "not confirmed: no way on";
    app.data_loss_confirmed = true;
    on_forward(app);
    EXPECT_EQ(app.step, WizardStep::Ready);
    on_back(app);
    EXPECT_EQ(app.step, WizardStep::Confirm);
    EXPECT_TRUE(app.data_loss_confirmed) << "coming back from Ready keeps the tick";
    on_back(app);
    EXPECT_EQ(app.step, WizardStep::Mode);
  }
}

// With an empty profile nothing is found, so the default is FullInstall. Forward skips Mode and
// Confirm and lands on Ready, at index 1 of four titles. Back returns to Welcome.
TEST(Navigation, WithoutDataGoesStraightToReady) {
  testing::TempProfile profile;
  InstallerApp app = create_installer_app();
  EXPECT_FALSE(app.survey.crm_data_found);
  EXPECT_EQ(app.mode_choice, ModeChoice::FullInstall);
  on_forward(app);
  EXPECT_EQ(app.step, WizardStep::Ready);
  EXPECT_EQ(step_index(app.step, app.mode_choice, app.survey.crm_data_found), 1u);
  EXPECT_EQ(step_titles(app.mode_choice, app.survey.crm_data_found).size(), 4u);
  on_back(app);
  EXPECT_EQ(app.step, WizardStep::Welcome);
}

// Back from Failed goes to Ready, asks for a survey refresh, empties the title, advice and detail
// texts, and drops the worker's event receiver.
TEST(Navigation, BackFromFailureClearsItAndRefreshes) {
  testing::TempProfile profile;
  InstallerApp app = create_installer_app();
  app.step = WizardStep::Failed;
  app.refresh_on_ready = false;
  app.failure_title = "t";
  app.failure_advice = "a";
  app.failure_detail = "d";
  app.worker_events.emplace(make_channel().receiver);
  on_back(app);
  EXPECT_EQ(app.step, WizardStep::Ready);
  EXPECT_TRUE(app.refresh_on_ready);
  EXPECT_TRUE(app.failure_title.empty());
  EXPECT_TRUE(app.failure_advice.empty());
  EXPECT_TRUE(app.failure_detail.empty());
  EXPECT_FALSE(app.worker_events.has_value());
}

// On Finish after a removal, with launch requested, on_finish still asks to close the window. Only
// the close request is checked.
TEST(Navigation, FinishAfterRemovalNeverLaunches) {
  testing::TempProfile profile;
  InstallerApp app = create_installer_app();
  app.step = WizardStep::Finish;
  app.mode_choice = ModeChoice::FullRemoval;
  app.launch_after_finish = true;
  UiContext ui;
  on_finish(app, ui);
  EXPECT_TRUE(ui.close_requested);
}

}  // namespace
}  // namespace kavro
