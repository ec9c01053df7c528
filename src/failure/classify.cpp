/*
 * Maps a failure text to a page title and advice by searching the lower-cased text for fixed
 * needles in an ordered rule table. If no needle matches, a generic title is used and its advice
 * quotes the original text. A needle that ends in a digit matches only a whole number, so one
 * error code does not match a longer code that starts the same way.
 */
#include "failure/classify.h"

#include <array>
#include <string>
#include <utility>

#include "platform/text.h"

namespace kavro {
namespace {

// Up to three alternative needles per rule; any one of them appearing selects the rule.
struct Rule {
  std::array<std::string_view, 3> needles;  // lower case; unused places empty
  const char* title;
  const char* advice;
};

// Order matters: the first rule with a needle in the text decides.
const Rule kRules[] = {
    {{"os error 32", "занят другим процессом", "being used by another process"},
     "Файл программы занят другим процессом.",
     "Закройте Kavro CRM (проверьте значок в трее и диспетчер задач), затем нажмите «Назад» — "
     "состояние обновится — и снова «Установить». Можно сразу нажать «Повторить» после "
     "закрытия программы."},
    {{"os error 5", "access is denied", "отказано в доступе"},
     "Нет доступа к папке установки.",
     "Закройте Kavro CRM, убедитесь, что папка не открыта в проводнике, и повторите установку."},
    {{"os error 112", "недостаточно места", "disk full"},
     "Недостаточно места на диске.",
     "Освободите место на диске и повторите установку."},
    {{"crm_running"},
     "Kavro CRM уже запущена.",
     "Закройте все окна CRM (проверьте трей и диспетчер задач: dalvo-crm.exe), затем нажмите "
     "«Назад» или «Повторить». Одновременно может работать только одна копия программы."},
    {{"parallel_install", "other_install"},
     "На компьютере уже есть другая копия программы.",
     "Выберите режим «Обновление», укажите основную папку программы и включите «Удалить лишние "
     "копии перед установкой». Либо сначала нажмите «Удалить лишние копии сейчас» на шаге "
     "«Готово»."},
    {{"не удалось удалить лишнюю копию"},
     "Не удалось удалить лишнюю копию программы.",
     "Закройте Kavro CRM и повторите. Если не помогает — удалите лишнюю папку вручную (файл "
     "dalvo-crm.exe) или нажмите «Удалить лишние копии сейчас» на предыдущем шаге."},
    {{"data_conflict"},
     "Конфликт папки данных.",
     "На этом компьютере уже есть данные CRM в стандартной папке. Для установки в другую папку "
     "данных выберите «Полную установку» или укажите существующую папку данных."},
    {{"не удалось удалить данные"},
     "Не удалось удалить локальные данные.",
     "Закройте Kavro CRM и повторите установку. Если не помогает — перезагрузите компьютер."},
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Whether `needle` occurs in `text`. A needle that ends in a number, such as
// "os error 5", matches only the whole number: not "os error 53".
bool contains(std::string_view text, std::string_view needle) {
  // The needle has at least one character here, because classify_failure skips empty places before
  // calling.
  const bool numeric_end = is_digit(needle.back());
  // Every occurrence is tried, each search starting one past the previous start, so a rejected
  // first hit does not hide a later whole match: in "os error 53; os error 5" the second
  // occurrence matches.
  for (size_t at = text.find(needle); at != std::string_view::npos;
       at = text.find(needle, at + 1)) {
    const size_t end = at + needle.size();
    // Example: needle "os error 5" in "os error 53": end points at '3', a digit, so that hit is
    // rejected; at the end of the text or before ')' it is accepted.
    if (!numeric_end || end == text.size() || !is_digit(text[end])) return true;
  }
  return false;
}

}  // namespace

FailureAdvice classify_failure(std::string_view detail) {
  // Rules are tried in table order and needles in their listed order, so an earlier rule wins even
  // when a later rule's needle comes first in the text.
  const std::string lower = text::to_lower(detail);
  for (const Rule& rule : kRules) {
    for (std::string_view needle : rule.needles) {
      if (!needle.empty() && contains(lower, needle)) {
        return {rule.title, rule.advice};
      }
    }
  }
  // The fallback quotes the detail as given, not the lower-cased copy.
  std::string advice = "Техническая информация: ";
  advice += detail;
  advice += "\n\nПопробуйте закрыть Kavro CRM, вернуться назад и установить снова.";
  return {"Не удалось завершить установку.", std::move(advice)};
}

}  // namespace kavro
