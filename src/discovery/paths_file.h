// The one-line paths file that names a copy's CRM data folder.
//
// Stateless; callable from any thread.
#pragma once

#include <optional>

#include "discovery/locations.h"

namespace kavro {

// The data folder recorded in program_dir\kavro-crm.paths: the whole UTF-8
// content with Unicode white space trimmed at both ends (inner line breaks
// stay). No result when the file is missing, unreadable, not UTF-8, or holds
// nothing but white space.
std::optional<Path> read_paths_file(const Path& program_dir);

// Writes program_dir\kavro-crm.paths: the display form of data_dir and one
// line feed, created or truncated in one write. Failure:
// "запись конфигурации путей: <system message> (os error N)".
Status write_paths_file(const Path& program_dir, const Path& data_dir);

}  // namespace kavro
