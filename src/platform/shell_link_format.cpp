// The shell-link (.lnk) binary format: header, item-id list, link-info,
// string data and extra data blocks, all little-endian.

#include "platform/shell_link_format.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "platform/text.h"

namespace kavro::os {
namespace {

constexpr std::uint32_t kHeaderSize = 0x4C;
constexpr std::array<unsigned char, 16> kShellLinkClsid = {
    0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
    0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};  // {00021401-...-46}
// {20D04FE0-3AEA-1069-A2D8-08002B30309D}, the "My Computer" shell folder.
constexpr std::array<unsigned char, 16> kMyComputerClsid = {
    0xE0, 0x4F, 0xD0, 0x20, 0xEA, 0x3A, 0x69, 0x10,  //
    0xA2, 0xD8, 0x08, 0x00, 0x2B, 0x30, 0x30, 0x9D};

// Link flags.
constexpr std::uint32_t kHasLinkTargetIdList = 0x01;
constexpr std::uint32_t kHasLinkInfo = 0x02;
constexpr std::uint32_t kHasName = 0x04;
constexpr std::uint32_t kHasRelativePath = 0x08;
constexpr std::uint32_t kHasWorkingDir = 0x10;
constexpr std::uint32_t kHasArguments = 0x20;
constexpr std::uint32_t kHasIconLocation = 0x40;
constexpr std::uint32_t kIsUnicode = 0x80;
constexpr std::uint32_t kHasExpString = 0x200;

constexpr std::uint32_t kSwShowNormal = 1;
constexpr std::uint32_t kDriveFixed = 3;
constexpr std::uint32_t kVolumeIdAndLocalBasePath = 0x01;
constexpr std::uint32_t kLinkInfoHeaderWithUnicode = 0x24;
constexpr std::uint32_t kLinkInfoHeaderMinimum = 0x1C;
constexpr std::uint32_t kEnvironmentBlockSignature = 0xA0000001;
constexpr std::uint32_t kEnvironmentBlockSize = 0x314;  // 8 + 260 + 520
constexpr std::uint32_t kFileEntryExtensionSignature = 0xBEEF0004;

// ---- ANSI strings ----------------------------------------------------------
// The 8-bit fields are read and written as Windows-1251, the ANSI code page
// of the Russian-language Windows this product is made for. They only matter
// for readers that ignore the UTF-16 copies.

// Bytes 0x80..0xBF (0x98 is unassigned); 0xC0..0xFF are U+0410..U+044F.
constexpr std::array<char16_t, 64> kCp1251From80 = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 0x88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90
    0xFFFD, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 0x98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // 0xA0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // 0xA8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // 0xB0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // 0xB8
};

char16_t ansi_to_unit(unsigned char c) {
  if (c < 0x80) return c;
  if (c >= 0xC0) return static_cast<char16_t>(0x0410 + (c - 0xC0));
  return kCp1251From80[c - 0x80];
}

std::u16string from_ansi(std::string_view s) {
  std::u16string out;
  out.reserve(s.size());
  for (char c : s) out.push_back(ansi_to_unit(static_cast<unsigned char>(c)));
  return out;
}

// Characters the code page lacks become '?'.
std::string to_ansi(std::u16string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char16_t u : s) {
    char c = '?';
    if (u < 0x80) {
      c = static_cast<char>(u);
    } else if (u >= 0x0410 && u <= 0x044F) {
      c = static_cast<char>(0xC0 + (u - 0x0410));
    } else if (u != 0xFFFD) {
      for (std::size_t i = 0; i < kCp1251From80.size(); ++i) {
        if (kCp1251From80[i] == u) c = static_cast<char>(0x80 + i);
      }
    }
    out.push_back(c);
  }
  return out;
}

// ---- Writing ---------------------------------------------------------------

void put16(std::string& out, std::uint32_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

void put32(std::string& out, std::uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

void put_units(std::string& out, std::u16string_view s) {
  for (char16_t u : s) put16(out, u);
}

// LinkInfo: a fixed-drive volume with no label, the target as the local base
// path (ANSI and UTF-16), an empty common path suffix (ANSI and UTF-16).
std::string link_info(std::u16string_view target) {
  const std::string ansi = to_ansi(target);
  constexpr std::uint32_t kVolumeIdSize = 0x14;  // 16 bytes + empty label, padded
  const std::uint32_t volume_at = kLinkInfoHeaderWithUnicode;
  const std::uint32_t base_at = volume_at + kVolumeIdSize;
  const std::uint32_t suffix_at = base_at + static_cast<std::uint32_t>(ansi.size()) + 1;
  const std::uint32_t base_unicode_at = (suffix_at + 1 + 1) & ~1u;  // 2-byte aligned
  const std::uint32_t suffix_unicode_at =
      base_unicode_at + 2 * (static_cast<std::uint32_t>(target.size()) + 1);
  const std::uint32_t size = suffix_unicode_at + 2;

  std::string out;
  put32(out, size);
  put32(out, kLinkInfoHeaderWithUnicode);
  put32(out, kVolumeIdAndLocalBasePath);
  put32(out, volume_at);
  put32(out, base_at);
  put32(out, 0);  // no CommonNetworkRelativeLink
  put32(out, suffix_at);
  put32(out, base_unicode_at);
  put32(out, suffix_unicode_at);
  // VolumeID: size, drive type, serial number, label offset, label "".
  put32(out, kVolumeIdSize);
  put32(out, kDriveFixed);
  put32(out, 0);
  put32(out, 0x10);
  put32(out, 0);
  out += ansi;
  out.push_back('\0');
  out.push_back('\0');  // CommonPathSuffix ""
  out.resize(base_unicode_at, '\0');
  put_units(out, target);
  put16(out, 0);
  put16(out, 0);  // CommonPathSuffixUnicode ""
  return out;
}

// A StringData entry: count of UTF-16 units, then the units (no NUL). The
// count is 16 bits wide; longer texts are cut.
void put_string_data(std::string& out, std::u16string s) {
  if (s.size() > 0xFFFF) s.resize(0xFFFF);
  put16(out, static_cast<std::uint32_t>(s.size()));
  put_units(out, s);
}

// ---- Reading ---------------------------------------------------------------

// A bounds-checked little-endian view. Every accessor answers "no result"
// instead of reading past the end.
class Bytes {
 public:
  explicit Bytes(std::string_view b) : b_(b) {}

  std::size_t size() const { return b_.size(); }
  bool has(std::size_t at, std::size_t n) const { return at <= b_.size() && n <= b_.size() - at; }
  // Precondition: has(at, n).
  Bytes sub(std::size_t at, std::size_t n) const { return Bytes(b_.substr(at, n)); }
  unsigned char byte(std::size_t at) const { return static_cast<unsigned char>(b_[at]); }

  std::optional<std::uint32_t> u16(std::size_t at) const {
    if (!has(at, 2)) return std::nullopt;
    return byte(at) | (std::uint32_t{byte(at + 1)} << 8);
  }
  std::optional<std::uint32_t> u32(std::size_t at) const {
    if (!has(at, 4)) return std::nullopt;
    return *u16(at) | (*u16(at + 2) << 16);
  }
  bool equals(std::size_t at, const std::array<unsigned char, 16>& id) const {
    return has(at, id.size()) && std::memcmp(b_.data() + at, id.data(), id.size()) == 0;
  }
  // `units` UTF-16 units at `at`. Precondition: has(at, 2 * units).
  std::u16string units(std::size_t at, std::size_t units) const {
    std::u16string out(units, u'\0');
    for (std::size_t i = 0; i < units; ++i) out[i] = static_cast<char16_t>(*u16(at + 2 * i));
    return out;
  }
  // A NUL-terminated 8-bit string; no result without the NUL inside the view.
  std::optional<std::string_view> ansi_z(std::size_t at) const {
    if (at >= b_.size()) return std::nullopt;
    const std::size_t end = b_.find('\0', at);
    if (end == std::string_view::npos) return std::nullopt;
    return b_.substr(at, end - at);
  }
  // A NUL-terminated UTF-16 string; no result without the NUL inside the view.
  std::optional<std::u16string> utf16_z(std::size_t at) const {
    if (at > b_.size()) return std::nullopt;
    for (std::size_t n = 0; n < (b_.size() - at) / 2; ++n) {
      if (*u16(at + 2 * n) == 0) return units(at, n);
    }
    return std::nullopt;
  }

 private:
  std::string_view b_;
};

// Everything read from one file. Targets are UTF-16, as stored.
struct Parsed {
  std::optional<std::u16string> environment_target;
  std::optional<std::u16string> link_info_target;
  std::optional<std::u16string> id_list_target;
  std::u16string name, working_dir, icon_location;
  int icon_index = 0;
};

// One path field of a LinkInfo: its UTF-16 copy when it has one, else its
// ANSI copy. Every copy named must lie inside the structure. An offset of 0
// names nothing (an empty text). False when malformed.
bool link_info_text(const Bytes& info, std::uint32_t ansi_at, std::uint32_t unicode_at,
                    std::u16string& out) {
  out.clear();
  if (ansi_at != 0) {
    const auto ansi = info.ansi_z(ansi_at);
    if (!ansi) return false;
    out = from_ansi(*ansi);
  }
  if (unicode_at != 0) {
    const auto unicode = info.utf16_z(unicode_at);
    if (!unicode) return false;
    out = *unicode;
  }
  return true;
}

// The local base path plus common path suffix of a LinkInfo structure, or
// nothing when it has no local base path. False when it is malformed.
bool parse_link_info(const Bytes& info, std::optional<std::u16string>& target) {
  const auto header_size = info.u32(4);
  if (!header_size || *header_size < kLinkInfoHeaderMinimum || *header_size > info.size()) {
    return false;
  }
  const std::uint32_t flags = *info.u32(8);
  const std::uint32_t volume_at = *info.u32(12);
  const std::uint32_t base_at = *info.u32(16);
  const std::uint32_t suffix_at = *info.u32(24);
  const bool has_unicode = *header_size >= kLinkInfoHeaderWithUnicode;
  const std::uint32_t base_unicode_at = has_unicode ? *info.u32(28) : 0;
  const std::uint32_t suffix_unicode_at = has_unicode ? *info.u32(32) : 0;

  std::u16string suffix;
  if (!link_info_text(info, suffix_at, suffix_unicode_at, suffix)) return false;
  if ((flags & kVolumeIdAndLocalBasePath) == 0) return true;

  const auto volume_size = info.u32(volume_at);
  if (!volume_size || *volume_size < 0x10 || !info.has(volume_at, *volume_size)) return false;
  std::u16string base;
  if (base_at == 0 || !link_info_text(info, base_at, base_unicode_at, base)) return false;
  target = base + suffix;
  return true;
}

bool is_drive_name(std::string_view s) {
  const bool letter = !s.empty() && ((s[0] >= 'A' && s[0] <= 'Z') || (s[0] >= 'a' && s[0] <= 'z'));
  return letter && s.size() >= 2 && s.size() <= 3 && s[1] == ':' && (s.size() == 2 || s[2] == '\\');
}

// The long name of a file-entry item from its 0xBEEF0004 extension block,
// found through the block offset in the item's last two bytes.
std::optional<std::u16string> file_entry_long_name(const Bytes& item) {
  const auto block_at = item.u16(item.size() - 2);
  if (!block_at || *block_at < 14 || *block_at >= item.size() - 2) return std::nullopt;
  const auto block_size = item.u16(*block_at);
  if (!block_size || !item.has(*block_at, *block_size)) return std::nullopt;
  const Bytes block = item.sub(*block_at, *block_size);
  const auto version = block.u16(2);
  const auto signature = block.u32(4);
  if (!version || !signature) return std::nullopt;
  // Version 3 layout: size, version, signature, two FAT times, 2 bytes, the
  // long-string size, then the name. Wine writes that layout with version
  // and signature left 0.
  std::size_t name_at = 20;
  if (*signature == kFileEntryExtensionSignature && *version >= 3) {
    if (*version >= 7) name_at += 18;  // 2 bytes, file reference, 8 bytes
    if (*version >= 8) name_at += 4;
    if (*version >= 9) name_at += 4;
  } else if (*signature != 0 || *version != 0) {
    return std::nullopt;
  }
  return block.utf16_z(name_at);
}

// The name of a file-entry item: the long name, else its primary name.
std::optional<std::u16string> file_entry_name(const Bytes& item) {
  if (auto long_name = file_entry_long_name(item); long_name && !long_name->empty()) {
    return long_name;
  }
  if (item.byte(2) & 0x04) return item.utf16_z(14);
  const auto primary = item.ansi_z(14);
  if (!primary) return std::nullopt;
  return from_ansi(*primary);
}

// The path spelled by an item-id list of the shape [My Computer] / drive /
// file entries. No result for any other shape.
std::optional<std::u16string> id_list_path(const Bytes& list) {
  std::u16string path;
  bool drive_seen = false;
  for (std::size_t at = 0, index = 0;; ++index) {
    const auto item_size = list.u16(at);
    if (!item_size) return std::nullopt;
    if (*item_size == 0) break;
    if (*item_size < 3 || !list.has(at, *item_size)) return std::nullopt;
    const Bytes item = list.sub(at, *item_size);
    const unsigned char type = item.byte(2);
    at += *item_size;

    if (index == 0 && type == 0x1F) {
      if (!item.equals(4, kMyComputerClsid)) return std::nullopt;
    } else if (!drive_seen && (type & 0x70) == 0x20) {
      const auto drive = item.ansi_z(3);
      if (!drive || !is_drive_name(*drive)) return std::nullopt;
      path = from_ansi(*drive);
      if (path.size() == 2) path.push_back(u'\\');
      drive_seen = true;
    } else if (drive_seen && (type & 0x70) == 0x30 && item.size() >= 16) {
      const auto name = file_entry_name(item);
      if (!name || name->empty()) return std::nullopt;
      if (path.back() != u'\\') path.push_back(u'\\');
      path += *name;
    } else {
      return std::nullopt;
    }
  }
  if (!drive_seen) return std::nullopt;
  return path;
}

// The target of an EnvironmentVariableDataBlock: its Unicode field, else its
// ANSI field; nothing when both are empty. Each field ends at its first NUL
// or, without one, at the end of the field.
std::optional<std::u16string> environment_target(const Bytes& block) {
  std::u16string target = block.units(268, 260);
  if (const auto nul = target.find(u'\0'); nul != std::u16string::npos) target.resize(nul);
  if (target.empty()) {
    std::string ansi;
    for (std::size_t i = 8; i < 268 && block.byte(i) != 0; ++i) {
      ansi.push_back(static_cast<char>(block.byte(i)));
    }
    target = from_ansi(ansi);
  }
  if (target.empty()) return std::nullopt;
  return target;
}

std::optional<Parsed> parse(std::string_view bytes) {
  if (bytes.size() > kMaxShellLinkBytes) return std::nullopt;
  const Bytes b(bytes);
  const auto header_size = b.u32(0);
  if (!header_size || *header_size != kHeaderSize || !b.has(0, kHeaderSize) ||
      !b.equals(4, kShellLinkClsid)) {
    return std::nullopt;
  }
  const std::uint32_t flags = *b.u32(20);
  Parsed p;
  p.icon_index = static_cast<std::int32_t>(*b.u32(56));
  std::size_t at = kHeaderSize;

  if (flags & kHasLinkTargetIdList) {
    const auto size = b.u16(at);
    if (!size || !b.has(at + 2, *size)) return std::nullopt;
    p.id_list_target = id_list_path(b.sub(at + 2, *size));
    at += 2 + *size;
  }
  if (flags & kHasLinkInfo) {
    const auto size = b.u32(at);
    if (!size || *size < kLinkInfoHeaderMinimum || !b.has(at, *size)) return std::nullopt;
    if (!parse_link_info(b.sub(at, *size), p.link_info_target)) return std::nullopt;
    at += *size;
  }

  const bool unicode = flags & kIsUnicode;
  std::u16string ignored;
  std::u16string* const strings[] = {&p.name, &ignored, &p.working_dir, &ignored, &p.icon_location};
  const std::uint32_t string_flags[] = {kHasName, kHasRelativePath, kHasWorkingDir, kHasArguments,
                                        kHasIconLocation};
  for (std::size_t i = 0; i < 5; ++i) {
    if ((flags & string_flags[i]) == 0) continue;
    const auto count = b.u16(at);
    if (!count) return std::nullopt;
    const std::size_t length = unicode ? 2 * std::size_t{*count} : *count;
    if (!b.has(at + 2, length)) return std::nullopt;
    std::u16string& text = *strings[i];
    text = unicode ? b.units(at + 2, *count) : from_ansi(bytes.substr(at + 2, length));
    // Wine counts a terminating NUL in; the text ends there.
    if (const auto nul = text.find(u'\0'); nul != std::u16string::npos) text.resize(nul);
    at += 2 + length;
  }

  // Extra data blocks up to the terminal block (a size below 4).
  for (;;) {
    const auto size = b.u32(at);
    if (!size) return std::nullopt;
    if (*size < 4) break;
    if (*size < 8 || !b.has(at, *size)) return std::nullopt;
    const auto signature = b.u32(at + 4);
    if (*signature == kEnvironmentBlockSignature && (flags & kHasExpString) &&
        *size >= kEnvironmentBlockSize && !p.environment_target) {
      p.environment_target = environment_target(b.sub(at, *size));
    }
    at += *size;
  }
  return p;
}

std::optional<std::u16string> raw_target(const Parsed& p) {
  if (p.environment_target) return p.environment_target;
  if (p.link_info_target) return p.link_info_target;
  return p.id_list_target;
}

}  // namespace

std::string encode_shell_link(const ShortcutProperties& props) {
  const std::u16string target = text::to_utf16(props.target);
  const std::u16string name = text::to_utf16(props.description);
  const std::u16string working_dir = text::to_utf16(props.working_dir);
  const std::u16string icon = text::to_utf16(props.icon_path);

  std::uint32_t flags = kIsUnicode;
  if (!target.empty()) flags |= kHasLinkInfo;
  if (!name.empty()) flags |= kHasName;
  if (!working_dir.empty()) flags |= kHasWorkingDir;
  if (!icon.empty()) flags |= kHasIconLocation;

  std::string out;
  put32(out, kHeaderSize);
  out.append(reinterpret_cast<const char*>(kShellLinkClsid.data()), kShellLinkClsid.size());
  put32(out, flags);
  put32(out, 0);            // file attributes: not recorded
  out.append(3 * 8, '\0');  // creation, access, write times: not recorded
  put32(out, 0);            // file size
  put32(out, static_cast<std::uint32_t>(props.icon_index));
  put32(out, kSwShowNormal);
  put16(out, 0);                // no hotkey
  out.append(2 + 4 + 4, '\0');  // reserved
  if (flags & kHasLinkInfo) out += link_info(target);
  if (flags & kHasName) put_string_data(out, name);
  if (flags & kHasWorkingDir) put_string_data(out, working_dir);
  if (flags & kHasIconLocation) put_string_data(out, icon);
  put32(out, 0);  // terminal block
  return out;
}

std::optional<Path> decode_shell_link_target(std::string_view bytes) {
  const auto parsed = parse(bytes);
  if (!parsed) return std::nullopt;
  const auto target = raw_target(*parsed);
  if (!target) return std::nullopt;
  return text::from_utf16(*target);
}

std::optional<ShortcutProperties> decode_shell_link(std::string_view bytes) {
  const auto parsed = parse(bytes);
  if (!parsed) return std::nullopt;
  ShortcutProperties props;
  props.target = text::from_utf16(raw_target(*parsed).value_or(u""));
  props.working_dir = text::from_utf16(parsed->working_dir);
  props.icon_path = text::from_utf16(parsed->icon_location);
  props.icon_index = parsed->icon_index;
  props.description = text::from_utf16(parsed->name);
  return props;
}

}  // namespace kavro::os
