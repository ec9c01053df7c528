/*
 * Implements the text helpers on one shared UTF-8 step decoder. Each function walks its input with
 * decode, moves on by the step's length, and then keeps the bytes, re-encodes the code point with
 * append_utf8, or writes U+FFFD for an ill-formed step. The allow_surrogates flag sets whether an
 * encoded surrogate is one step or ill-formed: display_form and to_utf16 accept the generalised
 * form, while is_valid_utf8, trim_white_space and to_lower do not.
 */
#include "platform/text.h"

#include <cstddef>

namespace kavro::text {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// One decoded step over UTF-8 bytes. `ok` is false for an ill-formed
// sequence; `length` is then the length of its maximal valid prefix (at least
// one byte), which is what one U+FFFD stands for.
struct Step {
  char32_t code = 0;
  std::size_t length = 1;
  bool ok = false;
};

bool is_continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

bool is_surrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// Decodes the sequence at `i`. With `allow_surrogates` the three-byte forms
// of U+D800..U+DFFF (generalised UTF-8) are accepted as code points.
Step decode(std::string_view s, std::size_t i, bool allow_surrogates) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) return {b0, 1, true};

  // lo and hi bound only the first byte after the lead. They reject overlong forms (E0 needs
  // A0..BF, F0 needs 90..BF) and values above U+10FFFF (F4 needs 80..8F). Without allow_surrogates
  // they also reject the surrogate range (ED needs 80..9F).
  std::size_t need = 0;
  unsigned char lo = 0x80;
  unsigned char hi = 0xBF;
  char32_t code = 0;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 1;
    code = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 2;
    code = b0 & 0x0F;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED && !allow_surrogates) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 3;
    code = b0 & 0x07;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    return {};  // stray continuation byte, C0, C1 or F5..FF
  }

  std::size_t length = 1;
  for (std::size_t k = 0; k < need; ++k) {
    // Input that ends inside a sequence is ill-formed, with the bytes read so far as its length,
    // so a trailing E2 82 counts as one U+FFFD of two bytes.
    if (i + length >= s.size()) return {0, length, false};
    const auto b = static_cast<unsigned char>(s[i + length]);
    // A first byte outside [lo, hi] fails with length 1, so E0 80 gives two steps: the lead, then
    // a stray continuation byte.
    const bool fits = k == 0 ? (b >= lo && b <= hi) : is_continuation(b);
    if (!fits) return {0, length, false};
    code = (code << 6) | (b & 0x3F);
    ++length;
  }
  return {code, length, true};
}

// There is no range check: callers pass decoded code points, lower_letter results or UTF-16 units,
// all at most U+10FFFF. A surrogate comes out in its three-byte generalised form.
void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Simple lower-case mapping of Latin and Cyrillic capitals; anything else
// maps to itself.
char32_t lower_letter(char32_t c) {
  if (c >= U'A' && c <= U'Z') return c + 0x20;
  if (c < 0xC0) return c;
  // Latin-1 Supplement: À..Þ except the multiplication sign.
  if (c <= 0xDE) return c == 0xD7 ? c : c + 0x20;
  // Latin Extended-A.
  if (c >= 0x0100 && c <= 0x017F) {
    if (c == 0x0130) return U'i';    // İ
    if (c == 0x0178) return 0x00FF;  // Ÿ
    // In even_pairs each capital is at an even code point with its small letter after it (U+0104
    // to U+0105). In odd_pairs the capital is odd (U+0141 to U+0142).
    const bool even_pairs = (c <= 0x0137 && c != 0x0131) || (c >= 0x014A && c <= 0x0177);
    const bool odd_pairs = (c >= 0x0139 && c <= 0x0148) || (c >= 0x0179 && c <= 0x017E);
    if (even_pairs && c % 2 == 0) return c + 1;
    if (odd_pairs && c % 2 == 1) return c + 1;
    return c;
  }
  // Cyrillic and Cyrillic Supplement.
  if (c >= 0x0400 && c <= 0x040F) return c + 0x50;  // Ѐ..Џ, including Ё
  if (c >= 0x0410 && c <= 0x042F) return c + 0x20;  // А..Я
  if (c == 0x04C0) return 0x04CF;                   // Ӏ
  const bool even_pairs =
      (c >= 0x0460 && c <= 0x0481) || (c >= 0x048A && c <= 0x04BF) || (c >= 0x04D0 && c <= 0x052F);
  if (even_pairs && c % 2 == 0) return c + 1;
  if (c >= 0x04C1 && c <= 0x04CE && c % 2 == 1) return c + 1;
  return c;
}

}  // namespace

bool is_valid_utf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const Step step = decode(s, i, false);
    if (!step.ok) return false;
    i += step.length;
  }
  return true;
}

std::string display_form(std::string_view path) {
  std::string out;
  out.reserve(path.size());
  for (std::size_t i = 0; i < path.size();) {
    // Surrogates are decoded as one step so that ED A0 80 becomes a single U+FFFD; strict decoding
    // would fail at A0 and give three.
    const Step step = decode(path, i, true);
    if (step.ok && !is_surrogate(step.code)) {
      out.append(path.substr(i, step.length));
    } else {
      append_utf8(out, kReplacement);
    }
    i += step.length;
  }
  return out;
}

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

std::string trim_white_space(std::string_view s) {
  std::size_t begin = s.size();  // start of the first kept character
  std::size_t end = 0;           // end of the last kept character
  for (std::size_t i = 0; i < s.size();) {
    const Step step = decode(s, i, false);
    if (!(step.ok && is_white_space(step.code))) {
      // While begin equals s.size(), nothing has been kept yet. If every character is white space,
      // begin stays there and end stays 0, which gives the empty result.
      if (begin == s.size()) begin = i;
      end = i + step.length;
    }
    i += step.length;
  }
  if (begin >= end) return {};
  return std::string(s.substr(begin, end - begin));
}

std::string to_lower(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const Step step = decode(s, i, false);
    // Lengths can change (U+0130 is two bytes, 'i' is one), so the reserve is only a hint;
    // ill-formed bytes are copied unchanged.
    if (step.ok) {
      append_utf8(out, lower_letter(step.code));
    } else {
      out.append(s.substr(i, step.length));
    }
    i += step.length;
  }
  return out;
}

bool equals_ascii_ignore_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    char y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 0x20);
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 0x20);
    if (x != y) return false;
  }
  return true;
}

std::u16string to_utf16(std::string_view s) {
  std::u16string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const Step step = decode(s, i, true);
    const char32_t c = step.ok ? step.code : kReplacement;
    if (c < 0x10000) {
      out += static_cast<char16_t>(c);
    } else {
      // Above U+FFFF the value less 0x10000 is split into two ten-bit halves. For U+1F600 that
      // value is 0xF600, which gives D83D DE00.
      out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    }
    i += step.length;
  }
  return out;
}

std::string from_utf16(std::u16string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char32_t u = s[i];
    // Only a high unit directly followed by a low unit is combined; a lone high or low unit goes
    // to the else branch.
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 &&
        s[i + 1] <= 0xDFFF) {
      append_utf8(out, 0x10000 + ((u - 0xD800) << 10) + (s[i + 1] - 0xDC00));
      ++i;
    } else {
      append_utf8(out, u);  // an unpaired surrogate keeps its generalised form
    }
  }
  return out;
}

bool is_valid_utf16(std::u16string_view s) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char16_t u = s[i];
    // A low unit reached here has no high unit before it, because a paired low unit is skipped by
    // the ++i below.
    if (u >= 0xDC00 && u <= 0xDFFF) return false;
    if (u >= 0xD800 && u <= 0xDBFF) {
      if (i + 1 >= s.size() || s[i + 1] < 0xDC00 || s[i + 1] > 0xDFFF) return false;
      ++i;
    }
  }
  return true;
}

}  // namespace kavro::text
