/*
 * Checks the pure text helpers behind the pages: the run name chosen from mode and data, the
 * percent text made from a float progress, the loss lists, the bullet prefix and the welcome hint.
 * Each test is a table of inputs and expected outputs, with no toolkit context and no disk
 * involved.
 */
#include "pages/page_logic.h"

#include <limits>
#include <string>

#include <gtest/gtest.h>

namespace kavro {
namespace {

// Removal gets the same name with or without data. With data, the name tells an update from a full
// install. Without data, both of those become a first installation.
TEST(RunName, FirstMatchingCaseNamesTheRun) {
  struct Case {
    ModeChoice mode;
    bool data;
    std::string_view name;
  };
  const Case cases[] = {
      {ModeChoice::FullRemoval, true, "Полное удаление CRM с компьютера"},
      {ModeChoice::FullRemoval, false, "Полное удаление CRM с компьютера"},
      {ModeChoice::Update, true, "Обновление (данные сохраняются)"},
      {ModeChoice::FullInstall, true, "Полная установка (данные будут удалены)"},
      {ModeChoice::Update, false, "Первая установка"},
      {ModeChoice::FullInstall, false, "Первая установка"},
  };
  // The mode is streamed as its integer, so a failing row can be told apart.
  for (const Case& c : cases) {
    EXPECT_EQ(run_name(c.mode, c.data), c.name)
        << "mode " << static_cast<int>(c.mode) << " data " << c.data;
  }
}

TEST(PercentText, RoundsIn32BitFloatAndSaturates) {
  struct Case {
    float progress;
    std::string text;
  };
  const Case cases[] = {
      {0.0f, "0%"},
      {0.125f, "13%"},  // 12.5 goes up: halves away from zero
      {0.994f, "99%"},
      {0.995f, "100%"},  // exactly 99.5 in 32-bit arithmetic
      {1.0f, "100%"},
      {1.5f, "150%"},  // the text follows progress, not the limited bar
      {100.0f, "10000%"},
      {-0.5f, "0%"},
      {-0.004f, "0%"},
      {std::numeric_limits<float>::quiet_NaN(), "0%"},
      {1e12f, "4294967295%"},
      {std::numeric_limits<float>::infinity(), "4294967295%"},
      {-std::numeric_limits<float>::infinity(), "0%"},
  };
  // The progress is streamed with a failure so that the NaN and infinity rows can be told apart.
  for (const Case& c : cases) EXPECT_EQ(percent_text(c.progress), c.text) << c.progress;
}

// Update is given the three-item full-install list. The removal list words its items differently
// and adds the program copies and the desktop shortcut.
TEST(LossItems, RemovalListsFourItemsFullInstallThree) {
  const std::vector<std::string_view> removal = {
      "все копии программы Kavro CRM на этом компьютере",
      "база данных CRM (задачи, лиды, комментарии, файлы)",
      "ключ устройства и локальные настройки",
      "ярлык на рабочем столе",
  };
  const std::vector<std::string_view> full_install = {
      "база данных CRM (задачи, лиды, комментарии)",
      "ключ устройства",
      "локальные настройки приложения",
  };
  // The vectors compare item by item and in order, so wording, count and order must all match.
  EXPECT_EQ(loss_items(ModeChoice::FullRemoval), removal);
  EXPECT_EQ(loss_items(ModeChoice::FullInstall), full_install);
  EXPECT_EQ(loss_items(ModeChoice::Update), full_install);
}

// The prefix is two spaces, U+2022 and a space, and it is added even to empty text.
TEST(BulletLine, PrefixIsTwoSpacesBulletSpace) {
  EXPECT_EQ(bullet_line("ключ устройства"), "  \u2022 ключ устройства");
  EXPECT_EQ(bullet_line(""), "  \u2022 ");
}

// Found data decides the hint whatever the program flag says. The program alone gives the no-data
// hint, and nothing found gives no hint.
TEST(WelcomeHint, DataWinsOverProgram) {
  EXPECT_EQ(welcome_hint(true, true), WelcomeHint::PreviousInstallation);
  EXPECT_EQ(welcome_hint(true, false), WelcomeHint::PreviousInstallation);
  EXPECT_EQ(welcome_hint(false, true), WelcomeHint::ProgramWithoutData);
  EXPECT_EQ(welcome_hint(false, false), WelcomeHint::None);
}

}  // namespace
}  // namespace kavro
