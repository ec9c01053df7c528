// Removing a program copy, collecting data folders, and deleting a data
// folder safely. Stateless; callable from either thread.
#pragma once

#include <string>
#include <vector>

#include "discovery/locations.h"
#include "platform/result.h"

namespace kavro {

// Deletes "dalvo-crm.exe", "KavroCRM.ico", "kavro-crm.paths" (in that order,
// those present) and then the folder when it is left empty. Returns the
// report lines ("Удалён файл: …", "Удалена пустая папка: …"), or the failure
// "удаление <path>: <system text>" at the first file that cannot be deleted.
Result<std::vector<std::string>> remove_program_copy(const Path& folder);

// Appends the folder when it holds CRM data and no folder in the list is the
// same folder on disk.
void add_data_folder(std::vector<Path>& folders, Path folder);

// Whether the folder must never be deleted recursively: a drive or share
// root, the user profile or one of its ancestors, %APPDATA%, %LOCALAPPDATA%,
// %LOCALAPPDATA%\Programs, or the desktop (shortcut) folder. Compared on
// disk (same_folder) and as written.
bool is_protected_folder(const Path& folder);

// Success when the folder may be deleted; otherwise the failure
// "папка "<folder>" является системной или пользовательской папкой и не
// может быть удалена" (callers put their own prefix before it).
Status check_data_folder_deletable(const Path& folder);

// Deletes a data folder with everything in it, links deleted as links.
// A protected folder is refused before anything is deleted, with a short
// Russian reason in place of the system text.
Status delete_data_folder(const Path& folder);

}  // namespace kavro
