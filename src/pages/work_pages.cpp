/*
 * Draws the pages shown during and after the job: the Work page with a progress bar, busy sweep,
 * spinner and status line; the Finish page with the report and a finish button flush right; and
 * the Failure page with its title, advice and an optional code. The Work and Finish titles depend
 * on whether the mode is full removal. The sweep and spinner read ImGui::GetTime each frame, so
 * they move only while frames keep being drawn.
 */
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>

#include "a11y/tree.h"
#include "imgui_internal.h"
#include "pages/page_logic.h"
#include "pages/page_widgets.h"
#include "pages/pages.h"
#include "shell/navigation.h"
#include "shell/style.h"

namespace kavro {
namespace {

// The bar's fill: progress limited to 0..1 (not-a-number counts as 0).
float bar_fraction(float progress) {
  // std::clamp passes NaN through unchanged because every comparison with it is false, so NaN is
  // caught first.
  if (std::isnan(progress)) return 0.0f;
  return std::clamp(progress, 0.0f, 1.0f);
}

// A soft highlight sweeping across the last item, the bar's busy look. The
// main loop redraws continuously on the Work page, which keeps it moving.
void busy_sweep() {
  const ImVec2 min = ImGui::GetItemRectMin();
  const ImVec2 max = ImGui::GetItemRectMax();
  const float width = max.x - min.x;
  // An item of zero width has nothing to sweep.
  if (width <= 0.0f) return;
  const float period = 1.6f;
  // t runs from 0 to 1 over each 1.6-second period; at 2.4 s, fmod gives 0.8 and t is 0.5.
  const float t = static_cast<float>(std::fmod(ImGui::GetTime(), period)) / period;
  const float band = width * 0.25f;
  // The band starts fully left of the bar and ends at its right edge, so it enters and leaves
  // smoothly; with width 400 the band is 100, and at t = 0.5, x = min.x + 150.
  const float x = min.x - band + t * (width + band);
  const ImU32 clear = IM_COL32(255, 255, 255, 0);
  const ImU32 light = IM_COL32(255, 255, 255, 90);
  ImDrawList* dl = ImGui::GetWindowDrawList();
  dl->PushClipRect(min, max, true);
  // Two gradients: transparent to light across the band's left half, then light back to
  // transparent across its right half.
  dl->AddRectFilledMultiColor(ImVec2(x, min.y), ImVec2(x + band * 0.5f, max.y), clear, light, light,
                              clear);
  dl->AddRectFilledMultiColor(ImVec2(x + band * 0.5f, min.y), ImVec2(x + band, max.y), light, clear,
                              clear, light);
  dl->PopClipRect();
}

// A three-quarter ring turning with time, `size` logical pixels square.
void spinner(float size) {
  const float side = style::px(size);
  const ImVec2 pos = ImGui::GetCursorScreenPos();
  // Dummy reserves the square in the layout; the ring is drawn over it afterwards, and not at all
  // when the square is out of view.
  ImGui::Dummy(ImVec2(side, side));
  if (!ImGui::IsItemVisible()) return;
  const float thickness = style::px(2.0f);
  const ImVec2 centre(pos.x + side * 0.5f, pos.y + side * 0.5f);
  // The radius is shrunk by the stroke thickness so the ring stays inside the square.
  const float radius = side * 0.5f - thickness;
  // Six radians per second; the arc spans 1.5π, three quarters of a turn, drawn with 24 segments.
  const float start = static_cast<float>(ImGui::GetTime()) * 6.0f;
  ImDrawList* dl = ImGui::GetWindowDrawList();
  dl->PathArcTo(centre, radius, start, start + IM_PI * 1.5f, 24);
  dl->PathStroke(style::kAccent, 0, thickness);
}

}  // namespace

void show_work_page(InstallerApp& app) {
  const bool removal = app.mode_choice == ModeChoice::FullRemoval;
  pages::title(removal ? "Идёт удаление…" : "Идёт установка…");
  style::space(14);

  const float fraction = bar_fraction(app.progress);
  // The overlay text comes from the raw progress, not the clamped fraction, and doubles as the
  // accessibility text.
  const std::string overlay = percent_text(app.progress);
  ImGui::PushFont(style::font(style::Face::Regular, style::kPlainSize));
  // A width of -FLT_MIN stretches the bar to the right edge of the content area; height 0 uses the
  // default frame height.
  ImGui::ProgressBar(fraction, ImVec2(-FLT_MIN, 0.0f), overlay.c_str());
  a11y::progress(overlay);
  ImGui::PopFont();
  // The sweep is drawn over the bar just submitted and stops once the bar is full.
  if (fraction < 1.0f) busy_sweep();
  style::space(10);

  // Spinner and status text in one row, the text centred on the spinner.
  const ImVec2 row = ImGui::GetCursorScreenPos();
  spinner(18.0f);
  ImGui::SameLine(0.0f, style::px(8.0f));
  const float text_height = style::font(style::Face::Regular, 13.0f)->FontSize;
  // The text moves down by half the height difference; an 18 px spinner beside a 13 px font gives
  // an offset of 2.5. A font taller than the spinner gets no negative shift.
  const float offset = std::max(0.0f, (style::px(18.0f) - text_height) * 0.5f);
  ImGui::SetCursorScreenPos(ImVec2(ImGui::GetCursorScreenPos().x, row.y + offset));
  style::label(app.status_text, 13.0f, style::kTextBody);
  // The row ends below the taller of the two.
  const float bottom = std::max(row.y + style::px(18.0f), ImGui::GetItemRectMax().y);
  // Putting x back at the row's start and adding the item spacing lets the following items flow as
  // if the row were one item.
  ImGui::SetCursorScreenPos(ImVec2(row.x, bottom + ImGui::GetStyle().ItemSpacing.y));

  style::space(12);
  style::label("Не закрывайте окно до завершения установки.", 12.0f, style::kTextFaint,
               style::Face::Italic);
}

void show_finish_page(InstallerApp& app, UiContext& ui) {
  const bool removal = app.mode_choice == ModeChoice::FullRemoval;
  pages::title(removal ? "Удаление завершено успешно!" : "Установка завершена успешно!",
               style::kSuccess);
  style::space(12);
  style::begin_card();
  for (const std::string& line : app.report) style::label(line, 12.0f, style::kTextBody);
  style::end_card();
  if (!removal) {
    style::space(12);
    // Only an install offers to launch the program; the checkbox writes straight into
    // app.launch_after_finish.
    ImGui::Checkbox("Запустить Kavro CRM сейчас", &app.launch_after_finish);
  }
  style::space(16);

  // "Готово" at the right edge of the row.
  ImGui::PushFont(style::font(style::Face::Regular, 14.0f));
  // The button's width is taken as its label plus 14 px of padding on each side, measured in the
  // 14 px regular font.
  const float button_width = ImGui::CalcTextSize("Готово").x + 2.0f * style::px(14.0f);
  ImGui::PopFont();
  // A window too narrow for the button clamps the gap to 0, leaving the button at the row's start.
  const float gap = std::max(0.0f, pages::row_available_width() - button_width);
  ImGui::SetCursorPosX(ImGui::GetCursorPosX() + gap);
  finish_button(app, ui);
}

void show_failure_page(InstallerApp& app) {
  pages::title(app.failure_title, style::kDanger);
  style::space(10);
  style::begin_card();
  style::label(app.failure_advice, 14.0f, style::kTextBody);
  // The code line appears only when there is detail text.
  if (!app.failure_detail.empty()) {
    style::space(8);
    style::label("Код: " + app.failure_detail, 11.0f, style::kTextFaint, style::Face::Mono);
  }
  style::end_card();
}

}  // namespace kavro
