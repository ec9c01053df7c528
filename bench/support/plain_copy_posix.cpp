/*
 * Copies one file with std::filesystem::copy_file, replacing the target, and returns the error
 * message or empty text.
 */
#include <filesystem>

#include "support/plain_copy.h"

namespace kavro::bench {

std::string plain_copy(const std::string& from, const std::string& to) {
  std::error_code ec;
  std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, ec);
  return ec ? ec.message() : std::string();
}

}  // namespace kavro::bench
