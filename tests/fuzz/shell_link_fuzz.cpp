// The shell-link decoder on any bytes: never a crash, the two entry points
// agree on the target, and what it decodes survives being written again.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_check.h"
#include "platform/shell_link_format.h"

namespace {

bool same(const kavro::os::ShortcutProperties& a, const kavro::os::ShortcutProperties& b) {
  return a.target == b.target && a.working_dir == b.working_dir && a.icon_path == b.icon_path &&
         a.icon_index == b.icon_index && a.description == b.description;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kavro::os;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto target = decode_shell_link_target(bytes);
  const auto props = decode_shell_link(bytes);

  if (target) FUZZ_CHECK(props && props->target == *target);
  if (!props) FUZZ_CHECK(!target);
  if (props && !target) FUZZ_CHECK(props->target.empty());
  if (!props) return 0;

  // Writing the decoded properties and reading them back gives them again
  // (texts end at their first NUL, so none holds one).
  FUZZ_CHECK(props->target.find('\0') == std::string::npos);
  const auto again = decode_shell_link(encode_shell_link(*props));
  FUZZ_CHECK(again && same(*again, *props));
  return 0;
}
