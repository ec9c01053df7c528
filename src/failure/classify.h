// Turns a failure text into the title and advice the Failure page shows.
//
// Pure function of the text; called on the window thread.
#pragma once

#include <string>
#include <string_view>

namespace kavro {

struct FailureAdvice {
  std::string title;   // one short sentence ending in a full stop
  std::string advice;  // one or more sentences
};

// First matching rule wins (needles tested on the lower-cased detail, Latin
// and Cyrillic alike); unknown texts get the fallback, whose advice repeats
// the detail unchanged.
FailureAdvice classify_failure(std::string_view detail);

}  // namespace kavro
