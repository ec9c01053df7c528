/*
 * Tests the shell-link encoder and its two decoders: the full decoder and the target-only decoder.
 * Little-endian helpers build hand-made file pieces: a header, an ANSI-only link-info, an
 * environment block and item-id lists. These feed the decoders layouts the encoder never writes.
 * The tests cover round trips, the exact layout written, and the order in which the target is
 * looked for: environment block, then link-info local path, then item-id list. They also cover the
 * size limit and the rejection of truncated or damaged input, where the two decoders must always
 * agree.
 */
#include "platform/shell_link_format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kavro::os {
namespace {

// ---- Byte helpers ----------------------------------------------------------

std::uint32_t u16_at(std::string_view b, std::size_t at) {
  // Little-endian: the byte at `at` is the low one. The caller must keep at + 1 inside `b`, since
  // nothing here checks bounds.
  return static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8);
}
std::uint32_t u32_at(std::string_view b, std::size_t at) {
  // Low half first, so the bytes 01 02 03 04 read as 0x04030201.
  return u16_at(b, at) | (u16_at(b, at + 2) << 16);
}
void put16(std::string& out, std::uint32_t v) {
  // Low byte first, matching u16_at; bits above 16 are dropped.
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>(v >> 8 & 0xFF));
}
void put32(std::string& out, std::uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}
void set32(std::string& b, std::size_t at, std::uint32_t v) {
  // Overwrites exactly four bytes in place, so the length of `b` and every later offset stay the
  // same.
  std::string le;
  put32(le, v);
  b.replace(at, 4, le);
}
// Each UTF-16 code unit becomes two bytes, low first; surrogate pairs stay as two units.
std::string utf16le(std::u16string_view s) {
  std::string out;
  for (char16_t u : s) put16(out, u);
  return out;
}
// Adds the two-byte NUL that terminated UTF-16 texts need.
std::string utf16le_z(std::u16string_view s) { return utf16le(s) + std::string(2, '\0'); }

// Bits of the header's flag word, which sits at byte offset 20.
constexpr std::uint32_t kHasIdList = 0x01, kHasLinkInfo = 0x02, kHasName = 0x04,
                        kHasWorkingDir = 0x10, kHasIconLocation = 0x40, kIsUnicode = 0x80,
                        kHasExpString = 0x200;
// The link-info starts right after the 76-byte header only when there is no item-id list;
// rich_link inserts a list here and so pushes it back.
constexpr std::size_t kLinkInfoAt = 0x4C;

const std::string kShellLinkClsid(
    "\x01\x14\x02\x00\x00\x00\x00\x00\xC0\x00\x00\x00\x00\x00\x00\x46", 16);
const std::string kMyComputerClsid(
    "\xE0\x4F\xD0\x20\xEA\x3A\x69\x10\xA2\xD8\x08\x00\x2B\x30\x30\x9D", 16);

// A 76-byte header with the given flags, as the shell writes it.
std::string header(std::uint32_t flags) {
  // Layout sum: 4 + 16 + 4 + 36 + 4 + 12 = 76 = 0x4C, the header size written first.
  std::string h;
  put32(h, 0x4C);
  h += kShellLinkClsid;
  put32(h, flags);
  h.append(4 + 24 + 4 + 4, '\0');  // attributes, times, size, icon index
  put32(h, 1);                     // SW_SHOWNORMAL
  h.append(12, '\0');
  return h;
}

// A LinkInfo with only ANSI fields (header size 0x1C), as older writers and
// Wine produce it.
std::string ansi_link_info(std::string_view base, std::string_view suffix) {
  // The volume part is four 32-bit fields plus one NUL, 17 bytes = 0x11, its own first field. Its
  // last field, 0x10, points at that NUL at offset 16.
  std::string volume;
  put32(volume, 0x11);
  put32(volume, 3);
  put32(volume, 0);
  put32(volume, 0x10);
  volume.push_back('\0');
  // Offsets count from the link-info's start. For example, base_at = 0x1C + 17 = 45, and suffix_at
  // skips the base text and its NUL.
  const std::uint32_t base_at = 0x1C + static_cast<std::uint32_t>(volume.size());
  const std::uint32_t suffix_at = base_at + static_cast<std::uint32_t>(base.size()) + 1;
  std::string info;
  // The total size ends right after the suffix's NUL. The header size of 0x1C means there are no
  // UTF-16 offsets. The third field, 1, is the flag that test
  // LinkInfoLocalPathComesBeforeTheItemIdList changes to 2.
  put32(info, suffix_at + static_cast<std::uint32_t>(suffix.size()) + 1);
  put32(info, 0x1C);
  put32(info, 1);
  // Seven 32-bit fields make the 0x1C-byte header, so the volume part starts right after it.
  put32(info, 0x1C);
  put32(info, base_at);
  put32(info, 0);
  put32(info, suffix_at);
  info += volume;
  info += base;
  info.push_back('\0');
  info += suffix;
  info.push_back('\0');
  return info;
}

// An EnvironmentVariableDataBlock with the given ANSI and UTF-16 targets.
std::string environment_block(std::string_view ansi, std::u16string_view unicode) {
  std::string block;
  // 0x314 = 788 = an 8-byte size and signature, plus 260 ANSI bytes, plus 520 UTF-16 bytes. Both
  // texts are cut or NUL-padded to those fixed widths.
  put32(block, 0x314);
  put32(block, 0xA0000001);
  std::string a(ansi);
  a.resize(260, '\0');
  std::string u = utf16le(unicode);
  u.resize(520, '\0');
  return block + a + u;
}

// Item-id list pieces: items carry their own size; the list ends with 0.
std::string item(std::string_view body) {
  std::string i;
  // The size counts its own two bytes: a 23-byte body gives a 25-byte item.
  put16(i, static_cast<std::uint32_t>(body.size() + 2));
  return i + std::string(body);
}
std::string my_computer_item() { return item("\x1F\x50" + kMyComputerClsid); }
std::string drive_item(std::string_view drive) {
  std::string body = "\x2F" + std::string(drive);
  // The drive text is NUL-padded to a 23-byte body.
  body.resize(1 + 22, '\0');
  return item(body);
}
// A file-entry item: type, primary ANSI name, then (when `long_name` is
// given) an extension block of the given version and signature holding it,
// ending with the block's offset inside the item.
std::string file_item(unsigned char type, std::string_view primary,
                      const std::u16string* long_name = nullptr, std::uint32_t version = 9,
                      std::uint32_t signature = 0xBEEF0004) {
  std::string body(1, static_cast<char>(type));
  body.append(1 + 4 + 4, '\0');  // unknown, size, modification time
  // The attribute word is 0x10 for folder entries (type 0x31) and 0x20 otherwise.
  put16(body, type == 0x31 ? 0x10 : 0x20);
  body += primary;
  body.push_back('\0');
  // Pads the body to an even length so the extension block starts on a 2-byte boundary.
  if (body.size() % 2) body.push_back('\0');
  if (long_name) {
    // Adds 2 because item() puts the size field in front, so the stored offset counts from the
    // item's first byte.
    const std::size_t block_at = body.size() + 2;
    std::string fields(8, '\0');  // two FAT times
    put16(fields, 0x14);
    // Field lengths follow the version: versions 3, 8 and 9 give 12, 34 and 38 bytes before the
    // name.
    if (version >= 7) fields.append(18, '\0');
    put16(fields, 0);  // long string size: no localised name
    if (version >= 9) fields.append(4, '\0');
    if (version >= 8) fields.append(4, '\0');
    const std::string tail = fields + utf16le_z(*long_name);
    std::string block;
    // The block size counts its 8-byte header, the fields, the name and the 2-byte offset that
    // follows it.
    put16(block, static_cast<std::uint32_t>(8 + tail.size() + 2));
    put16(block, version);
    put32(block, signature);
    body += block + tail;
    put16(body, static_cast<std::uint32_t>(block_at));
  }
  return item(body);
}
std::string id_list(const std::vector<std::string>& items) {
  std::string list;
  for (const auto& i : items) list += i;
  // The zero-size item ends the list. The list's own size prefix covers the items and this
  // terminator, but not itself.
  list += std::string(2, '\0');
  std::string out;
  put16(out, static_cast<std::uint32_t>(list.size()));
  return out + list;
}

// Replaces the terminal block of an encoded file with `block` and the
// terminal block, and adds `flags`.
std::string with_extra_block(std::string link, std::string_view block, std::uint32_t flags) {
  // Adds `flags` to the flag word at offset 20. Drops the trailing 4 zero bytes, then puts them
  // back after `block`, so the file still ends with a terminal block.
  set32(link, 20, u32_at(link, 20) | flags);
  link.resize(link.size() - 4);
  return link + std::string(block) + std::string(4, '\0');
}

// In the order target, working folder, icon path, icon index, description, as expect_same compares
// them.
ShortcutProperties kavro() {
  return {"C:\\Apps\\KavroCRM\\dalvo-crm.exe", "C:\\Apps\\KavroCRM",
          "C:\\Apps\\KavroCRM\\KavroCRM.ico", 0, "Kavro CRM"};
}

// Compares field by field, so a failure names the field that differs.
void expect_same(const ShortcutProperties& got, const ShortcutProperties& want) {
  EXPECT_EQ(got.target, want.target);
  EXPECT_EQ(got.working_dir, want.working_dir);
  EXPECT_EQ(got.icon_path, want.icon_path);
  EXPECT_EQ(got.icon_index, want.icon_index);
  EXPECT_EQ(got.description, want.description);
}

// ---- Round trip ------------------------------------------------------------

TEST(ShellLinkFormat, RoundTripsEveryProperty) {
  // Covers Cyrillic and astral characters, a POSIX path, unexpanded variables with a negative icon
  // index, a UNC path with all other texts empty, and raw surrogate bytes.
  const ShortcutProperties cases[] = {
      kavro(),
      {"C:\\Users\\Пользователь\\AppData\\Local\\Programs\\Кавро CRM\\dalvo-crm.exe",
       "C:\\Users\\Пользователь\\AppData\\Local\\Programs\\Кавро CRM",
       "C:\\Users\\Пользователь\\AppData\\Local\\Programs\\Кавро CRM\\KavroCRM.ico", 3,
       "Кавро CRM — учёт клиентов"},
      {"D:\\Проекты\\𝄞 😀\\dalvo-crm.exe", "D:\\Проекты\\𝄞 😀", "D:\\Проекты\\𝄞 😀\\KavroCRM.ico", 0,
       "CRM 😀"},
      {"/home/пользователь/.local/share/Kavro CRM/dalvo-crm.exe",
       "/home/пользователь/.local/share/Kavro CRM",
       "/home/пользователь/.local/share/Kavro CRM/KavroCRM.ico", 0, "Kavro CRM"},
      {"%LOCALAPPDATA%\\Programs\\KavroCRM\\dalvo-crm.exe", "%LOCALAPPDATA%\\Programs\\KavroCRM",
       "%LOCALAPPDATA%\\Programs\\KavroCRM\\KavroCRM.ico", -2, "Kavro CRM"},
      {"\\\\server\\share\\KavroCRM\\dalvo-crm.exe", "", "", 0, ""},
      // An unpaired surrogate (generalised UTF-8) survives.
      {"C:\\Apps\\bad\xED\xA0\x80name\\dalvo-crm.exe", "C:\\Apps", "C:\\Apps\\KavroCRM.ico", 1,
       "Kavro CRM"},
  };
  for (const auto& props : cases) {
    SCOPED_TRACE(props.target);
    const std::string bytes = encode_shell_link(props);
    const auto decoded = decode_shell_link(bytes);
    ASSERT_TRUE(decoded.has_value());
    expect_same(*decoded, props);
    // The target-only decoder must give the same target as the full decode.
    EXPECT_EQ(decode_shell_link_target(bytes), props.target);
  }
}

// The fields other readers of the file rely on.
TEST(ShellLinkFormat, AFileBeyondTheLimitIsRefused) {
  // Bytes after the terminal block are ignored, up to the limit.
  const std::string bytes = encode_shell_link(kavro());
  // Pads with zeros to exactly kMaxShellLinkBytes, which is still accepted. One more byte makes
  // both decoders refuse, even though the extra bytes are zeros after the terminal block.
  std::string padded = bytes + std::string(kMaxShellLinkBytes - bytes.size(), '\0');
  EXPECT_EQ(decode_shell_link_target(padded), kavro().target);
  EXPECT_TRUE(decode_shell_link(padded).has_value());
  padded.push_back('\0');
  EXPECT_EQ(decode_shell_link_target(padded), std::nullopt);
  EXPECT_EQ(decode_shell_link(padded), std::nullopt);
}

TEST(ShellLinkFormat, WritesTheDocumentedLayout) {
  const ShortcutProperties props = kavro();
  const std::string b = encode_shell_link(props);
  // Guarantees that every fixed offset read below lies inside `b`.
  ASSERT_GT(b.size(), 0x4Cu + 0x24u);
  EXPECT_EQ(u32_at(b, 0), 0x4Cu);
  EXPECT_EQ(b.substr(4, 16), kShellLinkClsid);
  // There is no HasIdList flag, so the link-info starts right at 0x4C.
  EXPECT_EQ(u32_at(b, 20),
            kHasLinkInfo | kHasName | kHasWorkingDir | kHasIconLocation | kIsUnicode);
  EXPECT_EQ(u32_at(b, 0x38), 0u);  // icon index
  EXPECT_EQ(u32_at(b, 0x3C), 1u);  // SW_SHOWNORMAL
  EXPECT_EQ(u16_at(b, 0x40), 0u);  // no hotkey

  // The link-info's own first field gives its length and so bounds this view.
  const std::string_view info = std::string_view(b).substr(kLinkInfoAt, u32_at(b, kLinkInfoAt));
  EXPECT_EQ(u32_at(info, 4), 0x24u);                  // header with the UTF-16 offsets
  EXPECT_EQ(u32_at(info, 8), 1u);                     // VolumeIDAndLocalBasePath
  EXPECT_EQ(u32_at(info, 20), 0u);                    // no network link
  // The field at 12 points at the volume part, whose second field is the drive type.
  EXPECT_EQ(u32_at(info, u32_at(info, 12) + 4), 3u);  // DRIVE_FIXED
  EXPECT_EQ(info.substr(u32_at(info, 16), props.target.size() + 1), props.target + '\0');
  EXPECT_EQ(info[u32_at(info, 24)], '\0');  // empty suffix
  const std::u16string target16 = u"C:\\Apps\\KavroCRM\\dalvo-crm.exe";
  // The UTF-16 base path at offset 28 holds the same target, ended by a two-byte NUL.
  EXPECT_EQ(info.substr(u32_at(info, 28), 2 * target16.size() + 2), utf16le_z(target16));
  EXPECT_EQ(info.substr(u32_at(info, 32), 2), std::string(2, '\0'));

  // StringData in the format's order: name, working folder, icon location.
  std::string strings;
  // Each length counts UTF-16 units and no NUL is stored. "Kavro CRM" is 9, followed by 18 bytes.
  for (std::u16string s :
       {u"Kavro CRM", u"C:\\Apps\\KavroCRM", u"C:\\Apps\\KavroCRM\\KavroCRM.ico"}) {
    put16(strings, static_cast<std::uint32_t>(s.size()));
    strings += utf16le(s);
  }
  // The strings run to the end, except for the 4-byte zero terminal block.
  EXPECT_EQ(b.substr(kLinkInfoAt + info.size()), strings + std::string(4, '\0'));
}

TEST(ShellLinkFormat, AnsiCopyOfTheTargetIsWindows1251) {
  ShortcutProperties props = kavro();
  props.target = "C:\\Кавро Ёё😀\\a.exe";
  const std::string b = encode_shell_link(props);
  const std::string_view info(b.data() + kLinkInfoAt, u32_at(b, kLinkInfoAt));
  // 20 bytes = "C:\" 3 + 5 + space + 2 + two '?' for the emoji, which the code page lacks +
  // "\a.exe" 6 + NUL.
  EXPECT_EQ(info.substr(u32_at(info, 16), 20),
            std::string("C:\\\xCA\xE0\xE2\xF0\xEE \xA8\xB8??\\a.exe\0", 20));
}

TEST(ShellLinkFormat, LeavesEmptyTextsOut) {
  const std::string b = encode_shell_link({"C:\\a.exe", "", "", 0, ""});
  // Empty texts drop their flags and their StringData, so the file is 76 bytes + link-info + 4.
  EXPECT_EQ(u32_at(b, 20), kHasLinkInfo | kIsUnicode);
  EXPECT_EQ(b.size(), kLinkInfoAt + u32_at(b, kLinkInfoAt) + 4);

  // No target at all: a well-formed link that names no target.
  const std::string empty = encode_shell_link({"", "C:\\Apps", "", 0, "Kavro CRM"});
  // The target-only decoder finds nothing, yet the full decoder still accepts the file and reports
  // an empty target.
  EXPECT_EQ(decode_shell_link_target(empty), std::nullopt);
  const auto decoded = decode_shell_link(empty);
  ASSERT_TRUE(decoded.has_value());
  expect_same(*decoded, {"", "C:\\Apps", "", 0, "Kavro CRM"});
}

// Wine counts each text's terminating NUL in its length; the text ends
// there. 8-bit texts (no IsUnicode flag) are Windows-1251.
TEST(ShellLinkFormat, StringDataEndsAtItsFirstNul) {
  std::string unicode = header(kHasName | kHasWorkingDir | kIsUnicode);
  // The length 10 counts "Kavro CRM" plus its NUL; the decoder stops at the NUL.
  put16(unicode, 10);
  unicode += utf16le_z(u"Kavro CRM");
  // 8 = 5 units + NUL + "xy"; the "xy" after the NUL must be dropped.
  put16(unicode, 8);  // "C:\\Ап", NUL, "xy"
  unicode += utf16le_z(u"C:\\Ап") + utf16le(u"xy");
  unicode += std::string(4, '\0');
  auto decoded = decode_shell_link(unicode);
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(decoded->description, "Kavro CRM");
  EXPECT_EQ(decoded->working_dir, "C:\\Ап");

  // Without IsUnicode, lengths count bytes; the 6 here includes a trailing NUL.
  std::string ansi = header(kHasName | kHasIconLocation);
  put16(ansi, 6);
  ansi += std::string("\xCA\xE0\xE2\xF0\xEE\0", 6);
  put16(ansi, 3);
  // "a,1" has no NUL, so the length 3 ends it, and it stays whole as the icon path rather than
  // being split into an index.
  ansi += "a,1";
  ansi += std::string(4, '\0');
  decoded = decode_shell_link(ansi);
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(decoded->description, "Кавро");
  EXPECT_EQ(decoded->icon_path, "a,1");
}

// ---- Where the target comes from -------------------------------------------

TEST(ShellLinkFormat, EnvironmentBlockTargetComesFirst) {
  const std::string link = encode_shell_link(kavro());
  const std::string unexpanded = "%LOCALAPPDATA%\\Programs\\KavroCRM\\dalvo-crm.exe";
  const std::u16string unexpanded16 = u"%LOCALAPPDATA%\\Programs\\KavroCRM\\dalvo-crm.exe";

  // The block's ANSI and UTF-16 targets differ, so the expected value shows that the UTF-16 one
  // wins. The link-info target is overridden, while the other properties stay as encoded.
  const std::string both =
      with_extra_block(link, environment_block("%OTHER%\\ansi.exe", unexpanded16), kHasExpString);
  EXPECT_EQ(decode_shell_link_target(both), unexpanded);
  auto props = kavro();
  props.target = unexpanded;
  const auto decoded = decode_shell_link(both);
  ASSERT_TRUE(decoded.has_value());
  expect_same(*decoded, props);

  // Without a UTF-16 target the ANSI one serves.
  EXPECT_EQ(decode_shell_link_target(
                with_extra_block(link, environment_block(unexpanded, u""), kHasExpString)),
            unexpanded);
  // Both empty, or the block present without HasExpString: the link-info.
  EXPECT_EQ(
      decode_shell_link_target(with_extra_block(link, environment_block("", u""), kHasExpString)),
      kavro().target);
  // Flag 0: the block is present but ignored, and the link-info target stands.
  EXPECT_EQ(decode_shell_link_target(
                with_extra_block(link, environment_block(unexpanded, unexpanded16), 0)),
            kavro().target);
}

TEST(ShellLinkFormat, AnsiLinkInfoJoinsBasePathAndSuffix) {
  const std::string link =
      header(kHasLinkInfo) +
      ansi_link_info("C:\\\xCF\xF0\xEE\xE3\xF0\xE0\xEC\xEC\xFB\\", "KavroCRM\\dalvo-crm.exe") +
      std::string(4, '\0');
  // The base path ends with a separator, so the suffix is appended with no separator added.
  EXPECT_EQ(decode_shell_link_target(link), "C:\\Программы\\KavroCRM\\dalvo-crm.exe");
}

TEST(ShellLinkFormat, ItemIdListSpellsThePathWhenThereIsNoLocalPath) {
  const std::u16string programs = u"Программы", kavro_dir = u"Кавро", exe = u"dalvo-crm.exe";
  struct Case {
    const char* name;
    std::string list;
    std::optional<std::string> target;
  } cases[] = {
      {"Windows extension blocks (versions 9, 8, 3)",
       id_list({my_computer_item(), drive_item("C:\\"), file_item(0x31, "PROGRA~1", &programs, 9),
                file_item(0x31, "5A1D~1", &kavro_dir, 8),
                file_item(0x32, "DALVO-~1.EXE", &exe, 3)}),
       "C:\\Программы\\Кавро\\dalvo-crm.exe"},
      {"Wine blocks (version and signature 0), ANSI names only",
       id_list({my_computer_item(), drive_item("D:\\"), file_item(0x31, "Apps"),
                file_item(0x31, "????", &kavro_dir, 0, 0), file_item(0x32, "dalvo-crm.exe")}),
       "D:\\Apps\\Кавро\\dalvo-crm.exe"},
      {"drive only", id_list({my_computer_item(), drive_item("C:\\")}), "C:\\"},
      {"no root item", id_list({drive_item("E:"), file_item(0x32, "a.exe")}), "E:\\a.exe"},
      {"another root folder",
       id_list({item("\x1F\x58" + std::string(16, '\x11')), drive_item("C:\\"),
                file_item(0x32, "a.exe")}),
       std::nullopt},
      {"file entry before a drive", id_list({my_computer_item(), file_item(0x32, "a.exe")}),
       std::nullopt},
      {"drive item without a drive name",
       id_list({my_computer_item(), drive_item("Диск"), file_item(0x32, "a.exe")}), std::nullopt},
      {"unknown block signature falls back to the primary name",
       id_list(
           {my_computer_item(), drive_item("C:\\"), file_item(0x32, "a.exe", &exe, 9, 0xBEEF0005)}),
       "C:\\a.exe"},
      {"item longer than the list",
       [] {
         std::string l = id_list({my_computer_item(), drive_item("C:\\")});
         // Offset 22 = the 2-byte list size + the 20-byte root item, so this is the drive item's
         // low size byte. 0x7F runs past the list's end.
         l[2 + 20] = '\x7F';  // the drive item's size
         return l;
       }(),
       std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // No link-info, so the item list is the only source of the target. The trailing bytes are a
    // 3-unit StringData "KRM" and the terminal block.
    const std::string link = header(kHasIdList | kHasName | kIsUnicode) + c.list +
                             std::string("\x03\x00K\x00R\x00M\x00", 8) + std::string(4, '\0');
    EXPECT_EQ(decode_shell_link_target(link), c.target);
    const auto decoded = decode_shell_link(link);
    ASSERT_TRUE(decoded.has_value());
    // An item list that spells no path is not a format error: the full decode still succeeds, with
    // an empty target.
    EXPECT_EQ(decoded->target, c.target.value_or(""));
    EXPECT_EQ(decoded->description, "KRM");
  }
}

TEST(ShellLinkFormat, LinkInfoLocalPathComesBeforeTheItemIdList) {
  // The list spells C:\b while the link-info says C:\a.exe, which shows which source comes first.
  const std::string list = id_list({my_computer_item(), drive_item("C:\\"), file_item(0x32, "b")});
  const std::string link = header(kHasIdList | kHasLinkInfo) + list +
                           ansi_link_info("C:\\a.exe", "") + std::string(4, '\0');
  EXPECT_EQ(decode_shell_link_target(link), "C:\\a.exe");

  // A link-info without a local path (a network link) leaves the list.
  std::string network = ansi_link_info("C:\\a.exe", "");
  // Changes the link-info's flag word at 8 from 1 to 2, so its local path no longer counts.
  set32(network, 8, 2);
  EXPECT_EQ(decode_shell_link_target(header(kHasIdList | kHasLinkInfo) + list + network +
                                     std::string(4, '\0')),
            "C:\\b");
}

// ---- Broken input ----------------------------------------------------------

// A file that exercises every part the reader looks at.
std::string rich_link() {
  const std::u16string apps = u"Приложения";
  const std::string list =
      id_list({my_computer_item(), drive_item("C:\\"), file_item(0x31, "PRILOZ~1", &apps),
               file_item(0x32, "dalvo-crm.exe")});
  std::string link = encode_shell_link(kavro());
  const std::uint32_t flags = u32_at(link, 20) | kHasIdList;
  // The list goes between the header and the link-info. Link-info offsets are relative to the
  // link-info's own start, so they stay valid.
  link.insert(kLinkInfoAt, list);
  set32(link, 20, flags);
  // The environment block is added last, so its target should win over both the link-info and the
  // list.
  return with_extra_block(link, environment_block("%A%\\x.exe", u"%A%\\x.exe"), kHasExpString);
}

TEST(ShellLinkFormat, RichFileDecodes) {
  const auto decoded = decode_shell_link(rich_link());
  ASSERT_TRUE(decoded.has_value());
  auto props = kavro();
  props.target = "%A%\\x.exe";
  expect_same(*decoded, props);
}

TEST(ShellLinkFormat, EveryTruncationIsRejected) {
  ShortcutProperties cyrillic = kavro();
  cyrillic.target = "C:\\Кавро 😀\\dalvo-crm.exe";
  const std::string files[] = {encode_shell_link(cyrillic), rich_link()};
  for (const std::string& file : files) {
    ASSERT_TRUE(decode_shell_link(file).has_value());
    // Every proper prefix, from the empty string upward, must be refused by both decoders.
    for (std::size_t n = 0; n < file.size(); ++n) {
      SCOPED_TRACE(n);
      const std::string_view cut(file.data(), n);
      EXPECT_EQ(decode_shell_link(cut), std::nullopt);
      EXPECT_EQ(decode_shell_link_target(cut), std::nullopt);
    }
  }
}

TEST(ShellLinkFormat, RejectsBadHeadersAndOffsetsOutsideTheData) {
  const std::string good = encode_shell_link(kavro());
  const std::size_t info = kLinkInfoAt, info_size = u32_at(good, info);
  // StringData starts right after the link-info, since this file has no item list.
  const std::size_t strings = info + info_size;
  struct Patch {
    const char* name;
    std::size_t at;
    std::uint32_t value;
    // Set for the 16-bit StringData length; every other patch writes 32 bits.
    bool sixteen = false;
  } patches[] = {
      {"header size too big", 0, 0x4D},
      {"header size too small", 0, 0x4B},
      {"class id", 4, 0x00021402},
      {"link-info size beyond the end", info, 0xFFFFFFF0},
      {"link-info size below its header", info, 0x10},
      {"link-info header beyond the link-info", info + 4, 0x1000},
      {"volume id offset", info + 12, 0xFFFFFF00},
      {"volume id size", info + 0x24, 0x7FFF},
      {"ANSI base path offset", info + 16, static_cast<std::uint32_t>(info_size)},
      {"ANSI suffix offset", info + 24, 0x7FFFFFFF},
      {"UTF-16 base path offset", info + 28, 0xFFFFFFFE},
      {"UTF-16 base path without its NUL", info + 28, static_cast<std::uint32_t>(info_size - 1)},
      {"UTF-16 suffix offset", info + 32, static_cast<std::uint32_t>(info_size)},
      {"string length beyond the end", strings, 0xFFFF, true},
      {"extra block size beyond the end", good.size() - 4, 0x314},
      {"extra block size below a block header", good.size() - 4, 5},
  };
  for (const auto& p : patches) {
    SCOPED_TRACE(p.name);
    std::string bad = good;
    if (p.sixteen) {
      bad[p.at] = static_cast<char>(p.value & 0xFF);
      bad[p.at + 1] = static_cast<char>(p.value >> 8);
    } else {
      set32(bad, p.at, p.value);
    }
    EXPECT_EQ(decode_shell_link(bad), std::nullopt);
    EXPECT_EQ(decode_shell_link_target(bad), std::nullopt);
  }

  EXPECT_EQ(decode_shell_link(""), std::nullopt);
  // The flags promise a link-info that is missing.
  EXPECT_EQ(decode_shell_link(good.substr(0, 0x4C)), std::nullopt);  // header only

  // An item-id list or an environment block longer than the file.
  std::string list_too_long = rich_link();
  // The list size 0xFFFF runs far past the file's end.
  list_too_long[kLinkInfoAt] = '\xFF';
  list_too_long[kLinkInfoAt + 1] = '\xFF';
  EXPECT_EQ(decode_shell_link(list_too_long), std::nullopt);
  std::string env_too_long = rich_link();
  // The environment block's size field. 0x319 is one byte more than the 0x318 bytes left after the
  // block's start, counting the terminal block.
  set32(env_too_long, env_too_long.size() - 4 - 0x314, 0x319);
  EXPECT_EQ(decode_shell_link(env_too_long), std::nullopt);
}

// Damage anywhere must never crash or read outside the data (run under a
// sanitizer to see the latter), and the two readers must agree. Damage to
// the header's size or class id is always fatal; damage to the characters
// of a text is not a format error.
TEST(ShellLinkFormat, DamagedBytesGiveConsistentAnswers) {
  const std::string file = rich_link();
  const std::size_t list_size = u16_at(file, kLinkInfoAt);
  // Skips the 2-byte list size, the list and the link-info (its own first field gives its size) to
  // reach StringData.
  const std::size_t strings =
      kLinkInfoAt + 2 + list_size + u32_at(file, kLinkInfoAt + 2 + list_size);
  ASSERT_EQ(u16_at(file, strings), 9u);  // "Kavro CRM"
  for (std::size_t at = 0; at < file.size(); ++at) {
    // Flips the low bit, the high bit, or the whole byte at each offset.
    for (unsigned char mask : {0x01, 0x80, 0xFF}) {
      SCOPED_TRACE(at);
      std::string bad = file;
      bad[at] = static_cast<char>(bad[at] ^ mask);
      const auto props = decode_shell_link(bad);
      const auto target = decode_shell_link_target(bad);
      // Whenever a target is found, the full decode must succeed with the same target. A full
      // decode without a target must report an empty one.
      if (target) {
        ASSERT_TRUE(props.has_value());
        EXPECT_EQ(props->target, *target);
      } else if (props) {
        EXPECT_EQ(props->target, "");
      }
      // Bytes 0 to 19 hold the header size and the class id.
      if (at < 20) {
        EXPECT_FALSE(props.has_value());
      }
      // These are the 18 bytes of the 9 UTF-16 units of "Kavro CRM". The file still decodes with
      // the environment-block target, and only the description changes.
      if (at >= strings + 2 && at < strings + 2 + 18) {
        ASSERT_TRUE(props.has_value());
        EXPECT_EQ(props->target, "%A%\\x.exe");
        EXPECT_NE(props->description, "Kavro CRM");
      }
    }
  }
}

}  // namespace
}  // namespace kavro::os
