// What the pages decide, as plain functions of the state.
// Pure; callable from any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "discovery/survey.h"

namespace kavro {

// "Полное удаление CRM с компьютера", "Обновление (данные сохраняются)",
// "Полная установка (данные будут удалены)" or "Первая установка".
std::string_view run_name(ModeChoice mode, bool crm_data_found);

// The progress bar's text: round(progress * 100) in 32-bit float, halves
// away from zero, saturated to 0..UINT32_MAX (NaN and negatives give 0),
// followed by "%".
std::uint32_t progress_percent(float progress);
std::string percent_text(float progress);

// The loss items of the confirmation page for that choice.
const std::vector<std::string_view>& loss_items(ModeChoice mode);
// A loss item or extra copy line: "  • " + text.
std::string bullet_line(std::string_view text);

// The Welcome page's hint: 0 none, 1 green "previous installation",
// 2 amber "program without data".
enum class WelcomeHint { None, PreviousInstallation, ProgramWithoutData };
WelcomeHint welcome_hint(bool crm_data_found, bool program_found);

}  // namespace kavro
