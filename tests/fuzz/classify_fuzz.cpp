// Failure classification on any text: one of the known results, the
// fallback repeats the detail exactly, letter case never matters, and
// appending text can only move the result to an earlier rule.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "failure/classify.h"
#include "fuzz_check.h"
#include "platform/text.h"

namespace {

// One detail per rule, in rule order, then the fallback.
constexpr std::string_view kRuleDetails[] = {
    "os error 32",      "os error 5",    "os error 112",
    "crm_running",      "parallel_install", "не удалось удалить лишнюю копию",
    "data_conflict",    "не удалось удалить данные", "",
};
constexpr size_t kRules = std::size(kRuleDetails);

// The rule that gave the advice: its index, or kRules when none is known.
size_t rule_of(const kavro::FailureAdvice& a) {
  static const auto titles = [] {
    std::array<std::string, kRules> t;
    for (size_t i = 0; i < kRules; ++i) t[i] = kavro::classify_failure(kRuleDetails[i]).title;
    return t;
  }();
  for (size_t i = 0; i < kRules; ++i) {
    if (titles[i] == a.title) return i;
  }
  return kRules;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kavro;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t cut = input.find('\0');
  const std::string_view detail = input.substr(0, cut);

  const FailureAdvice advice = classify_failure(detail);
  const size_t rule = rule_of(advice);
  FUZZ_CHECK(rule < kRules);
  const FailureAdvice reference = classify_failure(kRuleDetails[rule]);
  if (rule == kRules - 1) {
    const std::string fallback = reference.advice;
    const std::string_view head = "Техническая информация: ";
    FUZZ_CHECK(advice.advice.starts_with(head));
    FUZZ_CHECK(advice.advice == std::string(head) + std::string(detail) + fallback.substr(head.size()));
  } else {
    FUZZ_CHECK(advice.advice == reference.advice);
  }
  FUZZ_CHECK(rule_of(classify_failure(text::to_lower(detail))) == rule);

  // Text appended keeps every match, so the rule can only move to an earlier
  // one; except digits right after the end, which make another error code
  // ("os error 5" then "3" is "os error 53").
  const std::string_view extra = cut == std::string_view::npos ? "" : input.substr(cut + 1);
  const bool number_goes_on = !extra.empty() && extra.front() >= '0' && extra.front() <= '9';
  if (cut != std::string_view::npos && !number_goes_on && text::is_valid_utf8(extra)) {
    const std::string longer = std::string(detail) + std::string(extra);
    if (text::is_valid_utf8(detail)) FUZZ_CHECK(rule_of(classify_failure(longer)) <= rule);
  }
  return 0;
}
