#include "discovery/path_rules.h"

#include <cstddef>
#include <vector>

#include "platform/text.h"

namespace kavro {
namespace {

enum class PrefixKind {
  None,           // relative "x" or rooted "\x"
  Drive,          // "C:"
  ExtendedDrive,  // "\\?\C:"
  Share,          // "\\server\share"
  ExtendedShare,  // "\\?\UNC\server\share"
  Device,         // "\\.\name" (also "\\?/name" and other non-extended spellings)
  OtherExtended,  // "\\?\anything"
};

// A path split as written. Components are views into the original text, so
// a parent can be cut out of it unchanged.
struct ParsedPath {
  PrefixKind kind = PrefixKind::None;
  std::string_view prefix_a;  // drive letter, server or device name
  std::string_view prefix_b;  // share
  bool has_root = false;
  std::size_t root_end = 0;  // end of the prefix and its root separator
  std::vector<std::string_view> components;
};

bool is_separator(PathSyntax syntax, char c) {
  return c == '/' || (syntax == PathSyntax::Windows && c == '\\');
}

bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Walks over a path; `pos` never passes its end.
struct Cursor {
  Cursor(PathSyntax s, std::string_view p) : syntax(s), path(p) {}

  bool separator_at(std::size_t i) const {
    return i < path.size() && is_separator(syntax, path[i]);
  }
  // The text up to the next separator; moves past it and the one separator
  // that ends it.
  std::string_view take_component() {
    const std::size_t start = pos;
    while (pos < path.size() && !is_separator(syntax, path[pos])) ++pos;
    const std::string_view part = path.substr(start, pos - start);
    if (pos < path.size()) ++pos;
    return part;
  }
  void skip_separators() {
    while (separator_at(pos)) ++pos;
  }
  bool at_end() const { return pos >= path.size(); }

  std::size_t pos = 0;
  PathSyntax syntax;
  std::string_view path;
};

// Recognises the Windows prefix and leaves the cursor after it (and after
// the separator that ends a server, share or device name).
void parse_windows_prefix(std::string_view p, Cursor& c, ParsedPath& out) {
  const auto drive_at = [&](std::size_t i) {
    return i + 1 < p.size() && is_ascii_letter(p[i]) && p[i + 1] == ':';
  };
  if (p.starts_with("\\\\?\\")) {  // only this exact spelling skips normalisation
    c.pos = 4;
    const std::string_view rest = p.substr(4);
    if (rest.size() >= 4 && text::equals_ascii_ignore_case(rest.substr(0, 3), "UNC") &&
        rest[3] == '\\') {
      c.pos += 4;
      out.kind = PrefixKind::ExtendedShare;
      out.prefix_a = c.take_component();
      out.prefix_b = c.take_component();
    } else if (drive_at(4) && (p.size() == 6 || c.separator_at(6))) {
      out.kind = PrefixKind::ExtendedDrive;
      out.prefix_a = p.substr(4, 1);
      c.pos = c.separator_at(6) ? 7 : 6;
    } else {
      out.kind = PrefixKind::OtherExtended;
      out.prefix_a = c.take_component();
    }
    out.has_root = true;
    return;
  }
  if (c.separator_at(0) && c.separator_at(1)) {
    if (p.size() >= 3 && (p[2] == '.' || p[2] == '?') && (p.size() == 3 || c.separator_at(3))) {
      c.pos = p.size() == 3 ? 3 : 4;
      out.kind = PrefixKind::Device;
      out.prefix_a = c.take_component();
    } else {
      c.pos = 2;
      out.kind = PrefixKind::Share;
      out.prefix_a = c.take_component();
      out.prefix_b = c.take_component();
    }
    out.has_root = true;
    return;
  }
  if (drive_at(0)) {
    out.kind = PrefixKind::Drive;
    out.prefix_a = p.substr(0, 1);
    c.pos = 2;
  }
}

ParsedPath parse(PathSyntax syntax, std::string_view p) {
  ParsedPath out;
  Cursor c(syntax, p);
  if (syntax == PathSyntax::Windows) parse_windows_prefix(p, c, out);
  if (!out.has_root && c.separator_at(c.pos)) {
    out.has_root = true;
    ++c.pos;
  }
  out.root_end = c.pos;

  const bool bare_start = out.kind == PrefixKind::None && !out.has_root;
  while (true) {
    c.skip_separators();
    if (c.at_end()) break;
    const std::string_view part = c.take_component();
    if (part == "." && !(bare_start && out.components.empty())) continue;
    out.components.push_back(part);
  }
  return out;
}

bool prefix_equal(const ParsedPath& a, const ParsedPath& b) {
  if (a.kind != b.kind) return false;
  if (a.kind == PrefixKind::Drive || a.kind == PrefixKind::ExtendedDrive) {
    return text::equals_ascii_ignore_case(a.prefix_a, b.prefix_a);
  }
  return a.prefix_a == b.prefix_a && a.prefix_b == b.prefix_b;
}

}  // namespace

bool is_path_separator(char c) { return is_separator(os::native_syntax(), c); }

Path join_path(std::string_view base, std::string_view name) {
  return join_path_in(os::native_syntax(), base, name);
}

Path join_path_in(PathSyntax syntax, std::string_view base, std::string_view name) {
  Path out(base);
  if (!base.empty() && !is_separator(syntax, base.back())) {
    out += syntax == PathSyntax::Windows ? '\\' : '/';
  }
  out += name;
  return out;
}

std::optional<Path> parent_path(std::string_view path) {
  return parent_path_in(os::native_syntax(), path);
}

std::optional<Path> parent_path_in(PathSyntax syntax, std::string_view path) {
  const ParsedPath parsed = parse(syntax, path);
  if (parsed.components.empty()) return std::nullopt;
  if (parsed.components.size() == 1 && parsed.kind == PrefixKind::None && !parsed.has_root) {
    return std::nullopt;
  }
  std::size_t end = static_cast<std::size_t>(parsed.components.back().data() - path.data());
  while (end > parsed.root_end && is_separator(syntax, path[end - 1])) --end;
  return Path(path.substr(0, end));
}

bool paths_equal(std::string_view a, std::string_view b) {
  return paths_equal_in(os::native_syntax(), a, b);
}

bool paths_equal_in(PathSyntax syntax, std::string_view a, std::string_view b) {
  const ParsedPath pa = parse(syntax, a);
  const ParsedPath pb = parse(syntax, b);
  return prefix_equal(pa, pb) && pa.has_root == pb.has_root && pa.components == pb.components;
}

}  // namespace kavro
