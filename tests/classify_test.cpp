/*
 * Checks classify_failure, which maps an installer failure detail to a FailureAdvice title and
 * advice. kRules holds the eight expected rule texts in order, and fallback_for builds the
 * expected catch-all text, so each table row only names a rule number and the test compares both
 * fields. The cases show four rules. Matching ignores letter case. Rules are tried in order and
 * the first match wins. An OS error code counts only when no digit follows it. The fallback
 * repeats the detail unchanged, including empty and non-UTF-8 input.
 */
#include "failure/classify.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kavro {
namespace {

// The eight rules' texts, in rule order (index 0 is rule 1).
const FailureAdvice kRules[] = {
    {"Файл программы занят другим процессом.",
     "Закройте Kavro CRM (проверьте значок в трее и диспетчер задач), затем нажмите «Назад» — "
     "состояние обновится — и снова «Установить». Можно сразу нажать «Повторить» после "
     "закрытия программы."},
    {"Нет доступа к папке установки.",
     "Закройте Kavro CRM, убедитесь, что папка не открыта в проводнике, и повторите установку."},
    {"Недостаточно места на диске.", "Освободите место на диске и повторите установку."},
    {"Kavro CRM уже запущена.",
     "Закройте все окна CRM (проверьте трей и диспетчер задач: dalvo-crm.exe), затем нажмите "
     "«Назад» или «Повторить». Одновременно может работать только одна копия программы."},
    {"На компьютере уже есть другая копия программы.",
     "Выберите режим «Обновление», укажите основную папку программы и включите «Удалить лишние "
     "копии перед установкой». Либо сначала нажмите «Удалить лишние копии сейчас» на шаге "
     "«Готово»."},
    {"Не удалось удалить лишнюю копию программы.",
     "Закройте Kavro CRM и повторите. Если не помогает — удалите лишнюю папку вручную (файл "
     "dalvo-crm.exe) или нажмите «Удалить лишние копии сейчас» на предыдущем шаге."},
    {"Конфликт папки данных.",
     "На этом компьютере уже есть данные CRM в стандартной папке. Для установки в другую папку "
     "данных выберите «Полную установку» или укажите существующую папку данных."},
    {"Не удалось удалить локальные данные.",
     "Закройте Kavro CRM и повторите установку. Если не помогает — перезагрузите компьютер."},
};

// Zero can serve as the marker because real rules are numbered from 1, so Case::rule holds either
// kind of value.
constexpr int kFallback = 0;

// Builds the expected fallback by placing the detail verbatim between fixed texts; with an empty
// detail the prefix runs straight into the two newlines.
FailureAdvice fallback_for(const std::string& detail) {
  return {"Не удалось завершить установку.",
          "Техническая информация: " + detail +
              "\n\nПопробуйте закрыть Kavro CRM, вернуться назад и установить снова."};
}

// One table row: the raw failure text and the rule it must select.
struct Case {
  std::string detail;
  int rule;  // 1..8, or kFallback
};

TEST(ClassifyFailureTest, FirstMatchingRuleDecides) {
  // Several rows match more than one rule, and each expects the lowest-numbered one. For example,
  // "(os error 50)" and "(os error 53)" start with the code 5 but fall back, and "(os error 321)"
  // does not count as 32.
  const std::vector<Case> cases = {
      // File in use.
      {"запись программы: The process cannot access the file because it is being used by "
       "another process. (os error 32)",
       1},
      {"не удалось удалить лишнюю копию в \"C:\\Old\\KavroCRM\": Процесс не может получить "
       "доступ к файлу, так как этот файл занят другим процессом. (os error 32)",
       1},
      {"не удалось удалить данные в \"C:\\d\": FILE IS BEING USED BY ANOTHER PROCESS", 1},
      // Access denied.
      {"запись программы: Отказано в доступе. (os error 5)", 2},
      {"запись иконки: Access is denied. (os error 5)", 2},
      {"не удалось удалить данные: ОТКАЗАНО В ДОСТУПЕ", 2},
      // Disk full.
      {"запись иконки: There is not enough space on the disk. (os error 112)", 3},
      {"запись конфигурации путей: НЕДОСТАТОЧНО МЕСТА на диске", 3},
      {"Disk Full", 3},
      // Code words, in any letter case.
      {"CRM_RUNNING: Kavro CRM запущена", 4},
      {"crm_running: Kavro CRM запущена", 4},
      {"parallel_install: найдены другие копии", 5},
      {"other_install: C:\\x", 5},
      {"data_conflict: данные в \"C:\\parallel_install\\data\"", 5},  // rule 5 comes first
      {"data_conflict: данные CRM уже есть в \"C:\\Users\\a\\AppData\\Roaming\"", 7},
      {"DATA_CONFLICT", 7},
      // Removals without a known system error.
      {"не удалось удалить лишнюю копию в \"D:\\Kavro\": Неизвестная ошибка (os error 1234)", 6},
      {"НЕ УДАЛОСЬ УДАЛИТЬ ЛИШНЮЮ КОПИЮ в \"D:\\K\"", 6},
      {"не удалось удалить данные в \"C:\\d\": The directory is not empty. (os error 145)", 8},
      {"Не удалось удалить данные: x", 8},
      // A code counts only as a whole number.
      {"запись программы: x (os error 5)", 2},
      {"запись программы: x (os error 50)", kFallback},
      {"запись программы: x (os error 53)", kFallback},
      {"запись программы: x (os error 32)", 1},
      {"запись программы: x (os error 321)", kFallback},
      // A code at the very end of the text (a fuzzing finding: the match
      // must not depend on what follows it, only on whether a digit does).
      {"запись программы: os error 5", 2},
      {"запись программы: os error 55", kFallback},
      {"запись иконки: x (os error 1125)", kFallback},
      {"запись иконки: x (os error 112)", 3},
      {"не удалось удалить копию в \"C:\\os error 53\": x (os error 5)", 2},  // a later whole one
      // Everything else.
      {"не удалось удалить копию в \"C:\\x\": The directory is not empty. (os error 145)",
       kFallback},
      {"не удалось определить папки установки", kFallback},
      {"переменная окружения APPDATA не задана", kFallback},
      {"", kFallback},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.detail);
    // Rule n sits at kRules[n - 1], so rule 4 reads kRules[3]. A fallback expectation is built
    // from this row's own detail, because the fallback text embeds it.
    const FailureAdvice want = c.rule == kFallback ? fallback_for(c.detail) : kRules[c.rule - 1];
    const FailureAdvice got = classify_failure(c.detail);
    // Title and advice are compared separately, so a failure shows which field differs.
    EXPECT_EQ(got.title, want.title);
    EXPECT_EQ(got.advice, want.advice);
  }
}

TEST(ClassifyFailureTest, FallbackRepeatsTheDetailUnchanged) {
  // The expected text is spelled out literally to pin the exact joining: a colon and a space
  // before the detail, and a blank line after it.
  EXPECT_EQ(classify_failure("не удалось определить папки установки").advice,
            "Техническая информация: не удалось определить папки установки\n\n"
            "Попробуйте закрыть Kavro CRM, вернуться назад и установить снова.");
  EXPECT_EQ(classify_failure("").advice,
            "Техническая информация: \n\n"
            "Попробуйте закрыть Kavro CRM, вернуться назад и установить снова.");
  // Not lower-cased, invalid bytes and all.
  const std::string odd = "Ошибка В \"C:\\ЁЖ\xFF\" (0x80070057)";
  // The expectation is built from the unmodified string, so the detail must pass through byte for
  // byte, including the non-UTF-8 byte.
  EXPECT_EQ(classify_failure(odd).advice, fallback_for(odd).advice);
}

}  // namespace
}  // namespace kavro
