// Win32: the process list and starting a detached program.
#include <windows.h>
// After windows.h:
#include <tlhelp32.h>

#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/text.h"
#include "platform/win32_util.h"

namespace kavro::os {

static_assert(sizeof(PROCESSENTRY32W) == 568, "the process snapshot entry of 64-bit Windows");

std::optional<std::vector<std::string>> running_executable_names() {
  win32::Handle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot.valid()) return std::nullopt;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  if (!Process32FirstW(snapshot.get(), &entry)) return std::nullopt;
  std::vector<std::string> names;
  do {
    size_t length = 0;
    while (length < MAX_PATH && entry.szExeFile[length] != L'\0') ++length;
    const std::u16string name(entry.szExeFile, entry.szExeFile + length);
    if (text::is_valid_utf16(name)) names.push_back(text::from_utf16(name));
  } while (Process32NextW(snapshot.get(), &entry));
  return names;
}

Status start_detached(const Path& exe, const Path& working_dir) {
  const auto program = win32::wide_path(exe);
  const auto folder = win32::wide_path(working_dir);
  if (!program || !folder) return Status::fail(win32::os_error_text(ERROR_INVALID_NAME));
  // The program is named on its own; the command line only repeats it for
  // the started program's sake, so nothing can be read from it instead.
  std::wstring command_line = L"\"" + *program + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  if (!CreateProcessW(program->c_str(), command_line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      folder->empty() ? nullptr : folder->c_str(), &startup, &started)) {
    return Status::fail(win32::last_os_error_text());
  }
  CloseHandle(started.hThread);
  CloseHandle(started.hProcess);
  return Status::success();
}

}  // namespace kavro::os
