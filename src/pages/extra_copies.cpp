/*
 * Implements the Ready page's extra-copies card. It lists survey.other_copies, binds the
 * remove-before-install checkbox, and removes every other installed copy at once when the button
 * is clicked. After a successful run it refreshes the copy list and invalidates the deletion
 * preview, so the next frame redraws from fresh state.
 */
#include "pages/extra_copies.h"

#include <string>
#include <vector>

#include "discovery/survey.h"
#include "engine/copies.h"
#include "pages/page_logic.h"
#include "platform/text.h"
#include "shell/style.h"

namespace kavro {

void remove_extra_copies_now(InstallerApp& app) {
  const Path chosen = text::trim_white_space(app.survey.program_folder_text);
  std::vector<Path> to_remove;
  for (Path& copy : find_installed_copies()) {
    if (!same_folder(copy, chosen)) to_remove.push_back(std::move(copy));
  }
  std::size_t removed = 0;
  for (const Path& copy : to_remove) {
    Result<std::vector<std::string>> lines = remove_program_copy(copy);
    if (!lines.ok()) {
      app.extra_copies_result = "Ошибка: " + lines.failure();
      return;
    }
    // N counts report lines, not copies: two copies reporting 3 and 2 lines show 5.
    removed += lines->size();
  }
  // Reached only when every copy was removed; the refreshed list reflects what remains for the
  // current choice.
  refresh_other_copies(app.survey, app.mode_choice, app.remove_extra_copies);
  app.deletion_preview.valid = false;  // a copy that held a data folder may be gone
  app.extra_copies_result =
      removed == 0 ? "Лишние копии не найдены." : "Удалено элементов: " + std::to_string(removed);
}

void extra_copies_card(InstallerApp& app) {
  style::label("Найдены лишние копии программы на этом компьютере:", style::kPlainSize,
               style::kWarning);
  style::space(6);
  for (const std::string& copy : app.survey.other_copies) {
    style::label(bullet_line(copy), 12.0f, 0, style::Face::Mono);
  }
  style::space(8);
  ImGui::Checkbox("Удалить лишние копии перед установкой (данные CRM не затрагиваются)",
                  &app.remove_extra_copies);
  style::space(6);
  if (style::button("Удалить лишние копии сейчас", style::ButtonStyle::Secondary)) {
    remove_extra_copies_now(app);
  }
  if (!app.extra_copies_result.empty()) {
    style::space(6);
    style::label(app.extra_copies_result, 12.0f, style::kSuccess);
  }
}

}  // namespace kavro
