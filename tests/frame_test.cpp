// Whole frames without a window (a toolkit context without a renderer): the
// header, step indicator and list, page body, navigation bar and footer of
// every step draw without fault and say what they should.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "imgui.h"
#include "imgui_internal.h"
#include "shell/frame.h"
#include "shell/logo.h"
#include "shell/style.h"
#include "shell/update.h"
#include "support/headless_context.h"
#include "support/test_support.h"

namespace kavro {
namespace {

class HeadlessFrame : public ::testing::Test {
 protected:
  // Runs one frame through update() and returns the texts it drew.
  std::string frame(InstallerApp& app, UiContext& ui) {
    ImGui::GetIO().DeltaTime = 1.0f / 60;
    ImGui::NewFrame();
    // The main panel's End() ends the log; a file keeps what was logged.
    std::string log = log_dir_ / ("frame" + std::to_string(++frames_) + ".txt");
    ImGui::LogToFile(-1, log.c_str());
    update(app, ui, [this](const RgbaImage& img) -> std::optional<TextureHandle> {
      ++uploads_;
      last_upload_ = {img.width, img.height};
      return reinterpret_cast<TextureHandle>(std::uintptr_t{42});
    });
    ImGui::LogFinish();
    ImGui::Render();
    std::string texts = testing::read_text(log).value_or("");
    EXPECT_GT(ImGui::GetDrawData()->TotalVtxCount, 0);
    return texts;
  }

  testing::HeadlessContext context_;
  int uploads_ = 0;
  int frames_ = 0;
  std::pair<int, int> last_upload_{};
  testing::TempProfile profile_;
  testing::TempDir log_dir_;
};

bool has(const std::string& texts, std::string_view s) {
  return texts.find(s) != std::string::npos;
}

TEST_F(HeadlessFrame, EveryStepDrawsItsFrame) {
  struct Case {
    WizardStep step;
    ModeChoice mode;
    bool data;
    const char* indicator;
    const char* button;  // a text of the navigation bar, or null when there is none
  } cases[] = {
      {WizardStep::Welcome, ModeChoice::FullInstall, false, "Шаг 1 из 4", "Далее"},
      {WizardStep::Mode, ModeChoice::Update, true, "Шаг 2 из 5", "Назад"},
      {WizardStep::Confirm, ModeChoice::FullInstall, true, "Шаг 3 из 6", "Далее"},
      {WizardStep::Ready, ModeChoice::FullInstall, false, "Шаг 2 из 4", "Установить"},
      {WizardStep::Ready, ModeChoice::FullRemoval, true, "Шаг 4 из 6", "Удалить"},
      {WizardStep::Work, ModeChoice::FullRemoval, true, "Шаг 5 из 6", nullptr},
      {WizardStep::Finish, ModeChoice::Update, true, "Шаг 5 из 5", nullptr},
      {WizardStep::Failed, ModeChoice::Update, true, "Шаг 3 из 5", "Повторить"},
  };
  for (const Case& c : cases) {
    InstallerApp app;
    app.step = c.step;
    app.mode_choice = c.mode;
    app.survey.crm_data_found = c.data;
    app.refresh_on_ready = false;
    app.failure_title = "Заголовок.";
    UiContext ui;
    std::string texts = frame(app, ui);
    SCOPED_TRACE(c.indicator);
    EXPECT_TRUE(has(texts, "Kavro CRM"));
    EXPECT_TRUE(has(texts, "Установщик · версия 1.0.1"));
    EXPECT_TRUE(has(texts, c.indicator)) << texts;
    if (c.button) {
      EXPECT_TRUE(has(texts, "Отмена"));
      EXPECT_TRUE(has(texts, c.button));
    } else {
      EXPECT_FALSE(has(texts, "Отмена")) << "no navigation bar on this step";
    }
    EXPECT_FALSE(ui.close_requested);
  }
}

TEST_F(HeadlessFrame, LogoIsDecodedAndUploadedOnce) {
  InstallerApp app;
  UiContext ui;
  frame(app, ui);
  frame(app, ui);
  EXPECT_EQ(uploads_, 1);
  EXPECT_EQ(last_upload_, std::make_pair(kLogoSide, kLogoSide));
  ASSERT_TRUE(app.logo.has_value());
}

TEST_F(HeadlessFrame, StepIndicatorText) {
  EXPECT_EQ(step_indicator_text(0, 4), "Шаг 1 из 4");
  EXPECT_EQ(step_indicator_text(4, 6), "Шаг 5 из 6");
}

}  // namespace
}  // namespace kavro
