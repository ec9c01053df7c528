// The plainest copy of one file the system offers, as the yardstick of the
// install job: CopyFileW on Windows, copy_file_range through
// std::filesystem::copy_file elsewhere. Overwrites the target. Returns an
// empty text on success, else why it failed.
#pragma once

#include <string>

namespace kavro::bench {

std::string plain_copy(const std::string& from, const std::string& to);

}  // namespace kavro::bench
