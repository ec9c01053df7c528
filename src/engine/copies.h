// Removing a program copy and collecting data folders. Stateless; callable
// from either thread.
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

}  // namespace kavro
