/*
 * Copies one file with CopyFileW after converting both paths to UTF-16. FALSE allows overwriting,
 * and on failure the Windows error code is returned as text.
 */
#include <windows.h>

#include "platform/text.h"
#include "support/plain_copy.h"

namespace kavro::bench {

std::string plain_copy(const std::string& from, const std::string& to) {
  std::u16string f = text::to_utf16(from), t = text::to_utf16(to);
  if (CopyFileW(reinterpret_cast<LPCWSTR>(f.c_str()), reinterpret_cast<LPCWSTR>(t.c_str()),
                FALSE)) {
    return {};
  }
  return "CopyFileW failed (os error " + std::to_string(GetLastError()) + ")";
}

}  // namespace kavro::bench
