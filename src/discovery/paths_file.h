// The one-line paths file that names a copy's CRM data folder.
//
// Stateless; callable from any thread.
#pragma once

#include <optional>
#include <string_view>

#include "discovery/locations.h"

namespace kavro {

// The data folder recorded in program_dir\kavro-crm.paths: the whole UTF-8
// content with Unicode white space trimmed at both ends (inner line breaks
// stay). No result when the file is missing, unreadable, not UTF-8, or holds
// nothing but white space.
std::optional<Path> read_paths_file(const Path& program_dir);

// The data folder that the bytes of a paths file name, by the rules above
// (no disk access): no result when the bytes are not UTF-8 or hold nothing
// but white space.
std::optional<Path> parse_paths_file(std::string_view content);

// Writes program_dir\kavro-crm.paths: the display form of data_dir and one
// line feed, created or truncated in one write. Failure:
// "запись конфигурации путей: <system message> (os error N)".
Status write_paths_file(const Path& program_dir, const Path& data_dir);

}  // namespace kavro
