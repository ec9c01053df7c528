// The folder picker of the Ready page: the system's modal folder dialog.
//
// Window thread only; blocks it until the dialog closes.
#pragma once

#include <optional>
#include <string_view>

#include "discovery/path_rules.h"

namespace kavro {

// Shows the dialog titled `title`, modal to `owner` (the main window's native
// handle, or null). It opens in `start_folder` only when that exists on disk
// (file or folder); otherwise in the dialog's own default folder. The text is
// passed on as given (not trimmed, not made absolute).
// Returns the chosen folder's full path, or nothing when the user cancelled
// or anything failed; no failure is ever reported.
std::optional<Path> pick_folder(std::string_view title, const std::optional<Path>& start_folder,
                                void* owner);

}  // namespace kavro
