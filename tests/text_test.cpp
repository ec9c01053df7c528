#include "platform/text.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace kavro::text {
namespace {

const std::string kFffd = "\uFFFD";
// Byte sequences that are not UTF-8, named so that a following letter is not
// read as part of a hex escape.
const std::string kLoneD800 = "\xED\xA0\x80";  // generalised UTF-8 of U+D800
const std::string kByteFf = "\xFF";

struct Utf8Case {
  std::string bytes;
  bool valid;
  std::string display;
};

TEST(Utf8Test, ValidityAndDisplayForm) {
  const std::vector<Utf8Case> cases = {
      {"", true, ""},
      {"C:\\Users\\a", true, "C:\\Users\\a"},
      {"C:\\Пользователи\\Ёжик", true, "C:\\Пользователи\\Ёжик"},
      {"\xF0\x9F\x98\x80", true, "\xF0\x9F\x98\x80"},  // U+1F600
      {"\xF4\x8F\xBF\xBF", true, "\xF4\x8F\xBF\xBF"},  // U+10FFFF
      {"\xED\x9F\xBF", true, "\xED\x9F\xBF"},          // U+D7FF
      {"\uFEFFx", true, "\uFEFFx"},                    // BOM is a character
      // An encoded unpaired surrogate is one unit: one replacement.
      {"C:\\" + kLoneD800 + "x", false, "C:\\" + kFffd + "x"},
      {"\xED\xBF\xBF", false, kFffd},
      // An encoded pair (CESU-8) is two unpaired units.
      {"\xED\xA0\xBD\xED\xB8\x80", false, kFffd + kFffd},
      {"a" + kByteFf + "b", false, "a" + kFffd + "b"},
      {"\x80", false, kFffd},
      {"\xC0\x80", false, kFffd + kFffd},                          // overlong NUL
      {"\xE0\x80\x80", false, kFffd + kFffd + kFffd},              // overlong
      {"\xF4\x90\x80\x80", false, kFffd + kFffd + kFffd + kFffd},  // above U+10FFFF
      {"\xF5\x80", false, kFffd + kFffd},
      // A truncated sequence is one replacement for its valid prefix.
      {std::string("\xE2\x82") + "A", false, kFffd + "A"},
      {"\xF0\x9F\x98", false, kFffd},
      {"\xD0", false, kFffd},
  };
  for (const Utf8Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes));
    EXPECT_EQ(is_valid_utf8(c.bytes), c.valid);
    EXPECT_EQ(display_form(c.bytes), c.display);
    EXPECT_TRUE(is_valid_utf8(display_form(c.bytes)));
  }
}

TEST(WhiteSpaceTest, ExactlyTheWhiteSpaceProperty) {
  const std::vector<char32_t> white = {0x09,   0x0A,   0x0B,   0x0C,   0x0D,   0x20,
                                       0x85,   0xA0,   0x1680, 0x2000, 0x2005, 0x200A,
                                       0x2028, 0x2029, 0x202F, 0x205F, 0x3000};
  for (char32_t c : white) EXPECT_TRUE(is_white_space(c)) << std::hex << static_cast<unsigned>(c);
  const std::vector<char32_t> other = {0x00,   0x08,   0x0E,   0x1F,   0x21,   0x84,
                                       0x86,   0x9F,   0xA1,   0x180E, 0x200B, 0x200D,
                                       0x2027, 0x2060, 0xFEFF, 0x3001, U'a',   U'Я'};
  for (char32_t c : other) EXPECT_FALSE(is_white_space(c)) << std::hex << static_cast<unsigned>(c);
}

TEST(WhiteSpaceTest, Trim) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""},
      {" \t\r\n", ""},
      {"C:\\data\n", "C:\\data"},
      {"\r\n\r\n  C:\\Мои данные  \r\n\r\n", "C:\\Мои данные"},
      {"\u3000C:\\d\u00A0", "C:\\d"},
      {"\u0085\u1680\u2000\u200A\u2028\u2029\u202F\u205Fx", "x"},
      {"A\nB\n", "A\nB"},  // inner line breaks stay
      {"A \r\n B", "A \r\n B"},
      {"\uFEFFC:\\d\n", "\uFEFFC:\\d"},  // BOM is not white space
      {"\u200Bx", "\u200Bx"},            // U+200B neither
      {"\xA0x ", "\xA0x"},               // a lone 0xA0 byte is not U+00A0
      {" x\xC2", "x\xC2"},
  };
  for (const auto& [in, want] : cases) {
    EXPECT_EQ(trim_white_space(in), want) << ::testing::PrintToString(in);
  }
}

TEST(LowerTest, LatinAndCyrillic) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"CRM_RUNNING: Kavro", "crm_running: kavro"},
      {"ОТКАЗАНО В ДОСТУПЕ", "отказано в доступе"},
      {"ЁЛКА Ёжик ёж", "ёлка ёжик ёж"},
      {"АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ", "абвгдежзийклмнопрстуфхцчшщъыьэюя"},
      {"ЀЂЃЄЅІЇЈЉЊЋЌЍЎЏ", "ѐђѓєѕіїјљњћќѝўџ"},
      {"ѠҊҐӀӁӍӐӾԀԮ", "ѡҋґӏӂӎӑӿԁԯ"},
      {"ÀÉÖØÞ×ß", "àéöøþ×ß"},
      {"ĀĂĲĹŁŃŊŒŠŶŸŹŽİ", "āăĳĺłńŋœšŷÿźži"},
      {"ıĸŉſ", "ıĸŉſ"},                          // no capital pair
      {"ΣΑ Ω", "ΣΑ Ω"},                          // Greek is left alone
      {kByteFf + "AB\xD0", kByteFf + "ab\xD0"},  // invalid bytes are kept
      {kLoneD800 + "A", kLoneD800 + "a"},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(to_lower(in), want) << in;
}

TEST(LowerTest, AsciiIgnoreCase) {
  EXPECT_TRUE(equals_ascii_ignore_case("", ""));
  EXPECT_TRUE(equals_ascii_ignore_case("C:", "c:"));
  EXPECT_TRUE(equals_ascii_ignore_case("dalvo-CRM.EXE", "DALVO-crm.exe"));
  EXPECT_FALSE(equals_ascii_ignore_case("ПРИВЕТ", "привет"));
  EXPECT_FALSE(equals_ascii_ignore_case("a", "ab"));
  EXPECT_FALSE(equals_ascii_ignore_case("@", "`"));  // 0x40 and 0x60 are not letters
}

TEST(Utf16Test, RoundTripKeepsUnpairedSurrogates) {
  const std::vector<std::u16string> cases = {
      u"",
      u"C:\\Пользователи\\dalvo-crm.exe",
      u"\U0001F600",
      std::u16string{u'a', 0xD800, u'b'},
      std::u16string{0xDC00},
      std::u16string{u'x', 0xDBFF},
      std::u16string{0xDC00, 0xD800},  // reversed pair: two unpaired units
      std::u16string{0xD800, 0xD800, 0xDC00},
  };
  for (const std::u16string& units : cases) {
    const std::string bytes = from_utf16(units);
    EXPECT_EQ(to_utf16(bytes), units);
    EXPECT_EQ(is_valid_utf16(units), is_valid_utf8(bytes));
  }
}

TEST(Utf16Test, Encodings) {
  EXPECT_EQ(from_utf16(std::u16string{u'a', 0xD800, u'b'}), "a" + kLoneD800 + "b");
  EXPECT_EQ(display_form(from_utf16(std::u16string{u'a', 0xD800, u'b'})), "a" + kFffd + "b");
  EXPECT_EQ(from_utf16(u"\U0001F600"), "\xF0\x9F\x98\x80");
  EXPECT_EQ(from_utf16(u"Ёж"), "Ёж");
  EXPECT_EQ(to_utf16("Ёж\xF0\x9F\x98\x80"), u"Ёж\U0001F600");
  // Invalid bytes cannot name a unit: one U+FFFD each.
  EXPECT_EQ(to_utf16("a" + kByteFf + "b\xC0\x80"), u"a\uFFFDb\uFFFD\uFFFD");

  EXPECT_TRUE(is_valid_utf16(u"ok \U0001F600"));
  EXPECT_FALSE(is_valid_utf16(std::u16string{0xD800}));
  EXPECT_FALSE(is_valid_utf16(std::u16string{0xDC00, 0xD800}));
}

}  // namespace
}  // namespace kavro::text
