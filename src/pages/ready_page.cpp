/*
 * Draws the Ready step, the last page before the job starts, in two variants. The removal variant
 * shows a summary and the deletion list. The installation variant shows program and data folder
 * fields with a browse button, the deletion list, the extra-copies card and a folder-mismatch
 * warning. When refresh_on_ready is set, it resurveys the machine and clears the failure and job
 * state once. Both variants end with the running-application warning and the run name; the
 * installation variant then refreshes the other copies every frame.
 */
#include <algorithm>
#include <optional>
#include <string>

#include "discovery/survey.h"
#include "pages/deletion_list.h"
#include "pages/extra_copies.h"
#include "pages/folder_picker.h"
#include "pages/page_logic.h"
#include "pages/page_widgets.h"
#include "pages/pages.h"
#include "platform/text.h"
#include "shell/running_check.h"
#include "shell/style.h"

namespace kavro {
namespace {

// Every way into the page sets refresh_on_ready: survey afresh (the user's
// earlier edits are replaced) and forget the last failure and job.
void refresh_on_entry(InstallerApp& app) {
  // The flag is cleared at the end, so the survey runs once per entry rather than on every frame.
  if (!app.refresh_on_ready) return;
  survey_machine(app.survey, app.mode_choice);
  refresh_other_copies(app.survey, app.mode_choice, app.remove_extra_copies);
  app.failure_title.clear();
  app.failure_advice.clear();
  app.failure_detail.clear();
  app.worker_events.reset();
  // The new survey may change the data folder and found flags that the cached plans depend on.
  app.deletion_preview.valid = false;
  app.refresh_on_ready = false;
}

// One folder row: caption, the text field and "Обзор…".
void folder_field(std::string_view caption, std::string& folder_text, std::string_view picker_title,
                  void* window_handle) {
  // Using the caption text as the ID scope keeps the two rows' "##folder" fields and buttons
  // distinct.
  ImGui::PushID(caption.data(), caption.data() + caption.size());
  style::label(caption, 12.0f, style::kTextMuted);

  // The field is centred vertically on the taller button.
  ImFont* field_font = style::font(style::Face::Mono, 12.0f);
  const float field_height = field_font->FontSize + 2.0f * ImGui::GetStyle().FramePadding.y;
  const float button_height =
      style::font(style::Face::Regular, 14.0f)->FontSize + 2.0f * style::px(8.0f);
  const float row_y = ImGui::GetCursorPosY();
  // At most one of the two offsets is positive: a 20 px field beside a 32 px button gets
  // field_offset 6 and button_offset 0.
  const float field_offset = std::max(0.0f, (button_height - field_height) * 0.5f);
  const float button_offset = std::max(0.0f, (field_height - button_height) * 0.5f);

  ImGui::SetCursorPosY(row_y + field_offset);
  ImGui::SetNextItemWidth(
      std::max(pages::row_available_width() - style::px(96.0f), style::px(120.0f)));
  ImGui::PushFont(field_font);
  pages::input_text("##folder", folder_text);
  ImGui::PopFont();
  ImGui::SameLine();
  ImGui::SetCursorPosY(row_y + button_offset);
  if (style::button("Обзор…", style::ButtonStyle::Secondary)) {
    const std::string trimmed = text::trim_white_space(folder_text);
    std::optional<Path> start;
    // An empty or blank field opens the dialog in its default folder instead.
    if (!trimmed.empty()) start = trimmed;
    if (std::optional<Path> chosen = pick_folder(picker_title, start, window_handle)) {
      // A cancelled dialog leaves the typed text unchanged.
      folder_text = text::display_form(*chosen);
    }
  }
  style::space(4);
  ImGui::PopID();
}

// Whether the program folder field names none of the installed copies while
// an update would keep the data of one of them.
bool program_folder_mismatch(const InstallerApp& app) {
  if (app.mode_choice != ModeChoice::Update || !app.survey.crm_data_found) return false;
  const Path folder = text::trim_white_space(app.survey.program_folder_text);
  if (folder.empty()) return false;
  const std::vector<Path> copies = find_installed_copies();
  // With no installed copy found there is nothing to mismatch, so no warning is shown.
  if (copies.empty()) return false;
  return std::none_of(copies.begin(), copies.end(),
                      [&](const Path& copy) { return same_folder(copy, folder); });
}

void removal_body(InstallerApp& app) {
  pages::title("Готово к удалению");
  style::space(12);
  style::begin_card();
  style::label("Будут удалены все найденные копии программы, данные CRM и ярлык.");
  style::space(6);
  style::label("Перед удалением закройте Kavro CRM.", style::kPlainSize, style::kDanger);
  deletion_list(app);
  style::end_card();
}

void install_body(InstallerApp& app, void* window_handle) {
  pages::title("Готово к установке");
  style::space(12);
  style::begin_card();
  folder_field("Папка программы:", app.survey.program_folder_text,
               "Выберите папку для программы Kavro CRM", window_handle);
  style::space(8);
  folder_field("Данные CRM:", app.survey.data_folder_text, "Выберите папку данных CRM",
               window_handle);
  style::space(6);
  style::label("Ярлык: Рабочий стол → Kavro CRM", 12.0f, style::kTextMuted);
  if (app.survey.program_found) {
    style::space(6);
    style::label("Найдена установленная программа — путь подставлен автоматически, можно изменить.",
                 style::kPlainSize, style::kSuccess);
  }
  deletion_list(app);  // a full installation: what goes with the data folder
  style::end_card();

  // The card is drawn only while other copies exist, so removing them all hides it on the next
  // frame.
  if (!app.survey.other_copies.empty()) {
    style::space(10);
    style::begin_card();
    extra_copies_card(app);
    style::end_card();
  }

  if (program_folder_mismatch(app)) {
    style::space(10);
    style::label(
        "Папка программы не совпадает с найденной установкой. Для обновления укажите "
        "существующую папку или включите удаление лишних копий для переноса.",
        style::kPlainSize, style::kWarning);
  }
}

// Steps shared by both variants: the running warning and the run name.
void running_warning_and_run_name(InstallerApp& app) {
  if (app_running_now(app)) {
    style::space(10);
    style::label(
        "Kavro CRM сейчас запущена. Закройте программу перед установкой — иначе установка "
        "будет заблокирована.",
        style::kPlainSize, style::kDanger);
  }
  style::space(12);
  std::string line = "Режим: ";
  // The data-found flag decides whether a non-removal choice is named an update, a full
  // installation or a first installation.
  line += run_name(app.mode_choice, app.survey.crm_data_found);
  style::label(line, 13.0f, style::kTextMuted);
}

}  // namespace

void show_ready_page(InstallerApp& app, void* window_handle) {
  refresh_on_entry(app);
  // The removal variant returns before the copy refresh below, because it draws no folder field
  // for the list to follow.
  if (app.mode_choice == ModeChoice::FullRemoval) {
    removal_body(app);
    running_warning_and_run_name(app);
    return;
  }
  install_body(app, window_handle);
  running_warning_and_run_name(app);
  // The list of other copies follows the program folder field as it is typed.
  refresh_other_copies(app.survey, app.mode_choice, app.remove_extra_copies);
}

}  // namespace kavro
