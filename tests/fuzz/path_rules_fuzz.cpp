// Path comparison on any pair of texts, in both syntaxes: reflexive,
// symmetric, and equal paths have equal display forms and equal parents.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "discovery/path_rules.h"
#include "fuzz_check.h"
#include "platform/text.h"

namespace {

void check(kavro::PathSyntax syntax, const std::string& a, const std::string& b) {
  using namespace kavro;
  FUZZ_CHECK(paths_equal_in(syntax, a, a));
  const bool equal = paths_equal_in(syntax, a, b);
  FUZZ_CHECK(equal == paths_equal_in(syntax, b, a));
  if (!equal) return;
  FUZZ_CHECK(paths_equal_in(syntax, text::display_form(a), text::display_form(b)));
  const auto pa = parent_path_in(syntax, a);
  const auto pb = parent_path_in(syntax, b);
  FUZZ_CHECK(pa.has_value() == pb.has_value());
  if (pa) FUZZ_CHECK(paths_equal_in(syntax, *pa, *pb));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  const std::string a = input.ConsumeRandomLengthString(1024);
  const std::string b = input.ConsumeRemainingBytesAsString();
  check(kavro::PathSyntax::Windows, a, b);
  check(kavro::PathSyntax::Posix, a, b);
  return 0;
}
