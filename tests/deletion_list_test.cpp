/*
 * Tests how the deletion list shown before a full installation or removal is built, and checks
 * that it matches what the job later does. The fixture puts CRM data in the default data folder
 * and a Documents folder that holds a CRM database beside a user file. It then builds the
 * installer app. Each test sets the mode, step and data-folder text on that app and compares
 * list_deletions(planned_deletions(app)) with a DeletionListing. A listing's first list holds
 * folders deleted whole; its second holds folders only emptied of CRM files.
 */
#include "pages/deletion_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "discovery/locations.h"
#include "platform/platform.h"
#include "shell/start_job.h"
#include "shell/update.h"
#include "support/engine_support.h"
#include "support/test_support.h"

namespace kavro {
namespace {

using testing::path_exists;
using testing::read_text;
using testing::write_text;

class DeletionListTest : public ::testing::Test {
 protected:
  DeletionListTest() {
    testing::make_dirs(profile_.desktop());
    default_data_ = join_path(profile_.app_data(), names::kAppId);
    documents_ = profile_ / "profile/Documents";
    testing::make_crm_data(default_data_);
    // Documents gets a database file beside report.docx, so it is a mixed folder: plans list it
    // among folders that keep their other content.
    write_text(join_path(documents_, names::kDatabaseFile), "db");
    write_text(join_path(documents_, "report.docx"), "report");
    // Built after the files above exist; the first test asserts that its survey found CRM data.
    app_ = create_installer_app();
  }

  DeletionListing shown() { return list_deletions(planned_deletions(app_)); }

  void wait_for_job() {
    // Polls at most 3000 rounds with a 10 ms sleep between them, about 30 s in all. It stops as
    // soon as the step leaves Work; the caller then checks which step was reached.
    for (int i = 0; i < 3000 && app_.step == WizardStep::Work; ++i) {
      apply_worker_events(app_);
      if (app_.step == WizardStep::Work) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

  testing::TempProfile profile_;
  std::string default_data_;
  std::string documents_;
  InstallerApp app_;
};

TEST_F(DeletionListTest, FullInstallListFollowsTheDataFolderField) {
  ASSERT_TRUE(app_.survey.crm_data_found);
  app_.mode_choice = ModeChoice::FullInstall;
  app_.step = WizardStep::Ready;

  // Spaces around the path are ignored: the trimmed text names Documents, which keeps report.docx
  // and so is only emptied of CRM files.
  app_.survey.data_folder_text = "  " + documents_ + " ";
  EXPECT_EQ(shown(), (DeletionListing{{}, {documents_}}));
  app_.survey.data_folder_text = default_data_;
  EXPECT_EQ(shown(), (DeletionListing{{default_data_}, {}}));
  // A folder that does not exist yields an empty listing.
  app_.survey.data_folder_text = profile_ / "NoData";
  EXPECT_EQ(shown(), DeletionListing{});

  // Update deletes nothing; neither does a first installation.
  app_.survey.data_folder_text = default_data_;
  app_.mode_choice = ModeChoice::Update;
  EXPECT_EQ(shown(), DeletionListing{});
  app_.mode_choice = ModeChoice::FullInstall;
  app_.survey.crm_data_found = false;
  EXPECT_EQ(shown(), DeletionListing{});
}

// The page plans once per entry and field text, not on every frame; leaving
// the page or a new survey plans again.
TEST_F(DeletionListTest, PlanIsKeptUntilThePageOrTheFieldChanges) {
  app_.mode_choice = ModeChoice::FullInstall;
  app_.step = WizardStep::Ready;
  app_.survey.data_folder_text = documents_;
  EXPECT_EQ(shown(), (DeletionListing{{}, {documents_}}));
  // With report.docx gone Documents holds only CRM files, yet the listing below keeps the earlier
  // plan because neither step nor field changed.
  ASSERT_TRUE(os::delete_file(join_path(documents_, "report.docx")).ok());
  EXPECT_EQ(shown(), (DeletionListing{{}, {documents_}}));  // the same frame's plan
  app_.step = WizardStep::Confirm;
  // Changing the step makes a new plan, which now sees only the database file and lists Documents
  // for whole deletion.
  EXPECT_EQ(shown(), (DeletionListing{{documents_}, {}}));  // only CRM files left
  write_text(join_path(documents_, "report.docx"), "report");
  // Clearing the valid flag forces a new plan without any step change.
  app_.deletion_preview.valid = false;
  EXPECT_EQ(shown(), (DeletionListing{{}, {documents_}}));
}

// What the confirmation lists is what the job then does.
TEST_F(DeletionListTest, ShownIsWhatTheJobDoes) {
  const std::string program = profile_ / "profile/AppData/Local/Programs/KavroCRM";
  // The copy's paths file names Documents as its data folder; the app is rebuilt so its survey
  // sees this copy.
  testing::install_copy(program, documents_);
  app_ = create_installer_app();
  app_.mode_choice = ModeChoice::FullRemoval;
  app_.step = WizardStep::Confirm;
  const DeletionListing listing = shown();
  ASSERT_FALSE(listing.whole.empty());
  ASSERT_FALSE(listing.files_only.empty());

  // The job is started from the Ready step, after the listing was taken at Confirm.
  app_.step = WizardStep::Ready;
  start_job(app_);
  wait_for_job();

  ASSERT_EQ(app_.step, WizardStep::Finish) << app_.failure_detail;
  const std::vector<std::string>& report = app_.report;
  for (const std::string& folder : listing.whole) {
    EXPECT_FALSE(path_exists(folder)) << folder;
    EXPECT_NE(std::find(report.begin(), report.end(), "Удалены данные CRM: " + folder),
              report.end())
        << folder;
  }
  for (const std::string& folder : listing.files_only) {
    EXPECT_TRUE(path_exists(folder)) << folder;
    EXPECT_NE(
        std::find(report.begin(), report.end(),
                  "Удалены файлы CRM из \"" + folder + "\"; остальное содержимое папки оставлено."),
        report.end())
        << folder;
  }
  // Both kinds of folder appear: the default folder goes whole, Documents only loses its CRM
  // files.
  EXPECT_EQ(listing, (DeletionListing{{default_data_}, {documents_}}));
  EXPECT_EQ(read_text(join_path(documents_, "report.docx")), "report");
}

}  // namespace
}  // namespace kavro
