// Win32: existence questions, final paths, listings, folders and whole-file
// reads and writes. Deletion lives in platform_delete_win32.cpp.
#include <windows.h>

#include <atomic>
#include <string>

#include "platform/platform.h"
#include "platform/win32_util.h"

namespace kavro::os {

using win32::Handle;

namespace {

// Others may read, write or delete the entry while it is held open here.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Opens the entry with no access rights, following links; folders included.
Handle open_followed(const std::wstring& path) {
  // No access rights are needed to query attributes or the final path; FILE_FLAG_BACKUP_SEMANTICS
  // is what lets CreateFileW open a folder.
  return Handle(CreateFileW(path.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                            FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

// The attributes of the entry, following links; INVALID_FILE_ATTRIBUTES on
// any error.
DWORD followed_attributes(const std::wstring& w) {
  if (w.empty()) return INVALID_FILE_ATTRIBUTES;
  const DWORD attrs = GetFileAttributesW(w.c_str());
  // Plain entries report their attributes directly; only reparse points need the second, followed
  // query.
  if (attrs == INVALID_FILE_ATTRIBUTES || (attrs & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    return attrs;
  }
  // A reparse point reports its own attributes: ask the entry it leads to.
  Handle h = open_followed(w);
  BY_HANDLE_FILE_INFORMATION info;
  // A dangling link cannot be opened, so it counts as absent here.
  if (!h.valid() || !GetFileInformationByHandle(h.get(), &info)) return INVALID_FILE_ATTRIBUTES;
  return info.dwFileAttributes;
}

DWORD followed_attributes(const Path& p) {
  const auto w = win32::wide_path(p);
  return w ? followed_attributes(*w) : INVALID_FILE_ATTRIBUTES;
}

bool is_folder(const std::wstring& w) {
  const DWORD attrs = followed_attributes(w);
  return attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::wstring join_wide(const std::wstring& dir, const wchar_t* name) {
  std::wstring out = dir;
  // A separator already at the end counts, so "C:\" joined with "*" gives "C:\*".
  if (!out.empty() && out.back() != L'\\' && out.back() != L'/') out += L'\\';
  return out + name;
}

// The folder that holds `path`, or empty when there is none to create.
std::wstring parent_of(std::wstring path) {
  while (!path.empty() && (path.back() == L'\\' || path.back() == L'/')) path.pop_back();
  // Trailing separators were stripped first, so "C:\a\b\" yields "C:\a\"; "C:\" becomes "C:",
  // which has no separator and yields empty.
  const size_t cut = path.find_last_of(L"\\/");
  if (cut == std::wstring::npos) return std::wstring();
  return path.substr(0, cut + 1);
}

// Creates the folder; on ERROR_PATH_NOT_FOUND it first creates the parent by recursion and then
// tries again. depth caps the recursion at 4096 levels.
Status create_all(const std::wstring& dir, int depth) {
  if (CreateDirectoryW(dir.c_str(), nullptr)) return Status::success();
  DWORD err = GetLastError();
  // An existing folder, including one another thread made in the meantime, counts as success; an
  // existing file does not, and the error is kept.
  if (is_folder(dir)) return Status::success();
  if (err == ERROR_PATH_NOT_FOUND && depth < 4096) {
    const std::wstring parent = parent_of(dir);
    // The parent must be non-empty and shorter than the folder, which keeps the recursion from
    // repeating the same path.
    if (!parent.empty() && parent.size() < dir.size()) {
      Status made = create_all(parent, depth + 1);
      if (!made.ok()) return made;
      if (CreateDirectoryW(dir.c_str(), nullptr)) return Status::success();
      err = GetLastError();
      if (is_folder(dir)) return Status::success();
    }
  }
  // The error reported is the last CreateDirectoryW failure, for example the original
  // ERROR_PATH_NOT_FOUND when no parent can be derived.
  return Status::fail(win32::os_error_text(err));
}

Status invalid_name() { return Status::fail(win32::os_error_text(ERROR_INVALID_NAME)); }

}  // namespace

// Follows links, so a dangling link counts as absent; entry_exists covers that case.
bool exists(const Path& p) { return followed_attributes(p) != INVALID_FILE_ATTRIBUTES; }

bool is_directory(const Path& p) {
  const auto w = win32::wide_path(p);
  return w && is_folder(*w);
}

bool entry_exists(const Path& p) {
  const auto w = win32::wide_path(p);
  return w && !w->empty() && GetFileAttributesW(w->c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool is_link(const Path& p) {
  auto w = win32::wide_path(p);
  if (!w) return false;
  // "C:\" keeps its separator: without it, it would name a current folder.
  while (w->size() > 1 && (w->back() == L'\\' || w->back() == L'/') &&
         (*w)[w->size() - 2] != L':') {
    w->pop_back();
  }
  if (w->empty()) return false;
  const DWORD attrs = GetFileAttributesW(w->c_str());
  return attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

std::optional<Path> final_path(const Path& p) {
  const auto w = win32::wide_path(p);
  if (!w || w->empty()) return std::nullopt;
  Handle h = open_followed(*w);
  if (!h.valid()) return std::nullopt;
  // Flags 0 mean FILE_NAME_NORMALIZED with VOLUME_NAME_DOS, which gives the "\\?\C:\..." form.
  const auto resolved = win32::final_path_of(h.get(), 0);
  if (!resolved) return std::nullopt;
  return win32::narrow(*resolved);
}

Result<std::vector<DirEntry>> list_directory(const Path& dir) {
  const auto w = win32::wide_path(dir);
  if (!w) return Result<std::vector<DirEntry>>::fail(invalid_name());
  const std::wstring pattern = join_wide(*w, L"*");
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch,
                                 nullptr, FIND_FIRST_EX_LARGE_FETCH);
  std::vector<DirEntry> entries;
  if (find == INVALID_HANDLE_VALUE) {
    const DWORD err = GetLastError();
    // A folder without even "." and ".." (a drive's root) reports "file not found".
    if (err == ERROR_FILE_NOT_FOUND && is_folder(*w)) return entries;
    return Result<std::vector<DirEntry>>::fail(win32::os_error_text(err));
  }
  for (;;) {
    const std::wstring_view name(data.cFileName);
    if (name != L"." && name != L"..") entries.push_back(DirEntry{win32::narrow(name), true});
    if (!FindNextFileW(find, &data)) {
      // A listing broken off midway ends in one entry that could not be read.
      if (GetLastError() != ERROR_NO_MORE_FILES) entries.push_back(DirEntry{"", false});
      break;
    }
  }
  FindClose(find);
  return entries;
}

Status create_directories(const Path& dir) {
  const auto w = win32::wide_path(dir);
  if (!w) return invalid_name();
  return create_all(*w, 0);
}

namespace win32 {

// Writes the producer's content to a new temporary file beside the target, then renames it over
// the target. The return value is the file steps' system error, and the producer's own status is
// reported separately in `produced`.
DWORD replace_file(const std::wstring& target, const ContentProducer& produce, Status& produced) {
  produced = Status::success();
  if (target.empty()) return ERROR_INVALID_NAME;
  // A new name beside the target: the rename then stays within one volume.
  static std::atomic<unsigned> counter{0};
  std::wstring temp;
  Handle h;
  // Names combine the process id with a shared counter. CREATE_NEW refuses an existing name, so a
  // leftover or concurrent temporary file is skipped and the next number tried, up to 100 times.
  for (int attempt = 0; !h.valid() && attempt < 100; ++attempt) {
    temp = target + L".kavro-new-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
           std::to_wstring(counter++);
    // Sharing mode 0 keeps everyone else from opening the temporary file while it is being
    // written.
    h = Handle(CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr));
    // Any error other than a name collision ends the attempt at once.
    if (!h.valid() && GetLastError() != ERROR_FILE_EXISTS) return GetLastError();
  }
  if (!h.valid()) return ERROR_FILE_EXISTS;

  // The first failed write ends the content: later pieces are refused, so a
  // producer that goes on after a failure cannot leave a gap in the file.
  DWORD err = ERROR_SUCCESS;
  produced = produce([&](std::span<const std::byte> chunk) {
    if (err != ERROR_SUCCESS) return Status::fail(os_error_text(err));
    const std::byte* at = chunk.data();
    size_t left = chunk.size();
    while (left > 0) {
      // WriteFile takes a DWORD count, so larger chunks are written in pieces of at most
      // 0x7FFFFFFF bytes; a 5 GiB chunk takes at least three calls.
      const DWORD part = left > 0x7FFFFFFFu ? 0x7FFFFFFFu : static_cast<DWORD>(left);
      DWORD written = 0;
      if (!WriteFile(h.get(), at, part, &written, nullptr)) {
        err = GetLastError();
      } else if (written == 0) {
        err = ERROR_WRITE_FAULT;
      }
      if (err != ERROR_SUCCESS) return Status::fail(os_error_text(err));
      at += written;
      left -= written;
    }
    return Status::success();
  });
  // The flush runs only when all the content went in, and it puts the data on disk before the
  // rename makes it visible under the target's name.
  if (produced.ok() && err == ERROR_SUCCESS && !FlushFileBuffers(h.get())) err = GetLastError();
  // The handle is closed before the rename, since its exclusive sharing mode would block the move.
  h = Handle();
  if (produced.ok() && err == ERROR_SUCCESS &&
      !MoveFileExW(temp.c_str(), target.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    err = GetLastError();
  }
  // On any failure the temporary file is removed and the target stays untouched; an error from
  // that deletion is ignored.
  if (!produced.ok() || err != ERROR_SUCCESS) DeleteFileW(temp.c_str());
  return err;
}

}  // namespace win32

// FileKind is ignored on Windows, where programs need no execute permission.
Status replace_file(const Path& file, FileKind, const ContentProducer& produce) {
  const auto w = win32::wide_path(file);
  if (!w || w->empty()) return invalid_name();
  Status produced;
  const DWORD err = win32::replace_file(*w, produce, produced);
  // A producer failure is returned with its own text; otherwise the system error is converted.
  if (!produced.ok()) return produced;
  return err == ERROR_SUCCESS ? Status::success() : Status::fail(win32::os_error_text(err));
}

Status write_file(const Path& file, std::span<const std::byte> bytes, FileKind kind) {
  // The whole span goes to the sink in one call, which splits it into write-sized pieces.
  return replace_file(file, kind, [bytes](const ChunkSink& sink) { return sink(bytes); });
}

Result<std::string> read_file(const Path& file, size_t max_bytes) {
  const auto w = win32::wide_path(file);
  if (!w) return Result<std::string>::fail(invalid_name());
  Handle h(CreateFileW(w->c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!h.valid()) return Result<std::string>::fail(win32::last_os_error_text());
  std::string content;
  LARGE_INTEGER size;
  // The size the file reports only sizes a reservation, and only when it is within the limit; the
  // content grows only with the bytes actually read.
  if (GetFileSizeEx(h.get(), &size) && size.QuadPart > 0 &&
      static_cast<unsigned long long>(size.QuadPart) <= max_bytes) {
    content.reserve(static_cast<size_t>(size.QuadPart));
  }
  char buf[64 * 1024];
  for (;;) {
    // One byte beyond the limit is enough to know the file is too long.
    const size_t room = max_bytes - content.size();
    // With max_bytes 10 and nothing read yet, room is 10 and 11 bytes are requested; receiving 11
    // proves the file is longer than the limit.
    const DWORD want = room >= sizeof buf ? DWORD{sizeof buf} : static_cast<DWORD>(room + 1);
    DWORD got = 0;
    if (!ReadFile(h.get(), buf, want, &got, nullptr)) {
      return Result<std::string>::fail(win32::last_os_error_text());
    }
    // A read of zero bytes marks the end of the file.
    if (got == 0) break;
    if (got > room) return Result<std::string>::fail(win32::os_error_text(ERROR_FILE_TOO_LARGE));
    content.append(buf, got);
  }
  return content;
}

}  // namespace kavro::os
