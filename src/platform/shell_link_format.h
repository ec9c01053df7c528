// The Windows shell-link (.lnk) binary format, read and written directly.
//
// The POSIX build stores and reads the desktop shortcut with these
// functions; the Win32 build uses the shell's own COM objects instead, and
// tests on both builds check that the two agree.
//
// Pure functions on bytes, callable from any thread.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace kavro::os {

// The largest shell-link file read or decoded; a longer one is not a valid
// shortcut. Real shortcuts are a few hundred bytes to a few kilobytes.
inline constexpr std::size_t kMaxShellLinkBytes = std::size_t{1} << 20;

// The bytes of a shell-link file with the given target, working folder,
// icon location, icon index and description (and nothing else: no
// arguments, no hotkey, the normal show command). Every text is stored as
// given, nothing is expanded or made relative. The target goes into the
// link-info as the local base path (UTF-16, plus a Windows-1251 copy in
// which other characters read '?'); there is no item-id list and no extra
// data block. An empty text is left out, as the shell does. Texts are UTF-8
// (generalised: an encoded unpaired surrogate is kept); invalid bytes are
// stored as U+FFFD; a working folder, icon location or description beyond
// 65535 UTF-16 units is cut there.
std::string encode_shell_link(const ShortcutProperties& props);

// The raw target path of a shell-link file: the unexpanded target of its
// environment-variables block when it has one, otherwise the local base path
// (plus common suffix) of its link-info, otherwise the path spelled by its
// item-id list ("My Computer", a drive, then file-system items; any other
// shape spells no path). No result for anything that is not a well-formed
// shell link (wrong header size or class id, a length or offset outside the
// data, no terminal block, more than kMaxShellLinkBytes), nor for a link that
// names no target this way.
// 8-bit texts are read as Windows-1251.
std::optional<Path> decode_shell_link_target(std::string_view bytes);

// All properties a shell-link file carries that encode_shell_link writes:
// the target as decode_shell_link_target reads it ("" when it names none),
// the working folder, icon location and description of its string data
// ("" when absent; each ends at its first NUL, which some writers count in)
// and the icon index of its header.
// No result for anything that is not a well-formed shell link (or is longer
// than kMaxShellLinkBytes).
std::optional<ShortcutProperties> decode_shell_link(std::string_view bytes);

}  // namespace kavro::os
