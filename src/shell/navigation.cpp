/*
 * Holds the wizard's step logic. step_titles and step_index describe the list for the mode choice
 * and whether CRM data was found. forward_button and has_back decide the bar's buttons, and
 * on_forward, on_back and on_finish change InstallerApp. show_navigation_bar draws the bar and
 * applies at most one click per frame, with back winning over forward. Every entry into Ready made
 * here sets refresh_on_ready.
 */
#include "shell/navigation.h"

#include "discovery/survey.h"
#include "engine/shortcut.h"
#include "imgui.h"
#include "shell/running_check.h"
#include "shell/start_job.h"
#include "shell/style.h"

namespace kavro {

// There are 4 titles without data, 5 for Update, and 6 for FullInstall and FullRemoval, where
// removal names its work step "Удаление".
std::vector<std::string_view> step_titles(ModeChoice mode_choice, bool crm_data_found) {
  // A removal keeps its titles even when no CRM data is left (a retry).
  if (!crm_data_found && mode_choice != ModeChoice::FullRemoval)
    return {"Приветствие", "Готово", "Установка", "Завершение"};
  switch (mode_choice) {
    case ModeChoice::Update:
      return {"Приветствие", "Режим", "Готово", "Установка", "Завершение"};
    case ModeChoice::FullInstall:
      return {"Приветствие", "Режим", "Подтверждение", "Готово", "Установка", "Завершение"};
    case ModeChoice::FullRemoval:
      break;
  }
  return {"Приветствие", "Режим", "Подтверждение", "Готово", "Удаление", "Завершение"};
}

// Welcome, Mode and Confirm have fixed places, and Ready and Failed share one. Work and Finish
// count from the end of the list. For example, FullInstall with data has 6 titles, so Ready is 3,
// Work 4 and Finish 5.
std::size_t step_index(WizardStep step, ModeChoice mode_choice, bool crm_data_found) {
  std::size_t count = step_titles(mode_choice, crm_data_found).size();
  switch (step) {
    case WizardStep::Welcome:
      return 0;
    case WizardStep::Mode:
      return 1;
    case WizardStep::Confirm:
      return 2;
    case WizardStep::Ready:
    case WizardStep::Failed:
      // Without data (and not removing), Ready is the second title, "Готово".
      if (!crm_data_found && mode_choice != ModeChoice::FullRemoval) return 1;
      return mode_choice == ModeChoice::Update ? 2 : 3;
    case WizardStep::Work:
      // The count guards keep the subtraction from wrapping around on a short list.
      return count >= 2 ? count - 2 : 0;
    case WizardStep::Finish:
      return count >= 1 ? count - 1 : 0;
  }
  return 0;
}

bool has_navigation_bar(WizardStep step) {
  return step != WizardStep::Work && step != WizardStep::Finish;
}

bool has_back(WizardStep step) {
  return step == WizardStep::Mode || step == WizardStep::Confirm || step == WizardStep::Ready ||
         step == WizardStep::Failed;
}

ForwardButton forward_button(const InstallerApp& app, bool app_running) {
  switch (app.step) {
    case WizardStep::Confirm:
      // Confirm enables forward only after the data-loss box is ticked. On Ready, a running CRM
      // disables forward, and removal uses the danger style.
      return {"Далее", false, app.data_loss_confirmed, "Подтвердите удаление данных"};
    case WizardStep::Ready:
      if (app.mode_choice == ModeChoice::FullRemoval)
        return {"Удалить", true, !app_running, "Сначала закройте запущенную Kavro CRM"};
      return {"Установить", false, !app_running, "Сначала закройте запущенную Kavro CRM"};
    case WizardStep::Failed:
      return {"Повторить", false, true, {}};
    default:
      return {"Далее", false, true, {}};
  }
}

void on_forward(InstallerApp& app) {
  switch (app.step) {
    case WizardStep::Welcome:
      // The machine is surveyed again, and the branch below reads that fresh result.
      survey_machine(app.survey, app.mode_choice);
      if (app.survey.crm_data_found) {
        app.step = WizardStep::Mode;
      } else {
        app.refresh_on_ready = true;
        app.step = WizardStep::Ready;
      }
      break;
    case WizardStep::Mode:
      apply_folder_fields(app.survey);
      // Confirmation is needed for a removal, or for a full install over found data. The tick is
      // reset each time, so an earlier confirmation does not carry over.
      if (app.mode_choice == ModeChoice::FullRemoval ||
          (app.mode_choice == ModeChoice::FullInstall && app.survey.crm_data_found)) {
        app.data_loss_confirmed = false;
        app.step = WizardStep::Confirm;
      } else {
        app.refresh_on_ready = true;
        app.step = WizardStep::Ready;
      }
      break;
    case WizardStep::Confirm:
      // Without the tick the step stays put, even if the handler is called without the disabled
      // button.
      if (!app.data_loss_confirmed) break;
      app.refresh_on_ready = true;
      app.step = WizardStep::Ready;
      break;
    case WizardStep::Ready:
      start_job(app);
      break;
    case WizardStep::Failed:
      retry_job(app);
      break;
    case WizardStep::Work:
    case WizardStep::Finish:
      break;
  }
}

void on_back(InstallerApp& app) {
  switch (app.step) {
    case WizardStep::Mode:
      app.step = WizardStep::Welcome;
      break;
    case WizardStep::Confirm:
      app.step = WizardStep::Mode;
      break;
    case WizardStep::Ready:
      // Mirrors the forward route: no data goes back to Welcome, Update to Mode, and the other
      // choices to Confirm.
      if (!app.survey.crm_data_found) {
        app.step = WizardStep::Welcome;
      } else if (app.mode_choice == ModeChoice::Update) {
        app.step = WizardStep::Mode;
      } else {
        app.step = WizardStep::Confirm;
      }
      break;
    case WizardStep::Failed:
      // Leaving Failed clears the failure texts and drops the worker channel before Ready is shown
      // again.
      app.refresh_on_ready = true;
      app.failure_title.clear();
      app.failure_advice.clear();
      app.failure_detail.clear();
      app.worker_events.reset();
      app.step = WizardStep::Ready;
      break;
    default:
      break;
  }
}

void on_finish(InstallerApp& app, UiContext& ui) {
  // After a removal nothing is launched, and the folder fields are not applied.
  if (app.mode_choice != ModeChoice::FullRemoval) {
    apply_folder_fields(app.survey);
    if (app.launch_after_finish && app.survey.paths) {
      // A failed start shows nothing: the window closes all the same.
      (void)launch_application(app.survey.paths->exe_path, app.survey.paths->program_dir);
    }
  }
  ui.close_requested = true;
}

void show_navigation_bar(InstallerApp& app, UiContext& ui) {
  // The running check is asked only on Ready; every other step passes false.
  bool app_running = app.step == WizardStep::Ready && app_running_now(app);
  if (style::button("Отмена", style::ButtonStyle::Secondary)) ui.close_requested = true;

  ForwardButton fwd = forward_button(app, app_running);
  // Right to left: the forward button at the right edge, "Назад" before it.
  ImGuiStyle& st = ImGui::GetStyle();
  ImGui::PushFont(style::font(style::Face::Regular, 14));
  auto width_of = [&](std::string_view s) {
    // Each width is the text at the 14 px Regular font plus 14 px on each side.
    return ImGui::CalcTextSize(s.data(), s.data() + s.size()).x + 2 * style::px(14);
  };
  float fwd_w = width_of(fwd.label);
  // The back width includes the 8 px gap to the forward button.
  float back_w = has_back(app.step) ? width_of("Назад") + style::px(8) : 0.0f;
  ImGui::PopFont();
  float right = ImGui::GetWindowContentRegionMax().x;
  // The buttons start at right − fwd_w − back_w, so the forward button ends at the content
  // region's right edge.
  ImGui::SameLine(right - fwd_w - back_w);
  (void)st;
  bool back_clicked = false;
  if (has_back(app.step)) {
    back_clicked = style::button("Назад", style::ButtonStyle::Secondary);
    ImGui::SameLine(0.0f, style::px(8));
  }
  bool fwd_clicked = style::button(
      fwd.label, fwd.danger ? style::ButtonStyle::Danger : style::ButtonStyle::Primary, fwd.enabled,
      fwd.disabled_tooltip);
  // Clicks are applied only after both buttons are drawn, so the whole bar shows the same step.
  // Back is checked first.
  if (back_clicked) {
    on_back(app);
  } else if (fwd_clicked) {
    on_forward(app);
  }
}

// Returns false and does nothing until clicked; a click runs on_finish, which also asks for the
// window to close.
bool finish_button(InstallerApp& app, UiContext& ui) {
  if (!style::button("Готово", style::ButtonStyle::Primary)) return false;
  on_finish(app, ui);
  return true;
}

}  // namespace kavro
