// What deleting one CRM data folder deletes, decided by ownership, and the
// deletion itself. A folder goes whole only when it is the CRM's own: its
// name is the application's data folder name ("ru.dalvo-crm.app", compared
// as the platform compares names) or everything in it is the CRM's own
// files, and no rule of protected_folders.h forbids it. Otherwise only the
// CRM's own files are deleted from it and everything else stays. A data
// folder that is itself a link or junction is judged by where it leads; the
// link itself is removed (unless it names a place of the system).
//
// The worker carries plans out; the pages show the same plans before the
// user confirms. Stateless; planning only reads the disk and may run on
// either thread; carrying out runs on the worker thread.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "discovery/locations.h"
#include "engine/protected_folders.h"
#include "platform/result.h"

namespace kavro {

// The CRM's own files in a data folder, in the order they are deleted: the
// database, its side files, the device key.
inline constexpr std::array<std::string_view, 5> kCrmDataFiles = {
    "crm.db", "crm.db-journal", "crm.db-wal", "crm.db-shm", "device_key.ed25519"};

enum class DataDeletionKind {
  Nothing,       // nothing of the CRM's there
  Whole,         // the folder with everything in it
  CrmFilesOnly,  // only the CRM's own files; the folder and the rest stay
};

struct DataDeletionPlan {
  Path folder;               // the data folder as named
  Path target;               // where its content lies: the folder, or where the link leads
  bool via_link = false;     // the folder is itself a link or junction
  bool remove_link = false;  // and that link is removed
  DataDeletionKind kind = DataDeletionKind::Nothing;
  // Set when a protection rule kept the folder from going whole.
  std::optional<WholeRefusal> refusal;
  bool operator==(const DataDeletionPlan&) const = default;
};

// Decides what deleting the data folder deletes. Never fails: a folder that
// does not exist, is no folder or leads nowhere plans Nothing; a folder
// whose listing fails never goes whole.
DataDeletionPlan plan_data_deletion(const Path& folder);

// The display text of where the plan's content lies (the target without the
// "\\?\" prefix of a resolved path).
std::string plan_target_text(const DataDeletionPlan& plan);

// Carries a plan out and returns its report lines: `whole_line` for a folder
// deleted whole (not a link); "Удалены данные CRM: <target>" for the target of
// a link deleted whole; "Удалены файлы CRM из "<target>"; остальное
// содержимое папки оставлено." when at least one CRM file was deleted from a
// folder that stays; "Удалена ссылка на папку данных: <link>" for the link.
// Failure: the system's error text of a whole deletion, or "удаление <path>:
// <system text>" for a single file or the link; what was deleted stays
// deleted.
Result<std::vector<std::string>> carry_out_data_deletion(const DataDeletionPlan& plan,
                                                         const std::string& whole_line);

}  // namespace kavro
