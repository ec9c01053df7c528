// How paths are joined, split and compared as written (no disk access).
//
// Pure functions, callable from any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace kavro {

using os::Path;
using os::PathSyntax;

// Whether the character separates components: "\" or "/" in Windows
// syntax, "/" in POSIX syntax.
bool is_path_separator(char c);  // native

// Joins a base folder and a name: one separator is inserted unless the base
// already ends in one ("\" or "/" in Windows syntax, "/" in POSIX syntax);
// an empty base yields the bare name.
Path join_path(std::string_view base, std::string_view name);  // native
Path join_path_in(PathSyntax syntax, std::string_view base, std::string_view name);

// The path without its last component, cut out of the text as written (no
// separator is changed): "C:\Apps\KavroCRM\dalvo-crm.exe" gives
// "C:\Apps\KavroCRM", "C:\dalvo-crm.exe" gives "C:\", "a\b\" gives "a".
// The same splitting and prefixes as paths_equal below apply. No result when
// the path has no parent: the empty path, a bare root or prefix ("C:\", "C:",
// "\\srv\sh", "/"), or a single relative component ("x.exe").
std::optional<Path> parent_path(std::string_view path);  // native
std::optional<Path> parent_path_in(PathSyntax syntax, std::string_view path);

// Component-wise equality as written.
// Windows syntax: "\" and "/" separate; repeated separators count as one;
// "." components after the first are dropped; a trailing separator does not
// count; ".." is an ordinary component. The prefix kind (drive "C:",
// extended drive "\\?\C:", share "\\srv\sh", extended share
// "\\?\UNC\srv\sh", device "\\.\x", other extended "\\?\x") must match;
// drive letters compare without case, everything else byte for byte.
// Whether the path is rooted counts as well: "\x" and "x" differ, and so do
// "C:\x" and "C:x"; a share, device or extended prefix is always rooted.
// Only the exact spelling "\\?\" starts an extended prefix; "\\?/x" and
// "//?/x" are device paths. "." stays only as the first component of a
// relative path (".\x" and "x" differ).
// POSIX syntax: the same rules with "/" as the only separator and "/" as
// the only prefix.
bool paths_equal(std::string_view a, std::string_view b);  // native
bool paths_equal_in(PathSyntax syntax, std::string_view a, std::string_view b);

}  // namespace kavro
