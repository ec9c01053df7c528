/*
 * Draws the installer's first page: the developer credit with a site link, a title and a short
 * description, then one hint line chosen from what the survey found on disk. Only the
 * PreviousInstallation and ProgramWithoutData cases add a line; None leaves the page ending at the
 * description.
 */
#include "pages/page_logic.h"
#include "pages/page_widgets.h"
#include "pages/pages.h"
#include "shell/style.h"

namespace kavro {

void show_welcome_page(InstallerApp& app) {
  style::label("Разработчик: команда Kavro CRM", 14.0f, style::kTextBody);
  style::space(6);
  pages::hyperlink("kavro-crm.example", "https://kavro-crm.example/");
  style::space(16);
  pages::title("Добро пожаловать в мастер установки", style::kTextDark);
  style::space(8);
  style::label(
      "Локальная CRM для задач, лидов и команды. Установка в папку пользователя — права "
      "администратора не требуются.",
      14.0f, style::kTextBody);
  style::space(12);
  // The survey's two flags select the hint, and its colour marks the case: success for an upgrade
  // that keeps the data, warning for a program found without local data.
  switch (welcome_hint(app.survey.crm_data_found, app.survey.program_found)) {
    case WelcomeHint::PreviousInstallation:
      style::label("Найдена предыдущая установка — можно обновить без потери данных.",
                   style::kPlainSize, style::kSuccess);
      break;
    case WelcomeHint::ProgramWithoutData:
      style::label(
          "Найдена программа, но локальные данные не обнаружены — будет выполнена первая "
          "установка.",
          style::kPlainSize, style::kWarning);
      break;
    case WelcomeHint::None:
      break;
  }
}

}  // namespace kavro
