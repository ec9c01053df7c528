// Text helpers shared by every layer: UTF-8 checks, the display form of a
// path, Unicode white-space trimming, lower-casing, and UTF-16 conversion.
//
// Pure functions: no state, callable from any thread.
#pragma once

#include <string>
#include <string_view>

namespace kavro::text {

// Whether the bytes are well-formed UTF-8 (no surrogate code points, no
// overlong forms, nothing above U+10FFFF).
bool is_valid_utf8(std::string_view s);

// The text shown to the user or written to a file for a path: every byte
// sequence that is not well-formed UTF-8, including an encoded unpaired
// surrogate (the generalised UTF-8 of Windows paths), becomes U+FFFD: one
// per encoded surrogate, and otherwise one per longest well-formed beginning
// of a sequence (or per single stray byte).
std::string display_form(std::string_view path);

// Whether the code point has the Unicode White_Space property:
// U+0009..U+000D, U+0020, U+0085, U+00A0, U+1680, U+2000..U+200A, U+2028,
// U+2029, U+202F, U+205F, U+3000.
bool is_white_space(char32_t c);

// The text without leading and trailing white space (as above). Bytes that
// are not valid UTF-8 are never treated as white space.
std::string trim_white_space(std::string_view s);

// Lower case by the Unicode simple mapping for Latin (ASCII and Latin-1,
// Latin Extended-A) and Cyrillic (U+0400..U+052F) letters; every other
// character, and every invalid byte, is kept as it is.
std::string to_lower(std::string_view s);

// Whether two texts are equal with ASCII letters compared without regard to
// case; every other byte must be equal.
bool equals_ascii_ignore_case(std::string_view a, std::string_view b);

// UTF-8 (generalised: an encoded unpaired surrogate becomes that unit) to
// UTF-16. Invalid bytes become U+FFFD, counted as in display_form.
std::u16string to_utf16(std::string_view s);
// UTF-16 to UTF-8; an unpaired surrogate is kept in the generalised form,
// so to_utf16(from_utf16(x)) == x for every x.
std::string from_utf16(std::u16string_view s);
// Whether the UTF-16 text has no unpaired surrogate.
bool is_valid_utf16(std::u16string_view s);

}  // namespace kavro::text
