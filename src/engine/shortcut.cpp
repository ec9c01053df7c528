/*
 * Builds and saves the desktop shortcut in shortcut_folder() and starts the installed program
 * detached, returning each platform failure as a Status.
 */
#include "engine/shortcut.h"

#include "platform/platform.h"

namespace kavro {

Status create_desktop_shortcut(const Path& exe_path, const Path& program_dir,
                               const Path& icon_path) {
  Result<Path> folder = shortcut_folder();
  if (!folder.ok()) return Status::fail(folder.failure());
  os::ShortcutProperties props;
  props.target = exe_path;
  props.working_dir = program_dir;
  props.icon_path = icon_path;
  props.icon_index = 0;
  props.description = "Kavro CRM";
  return os::save_shortcut(join_path(*folder, names::kShortcutFile), props);
}

Status launch_application(const Path& exe_path, const Path& working_dir) {
  // Only a start failure is wrapped with the prefix; create_desktop_shortcut passes the folder or
  // shell failure on unchanged.
  if (Status st = os::start_detached(exe_path, working_dir); !st.ok()) {
    return Status::fail("не удалось запустить программу: " + st.failure());
  }
  return Status::success();
}

}  // namespace kavro
