// The paths-file reader on any file content: the result is valid UTF-8 with
// no white space at either end, taken whole from the content, and reading a
// file written for that folder gives the folder back.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "discovery/paths_file.h"
#include "fuzz_check.h"
#include "platform/text.h"

namespace {

char32_t first_char(std::string_view s) {
  const std::u16string u = kavro::text::to_utf16(s.substr(0, 4));
  return u.empty() ? 0 : u[0];
}

char32_t last_char(std::string_view s) {
  const std::u16string u = kavro::text::to_utf16(s.substr(s.size() < 4 ? 0 : s.size() - 4));
  return u.empty() ? 0 : u.back();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kavro;
  const std::string_view content(reinterpret_cast<const char*>(data), size);
  const auto folder = parse_paths_file(content);
  if (!text::is_valid_utf8(content)) {
    FUZZ_CHECK(!folder);
    return 0;
  }
  if (!folder) {
    // Nothing but white space.
    FUZZ_CHECK(text::trim_white_space(content).empty());
    return 0;
  }
  FUZZ_CHECK(!folder->empty());
  FUZZ_CHECK(text::is_valid_utf8(*folder));
  // The content is white space, the folder, white space.
  const size_t at = content.find(*folder);
  FUZZ_CHECK(at != std::string_view::npos);
  FUZZ_CHECK(text::trim_white_space(content.substr(0, at)).empty());
  FUZZ_CHECK(text::trim_white_space(content.substr(at + folder->size())).empty());
  // All white space lies in the Basic Multilingual Plane, so one UTF-16
  // unit decides (a surrogate is never white space).
  FUZZ_CHECK(!text::is_white_space(first_char(*folder)));
  FUZZ_CHECK(!text::is_white_space(last_char(*folder)));
  // What the install procedure writes for this folder reads back as it.
  const auto again = parse_paths_file(text::display_form(*folder) + "\n");
  FUZZ_CHECK(again && *again == *folder);
  return 0;
}
