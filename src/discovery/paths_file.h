// The one-line paths file that names a copy's CRM data folder.
//
// Stateless; callable from any thread.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "discovery/locations.h"

namespace kavro {

// The largest paths file read; a longer one counts as not valid.
inline constexpr std::size_t kMaxPathsFileBytes = 64 * 1024;

// The data folder recorded in program_dir\kavro-crm.paths: the whole UTF-8
// content with Unicode white space trimmed at both ends (inner line breaks
// stay). No result when the file is missing, unreadable, longer than
// kMaxPathsFileBytes, not UTF-8, or holds nothing but white space.
std::optional<Path> read_paths_file(const Path& program_dir);

// The data folder that the bytes of a paths file name, by the rules above
// (no disk access): no result when there are more than kMaxPathsFileBytes,
// they are not UTF-8, or they hold nothing but white space.
std::optional<Path> parse_paths_file(std::string_view content);

// Writes program_dir\kavro-crm.paths: the display form of data_dir and one
// line feed, replacing an old file crash-safely (os::write_file). Failure:
// "запись конфигурации путей: <system message> (os error N)".
Status write_paths_file(const Path& program_dir, const Path& data_dir);

}  // namespace kavro
