// The text conversions at the platform seam on any bytes: UTF-16 that is
// converted to UTF-8 and back is unchanged (lone surrogates included), valid
// UTF-8 survives the trip through UTF-16, and the display form is valid
// UTF-8 that leaves valid text alone.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "platform/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kavro::text;
  const std::string_view s(reinterpret_cast<const char*>(data), size);

  // The bytes as UTF-16 units, any of them lone surrogates.
  std::u16string units;
  for (size_t i = 0; i + 1 < size; i += 2) {
    units.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
  }
  const std::string narrow = from_utf16(units);
  FUZZ_CHECK(to_utf16(narrow) == units);
  FUZZ_CHECK(is_valid_utf16(units) == is_valid_utf8(narrow));

  // UTF-8 to UTF-16 and back.
  const std::u16string wide = to_utf16(s);
  if (is_valid_utf8(s)) {
    FUZZ_CHECK(is_valid_utf16(wide));
    FUZZ_CHECK(from_utf16(wide) == s);
  }
  FUZZ_CHECK(to_utf16(from_utf16(wide)) == wide);

  // The display form.
  const std::string shown = display_form(s);
  FUZZ_CHECK(is_valid_utf8(shown));
  FUZZ_CHECK(display_form(shown) == shown);
  if (is_valid_utf8(s)) FUZZ_CHECK(shown == s);

  // Trimming and lower-casing keep valid text valid and settle at once.
  const std::string trimmed = trim_white_space(s);
  FUZZ_CHECK(s.find(trimmed) != std::string_view::npos);
  FUZZ_CHECK(trim_white_space(trimmed) == trimmed);
  if (is_valid_utf8(s)) FUZZ_CHECK(is_valid_utf8(trimmed));
  const std::string lower = to_lower(s);
  FUZZ_CHECK(is_valid_utf8(lower) == is_valid_utf8(s));
  FUZZ_CHECK(to_lower(lower) == lower);
  FUZZ_CHECK(equals_ascii_ignore_case(s, s));
  return 0;
}
