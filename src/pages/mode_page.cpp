/*
 * Draws the mode-choice step as a card of radio options that write app.mode_choice. Update is
 * selectable only when the survey found CRM data; otherwise it is drawn disabled, with a tooltip
 * and an accessibility description. The removal option appears only when data or the program was
 * found. Full installation and removal are drawn in strong red.
 */
#include "a11y/tree.h"
#include "pages/page_widgets.h"
#include "pages/pages.h"
#include "shell/style.h"

namespace kavro {
namespace {

constexpr const char* kNoDataTooltip = "На этом компьютере не найдены данные предыдущей установки";

// The note under an option, indented to the option's text.
void option_note(std::string_view text, ImU32 colour = style::kTextMuted) {
  // Indent and Unindent use the same amount, so the items after the note keep their position.
  ImGui::Indent(style::px(28));
  style::label(text, 12.0f, colour);
  ImGui::Unindent(style::px(28));
}

void option_separator() {
  style::space(10);
  pages::separator();
  style::space(10);
}

// A radio button that only ever selects: clicking the selected option
// changes nothing.
void choice(const char* text, ModeChoice value, ModeChoice& mode_choice, bool strong_red) {
  if (strong_red) {
    ImGui::PushFont(style::font(style::Face::Strong, style::kPlainSize));
    ImGui::PushStyleColor(ImGuiCol_Text, style::kDanger);
  }
  const bool clicked = ImGui::RadioButton(text, mode_choice == value);
  // Popped right after the button, so the font and colour affect only its label.
  if (strong_red) {
    ImGui::PopStyleColor();
    ImGui::PopFont();
  }
  if (clicked && mode_choice != value) mode_choice = value;
  // The accessibility role reports the checked state after any change made in this frame.
  a11y::set_last_role(a11y::Role::RadioButton, mode_choice == value);
}

void mode_options(InstallerApp& app) {
  const bool data_found = app.survey.crm_data_found;
  if (data_found) {
    choice("Обновление", ModeChoice::Update, app.mode_choice, false);
  } else {
    ImGui::BeginDisabled();
    // The disabled button is drawn unselected and its result is ignored, so Update cannot be
    // picked here.
    ImGui::RadioButton("Обновление", false);
    ImGui::EndDisabled();
    a11y::set_last_role(a11y::Role::RadioButton);
    a11y::set_last_description(kNoDataTooltip);
    // After EndDisabled, so that the tooltip is not dimmed with the button.
    if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) {
      ImGui::SetTooltip("%s", kNoDataTooltip);
    }
  }
  option_note("Сохранить данные и ключ на этом компьютере. Рекомендуется.",
              data_found ? style::kTextMuted : style::kTextFaint);

  option_separator();
  choice("Полная установка", ModeChoice::FullInstall, app.mode_choice, true);
  option_note("Удалить локальные данные CRM.");

  if (data_found || app.survey.program_found) {
    option_separator();
    choice("Удалить CRM с компьютера", ModeChoice::FullRemoval, app.mode_choice, true);
    option_note("Удалить все копии программы, локальные данные и ярлык. Без переустановки.");
  }
}

}  // namespace

void show_mode_page(InstallerApp& app) {
  pages::title("Выберите режим установки");
  style::space(12);
  style::begin_card();
  mode_options(app);
  style::end_card();
}

}  // namespace kavro
