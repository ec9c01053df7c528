/*
 * Draws each frame as one undecorated window over the main viewport's work area. It holds a header
 * with the optional logo, the step indicator and wrapping step list, the body chosen by app.step,
 * the navigation bar when that step has one, and a footer. Titles and the current index come from
 * step_titles and step_index for the mode choice and whether CRM data was found. The indicator and
 * list are drawn muted and then given to the accessibility tree as one text covering their
 * rectangle, which also names the page.
 */
#include "shell/frame.h"

#include <algorithm>

#include "a11y/tree.h"
#include "imgui.h"
#include "imgui_internal.h"
#include "pages/pages.h"
#include "shell/navigation.h"
#include "shell/style.h"

namespace kavro {
namespace {

using style::px;

// The row is as tall as the taller of the logo and the two text lines, and each is centred
// vertically in it. Without a logo the row is just the text height, and the text starts at the
// left edge.
void show_header(const InstallerApp& app) {
  ImGui::BeginGroup();
  float name_h = style::font(style::Face::Strong, style::kProductNameSize)->FontSize;
  float version_h = style::font(style::Face::Regular, 13)->FontSize;
  float text_h = name_h + ImGui::GetStyle().ItemSpacing.y + version_h;
  float logo_h = px(56);
  float row_h = app.logo ? std::max(logo_h, text_h) : text_h;
  ImVec2 origin = ImGui::GetCursorScreenPos();
  float text_x = origin.x;
  if (app.logo) {
    ImGui::SetCursorScreenPos(ImVec2(origin.x, origin.y + (row_h - logo_h) / 2));
    ImGui::Image(static_cast<ImTextureID>(*app.logo), ImVec2(logo_h, logo_h));
    text_x += logo_h + px(12);
  }
  ImGui::SetCursorScreenPos(ImVec2(text_x, origin.y + (row_h - text_h) / 2));
  ImGui::BeginGroup();
  style::label(style::kProductName, style::kProductNameSize, style::kTextDark,
               style::Face::Strong);
  style::label("Установщик · версия 1.0.1", 13, style::kTextMuted);
  ImGui::EndGroup();
  // The cursor goes back to the row's origin, and a 1-wide dummy of the row height makes the outer
  // group span the whole row. This way the next item starts below the row, whichever part was
  // taller.
  ImGui::SetCursorScreenPos(ImVec2(origin.x, origin.y));
  ImGui::Dummy(ImVec2(1, row_h));
  ImGui::EndGroup();
}

// Draws a 20 px circle: accent for the current step, success for done ones, pending for the rest.
// Done steps carry "OK" and the current one its 1-based number. Pending ones get no text because f
// stays null.
void show_step_marker(std::size_t i, std::size_t current) {
  ImVec2 p = ImGui::GetCursorScreenPos();
  ImGui::Dummy(ImVec2(px(20), px(20)));  // reacts to nothing
  ImVec2 c(p.x + px(10), p.y + px(10));
  ImU32 fill = i == current ? style::kAccent : (i < current ? style::kSuccess : style::kStepPending);
  ImDrawList* dl = ImGui::GetWindowDrawList();
  dl->AddCircleFilled(c, px(8), fill, 24);
  std::string text;
  ImFont* f = nullptr;
  if (i < current) {
    text = "OK";
    f = style::font(style::Face::Regular, 8);
  } else if (i == current) {
    text = std::to_string(i + 1);
    f = style::font(style::Face::Regular, 10);
  }
  if (f) {
    // The text is centred on the circle by its measured size.
    ImVec2 size = f->CalcTextSizeA(f->FontSize, FLT_MAX, 0.0f, text.c_str());
    dl->AddText(f, f->FontSize, ImVec2(c.x - size.x / 2, c.y - size.y / 2), style::kWhite,
                text.c_str());
  }
}

// Each group is as wide as the wider of the 20 px marker and its title.
void show_step_list(const InstallerApp& app) {
  auto titles = step_titles(app.mode_choice, app.survey.crm_data_found);
  std::size_t current = step_index(app.step, app.mode_choice, app.survey.crm_data_found);
  ImFont* title_font = style::font(style::Face::Regular, 10);
  float left = ImGui::GetCursorScreenPos().x;
  float right = left + ImGui::GetContentRegionAvail().x;
  for (std::size_t i = 0; i < titles.size(); ++i) {
    std::string_view t = titles[i];
    float w = std::max(px(20), title_font->CalcTextSizeA(title_font->FontSize, FLT_MAX, 0.0f,
                                                         t.data(), t.data() + t.size())
                                    .x);
    if (i > 0) {
      // Wrap the row when the next group does not fit.
      ImGui::SameLine(0.0f, px(6));
      // For example, with right at 500, a cursor at 460 after SameLine and w = 60, the group moves
      // to a new line.
      if (ImGui::GetCursorScreenPos().x + w > right) ImGui::NewLine();
    }
    ImGui::BeginGroup();
    show_step_marker(i, current);
    style::label(t, 10, i == current ? style::kTextDark : style::kTextFaint);
    ImGui::EndGroup();
  }
}

// Ready receives the native window handle, and Finish receives the whole UI context.
void show_page_body(InstallerApp& app, UiContext& ui) {
  switch (app.step) {
    case WizardStep::Welcome:
      show_welcome_page(app);
      break;
    case WizardStep::Mode:
      show_mode_page(app);
      break;
    case WizardStep::Confirm:
      show_confirm_page(app);
      break;
    case WizardStep::Ready:
      show_ready_page(app, ui.window_handle);
      break;
    case WizardStep::Work:
      show_work_page(app);
      break;
    case WizardStep::Finish:
      show_finish_page(app, ui);
      break;
    case WizardStep::Failed:
      show_failure_page(app);
      break;
  }
}

}  // namespace

// The index is zero-based and shown one-based: index 1 with count 4 gives "Шаг 2 из 4".
std::string step_indicator_text(std::size_t index, std::size_t count) {
  return "Шаг " + std::to_string(index + 1) + " из " + std::to_string(count);
}

std::string spoken_step_text(std::size_t index, std::span<const std::string_view> titles) {
  std::string text = step_indicator_text(index, titles.size());
  // An index past the end keeps only the indicator: index 5 with count 4 gives "Шаг 6 из 4".
  if (index < titles.size()) {
    text += ": ";
    text += titles[index];
  }
  return text;
}

// The titles are joined with ", ", and an empty list gives just "Шаги: ".
std::string spoken_step_list(std::span<const std::string_view> titles) {
  std::string text = "Шаги: ";
  for (std::size_t i = 0; i < titles.size(); ++i) {
    if (i > 0) text += ", ";
    text += titles[i];
  }
  return text;
}

void show_frame(InstallerApp& app, UiContext& ui) {
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(vp->WorkPos);
  ImGui::SetNextWindowSize(vp->WorkSize);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(px(28), px(24)));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  ImGui::PushStyleColor(ImGuiCol_WindowBg, style::kWindowBackground);
  ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                           ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoScrollWithMouse |
                           ImGuiWindowFlags_NoBringToFrontOnFocus;
  ImGui::Begin("##central_panel", nullptr, flags);
  // These are popped right after Begin: the window takes its padding, rounding, border and
  // background there, so they do not apply to the widgets inside.
  ImGui::PopStyleColor();
  ImGui::PopStyleVar(3);

  show_header(app);
  style::space(14);
  auto titles = step_titles(app.mode_choice, app.survey.crm_data_found);
  std::size_t index = step_index(app.step, app.mode_choice, app.survey.crm_data_found);
  // The top-left of the indicator block; together with the last item's max corner it bounds the
  // accessible text.
  const ImVec2 steps_top = ImGui::GetCursorScreenPos();
  {
    a11y::Muted read_as_one;  // the indicator and the list are one text
    style::label(step_indicator_text(index, titles.size()), 12, style::kTextMuted);
    style::space(8);
    show_step_list(app);
  }
  std::string steps_read = spoken_step_text(index, titles);
  // The page is named before steps_read is moved into add_text.
  a11y::set_page(steps_read);
  a11y::add_text(std::move(steps_read), spoken_step_list(titles), steps_top,
                 ImGui::GetItemRectMax());
  style::space(16);
  ImGui::Separator();
  style::space(16);

  // The step is saved before the body is drawn, because a page may change app.step in this frame.
  // The bar is then chosen for the page that was actually drawn.
  WizardStep drawn_step = app.step;
  show_page_body(app, ui);

  if (has_navigation_bar(drawn_step)) {
    style::space(16);
    show_navigation_bar(app, ui);
  }
  style::space(12);
  ImGui::Separator();
  style::space(8);
  style::label("Kavro CRM", 11, style::kTextFaint);
  ImGui::End();
}

}  // namespace kavro
