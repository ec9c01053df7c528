/*
 * Reads and writes the paths file kept in a program folder, whose trimmed text names that copy's
 * data folder. read_paths_file reads at most kMaxPathsFileBytes and hands the bytes to
 * parse_paths_file, which applies the size, UTF-8 and white-space rules.
 */
#include "discovery/paths_file.h"

#include <span>
#include <string>

#include "platform/platform.h"
#include "platform/text.h"

namespace kavro {

std::optional<Path> read_paths_file(const Path& program_dir) {
  const Path file = join_path(program_dir, names::kPathsFile);
  // Both a missing file and a failed read give no result rather than an error.
  if (!os::exists(file)) return std::nullopt;
  Result<std::string> content = os::read_file(file, kMaxPathsFileBytes);
  if (!content) return std::nullopt;
  return parse_paths_file(*content);
}

std::optional<Path> parse_paths_file(std::string_view content) {
  // The size is checked again because parse_paths_file may be called directly with any bytes.
  if (content.size() > kMaxPathsFileBytes || !text::is_valid_utf8(content)) return std::nullopt;
  std::string data_dir = text::trim_white_space(content);
  if (data_dir.empty()) return std::nullopt;
  return data_dir;
}

Status write_paths_file(const Path& program_dir, const Path& data_dir) {
  // The line feed is trimmed away on read, so the file reads back as this display form.
  const std::string content = text::display_form(data_dir) + "\n";
  const Status written =
      os::write_file(join_path(program_dir, names::kPathsFile), std::as_bytes(std::span(content)));
  if (!written) return Status::fail("запись конфигурации путей: " + written.failure());
  return Status::success();
}

}  // namespace kavro
