/*
 * Decides how much of a data folder may be deleted, then carries that decision out.
 * plan_data_deletion follows a link to its final target. It chooses Whole when the target is named
 * names::kAppId or holds only CRM files and no refusal is set, CrmFilesOnly when any CRM file is
 * present, and otherwise nothing. carry_out_data_deletion acts on the plan's kind as decided at
 * planning time, re-testing only individual files and the link, and reports lines using
 * plan_target_text.
 */
#include "engine/data_ownership.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/text.h"

namespace kavro {
namespace {

// The last component of a path, trailing separators ignored.
std::string_view last_component(std::string_view p) {
  while (!p.empty() && is_path_separator(p.back())) p.remove_suffix(1);
  // Example in Windows syntax: "a\b\" is trimmed to "a\b", cut stops at 2 and "b" is returned; a
  // path with no separator is returned whole.
  size_t cut = p.size();
  while (cut > 0 && !is_path_separator(p[cut - 1])) --cut;
  return p.substr(cut);
}

// Names compared as the platform compares them: Windows ignores letter case.
bool same_name(std::string_view a, std::string_view b) {
  // Only ASCII letters are folded.
  if (os::native_syntax() == os::PathSyntax::Windows) return text::equals_ascii_ignore_case(a, b);
  return a == b;
}

bool is_crm_file_name(std::string_view name) {
  return std::any_of(kCrmDataFiles.begin(), kCrmDataFiles.end(),
                     [&](std::string_view own) { return same_name(name, own); });
}

// A CRM file that may be deleted: a file, or a link (deleted as the link);
// never a folder that carries the name.
bool is_deletable_crm_file(const Path& entry) {
  return os::entry_exists(entry) && (os::is_link(entry) || !os::is_directory(entry));
}

// Whether everything in the folder is the CRM's own files (and there is
// something in it).
bool holds_only_crm_files(const Path& folder, const std::vector<os::DirEntry>& entries) {
  // An empty folder is never owned by its contents.
  if (entries.empty()) return false;
  return std::all_of(entries.begin(), entries.end(), [&](const os::DirEntry& e) {
    // Any unreadable name, foreign name, or folder bearing a CRM name makes the folder not owned
    // by its contents.
    return e.readable && is_crm_file_name(e.name) &&
           is_deletable_crm_file(join_path(folder, e.name));
  });
}

bool has_crm_file(const Path& folder) {
  return std::any_of(kCrmDataFiles.begin(), kCrmDataFiles.end(), [&](std::string_view name) {
    // Only the CRM's own names are probed, so foreign files do not matter here.
    return is_deletable_crm_file(join_path(folder, name));
  });
}

}  // namespace

DataDeletionPlan plan_data_deletion(const Path& folder) {
  DataDeletionPlan plan;
  plan.folder = folder;
  // The target stays the folder itself unless the folder is a link.
  plan.target = folder;
  if (os::is_link(folder)) {
    plan.via_link = true;
    std::optional<Path> target = os::final_path(folder);
    if (!target) return plan;  // leads nowhere: nothing of the CRM's behind it
    plan.target = *target;
    // When names_system_place holds for the link path, the link itself is planned to stay.
    plan.remove_link = !names_system_place(folder);
  }
  if (!os::is_directory(plan.target)) {
    // When the target is not a folder, nothing is deleted and the link is kept.
    plan.remove_link = false;
    return plan;
  }
  plan.refusal = whole_deletion_refusal(plan.target);
  const Result<std::vector<os::DirEntry>> entries = os::list_directory(plan.target);
  // Both tests need a successful listing. A folder named names::kAppId (compared by same_name)
  // counts as owned whatever else it holds.
  const bool owned = entries.ok() && (same_name(last_component(plan.target), names::kAppId) ||
                                      holds_only_crm_files(plan.target, *entries));
  // A refusal turns an owned folder into CrmFilesOnly when CRM files are present.
  if (owned && !plan.refusal) {
    plan.kind = DataDeletionKind::Whole;
  } else if (has_crm_file(plan.target)) {
    plan.kind = DataDeletionKind::CrmFilesOnly;
  } else {
    plan.remove_link = false;  // a link to nothing of the CRM's is left alone
  }
  return plan;
}

std::string plan_target_text(const DataDeletionPlan& plan) {
  std::string_view t = plan.target;
  if (plan.via_link && t.starts_with("\\\\?\\UNC\\")) {
    // Example: "\\?\UNC\srv\sh" is shown as "\\" followed by the display form of "srv\sh".
    return "\\\\" + text::display_form(t.substr(8));
  }
  // Example: "\\?\C:\d" is shown as "C:\d"; this applies only to targets resolved from a link.
  if (plan.via_link && t.starts_with("\\\\?\\") && t.size() >= 6 && t[5] == ':') {
    t.remove_prefix(4);
  }
  return text::display_form(t);
}

Result<std::vector<std::string>> carry_out_data_deletion(const DataDeletionPlan& plan,
                                                         const std::string& whole_line) {
  using Lines = Result<std::vector<std::string>>;
  std::vector<std::string> lines;
  if (plan.kind == DataDeletionKind::Whole) {
    if (Status st = os::delete_tree(plan.target); !st.ok()) return Lines::fail(st.failure());
    // The caller's whole_line names a direct folder; for a link the line names the resolved target
    // instead.
    lines.push_back(plan.via_link ? "Удалены данные CRM: " + plan_target_text(plan) : whole_line);
  } else if (plan.kind == DataDeletionKind::CrmFilesOnly) {
    bool deleted = false;
    // Files are re-tested at deletion time; a failure stops the run, and earlier deletions stay
    // done.
    for (std::string_view name : kCrmDataFiles) {
      const Path file = join_path(plan.target, name);
      if (!is_deletable_crm_file(file)) continue;
      if (Status st = os::delete_file(file); !st.ok()) {
        return Lines::fail("удаление " + text::display_form(file) + ": " + st.failure());
      }
      deleted = true;
    }
    // No line is added when no file was present to delete.
    if (deleted) {
      lines.push_back("Удалены файлы CRM из \"" + plan_target_text(plan) +
                      "\"; остальное содержимое папки оставлено.");
    }
  }
  // The link is handled last, after its target's contents, and only while plan.folder is still a
  // link.
  if (plan.remove_link && os::is_link(plan.folder)) {
    if (Status st = os::delete_tree(plan.folder); !st.ok()) {
      return Lines::fail("удаление " + text::display_form(plan.folder) + ": " + st.failure());
    }
    lines.push_back("Удалена ссылка на папку данных: " + text::display_form(plan.folder));
  }
  return lines;
}

}  // namespace kavro
