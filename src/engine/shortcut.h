// The desktop shortcut and the start of the installed application.
#pragma once

#include "discovery/locations.h"
#include "platform/result.h"

namespace kavro {

// Writes "Kavro CRM.lnk" into shortcut_folder(): target exe_path, working
// folder program_dir, icon icon_path index 0, description "Kavro CRM".
// Failure: the shortcut-folder failure, or the shell's "<message> (0x…)".
// Worker thread.
Status create_desktop_shortcut(const Path& exe_path, const Path& program_dir,
                               const Path& icon_path);

// Starts the application detached. Failure:
// "не удалось запустить программу: <system text>". Window thread.
Status launch_application(const Path& exe_path, const Path& working_dir);

}  // namespace kavro
