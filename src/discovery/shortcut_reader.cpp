#include "discovery/shortcut_reader.h"

#include "platform/platform.h"

namespace kavro {

std::optional<Path> shortcut_program_folder() {
  Result<Path> folder = shortcut_folder();
  if (!folder) return std::nullopt;
  const Path lnk = join_path(*folder, names::kShortcutFile);
  // A missing file never reaches the shell-link reader (no COM start-up).
  if (!os::exists(lnk)) return std::nullopt;
  std::optional<Path> target = os::read_shortcut_target(lnk);
  if (!target) return std::nullopt;
  return parent_path(*target);
}

}  // namespace kavro
