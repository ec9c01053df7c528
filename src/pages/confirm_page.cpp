/*
 * Draws the confirmation step before a destructive run: a red title, a card with the loss items
 * for the chosen mode and the planned folders, and a checkbox bound to app.data_loss_confirmed.
 */
#include "pages/deletion_list.h"
#include "pages/page_logic.h"
#include "pages/page_widgets.h"
#include "pages/pages.h"
#include "shell/style.h"

namespace kavro {

void show_confirm_page(InstallerApp& app) {
  const bool removal = app.mode_choice == ModeChoice::FullRemoval;
  pages::title(removal ? "Подтверждение полного удаления" : "Подтверждение удаления данных",
               style::kDanger);
  style::space(10);
  style::begin_card();
  style::label("Будут безвозвратно удалены:");
  style::space(6);
  for (std::string_view item : loss_items(app.mode_choice)) style::label(bullet_line(item));
  deletion_list(app);
  style::end_card();
  style::space(12);
  // Only the label changes with the mode; both variants write the same flag.
  ImGui::Checkbox(removal ? "Я понимаю последствия и хочу полностью удалить CRM с компьютера"
                          : "Я понимаю последствия и хочу выполнить полную установку",
                  &app.data_loss_confirmed);
}

}  // namespace kavro
