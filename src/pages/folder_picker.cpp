/*
 * Wraps the platform folder dialog, dropping a start folder that no longer exists so the dialog
 * falls back to its default.
 */
#include "pages/folder_picker.h"

#include <string>

#include "platform/platform.h"

namespace kavro {

std::optional<Path> pick_folder(std::string_view title, const std::optional<Path>& start_folder,
                                void* owner) {
  std::optional<Path> start;
  if (start_folder && os::exists(*start_folder)) start = *start_folder;
  return os::pick_folder(std::string(title), start, owner);
}

}  // namespace kavro
