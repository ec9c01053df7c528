// The one-line paths file that names a copy's CRM data folder.
//
// Stateless; callable from any thread.
#pragma once

#include <cstddef>
#include <optional>

#include "discovery/locations.h"

namespace kavro {

// The largest paths file read; a longer one counts as not valid.
inline constexpr std::size_t kMaxPathsFileBytes = 64 * 1024;

// The data folder recorded in program_dir\kavro-crm.paths: the whole UTF-8
// content with Unicode white space trimmed at both ends (inner line breaks
// stay). No result when the file is missing, unreadable, longer than
// kMaxPathsFileBytes, not UTF-8, or holds nothing but white space.
std::optional<Path> read_paths_file(const Path& program_dir);

// Writes program_dir\kavro-crm.paths: the display form of data_dir and one
// line feed, replacing an old file crash-safely (os::write_file). Failure:
// "запись конфигурации путей: <system message> (os error N)".
Status write_paths_file(const Path& program_dir, const Path& data_dir);

}  // namespace kavro
