// Which folders may never be deleted with everything in them. Stateless;
// callable from either thread. Every question reads the environment, the
// system's known folders, the installed copies and the disk afresh.
#pragma once

#include <optional>

#include "discovery/locations.h"

namespace kavro {

// Whether the folder is one of the user's or the system's own folders or
// holds one: a drive or share root, the user profile or one of its
// ancestors, %APPDATA%, %LOCALAPPDATA%, %LOCALAPPDATA%\Programs, or the
// desktop (shortcut) folder. Compared as written and with both sides
// resolved on disk.
bool is_protected_folder(const Path& folder);

// Why a folder must not be deleted whole.
enum class WholeRefusal {
  SystemFolder,  // is_protected_folder
  KnownFolder,   // is or holds a known folder of the system (os::known_folders)
  HoldsProgram,  // holds an installed program copy, other than being its folder
  HoldsSetup,    // holds the running setup executable
};

// The first reason, in the order above, why deleting the folder with
// everything in it would take something that is not the CRM's; no result
// when there is none. Comparisons as in is_protected_folder.
std::optional<WholeRefusal> whole_deletion_refusal(const Path& folder);

// Whether the path as written (not resolved) is a root, a folder of
// is_protected_folder, a known folder of the system or above one: a link
// at such a place is part of the user's or the system's setup.
bool names_system_place(const Path& path);

}  // namespace kavro
