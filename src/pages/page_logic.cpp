/*
 * Pure decision helpers for the pages: run names, progress percentages, loss item lists, the
 * bullet prefix and the Welcome hint, each computed only from its arguments.
 */
#include "pages/page_logic.h"

#include <cmath>
#include <limits>

namespace kavro {

std::string_view run_name(ModeChoice mode, bool crm_data_found) {
  if (mode == ModeChoice::FullRemoval) return "Полное удаление CRM с компьютера";
  if (crm_data_found && mode == ModeChoice::Update) return "Обновление (данные сохраняются)";
  // With data found, any choice other than Update reaching here counts as a full installation;
  // without data, every non-removal choice is a first installation.
  if (crm_data_found) return "Полная установка (данные будут удалены)";
  return "Первая установка";
}

std::uint32_t progress_percent(float progress) {
  // Computed in 32-bit floating point on purpose: 0.995f * 100 is exactly
  // 99.5 there and goes up to 100.
  const float scaled = progress * 100.0f;
  // NaN compares false with zero, so it needs its own test to avoid reaching the rounding and the
  // cast.
  if (std::isnan(scaled) || scaled <= 0.0f) return 0;
  const float rounded = std::round(scaled);  // halves away from zero
  // 2^32 as a float; everything from there on saturates.
  if (rounded >= 4294967296.0f) return std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(rounded);
}

std::string percent_text(float progress) {
  return std::to_string(progress_percent(progress)) + "%";
}

const std::vector<std::string_view>& loss_items(ModeChoice mode) {
  static const std::vector<std::string_view> kRemoval = {
      "все копии программы Kavro CRM на этом компьютере",
      "база данных CRM (задачи, лиды, комментарии, файлы)",
      "ключ устройства и локальные настройки",
      "ярлык на рабочем столе",
  };
  static const std::vector<std::string_view> kFullInstall = {
      "база данных CRM (задачи, лиды, комментарии)",
      "ключ устройства",
      "локальные настройки приложения",
  };
  return mode == ModeChoice::FullRemoval ? kRemoval : kFullInstall;
}

std::string bullet_line(std::string_view text) {
  std::string line = "  • ";
  line += text;
  return line;
}

WelcomeHint welcome_hint(bool crm_data_found, bool program_found) {
  if (crm_data_found) return WelcomeHint::PreviousInstallation;
  if (program_found) return WelcomeHint::ProgramWithoutData;
  return WelcomeHint::None;
}

}  // namespace kavro
