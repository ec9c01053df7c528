// Win32: deleting files, empty folders and whole trees.
//
// Every deletion goes through a handle opened on the entry itself
// (FILE_FLAG_OPEN_REPARSE_POINT), so a symbolic link or junction is deleted
// as the link. Before deleting, the handle's final path is compared with the
// path the entry must have: a system that opened what a link leads to instead
// of the link (Wine does this with Unix symbolic links, and would delete the
// target) makes the deletion fail with ERROR_CANT_ACCESS_FILE instead.
#include <windows.h>

#include <string>
#include <vector>

#include "platform/delete_hook.h"
#include "platform/platform.h"
#include "platform/win32_util.h"

namespace kavro::os {

using win32::Handle;

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr DWORD kOpenFlags = FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT;
// Names the final path in its "\\?\C:\..." form.
constexpr DWORD kFinalPathFlags = FILE_NAME_NORMALIZED | VOLUME_NAME_DOS;
// The handle leads somewhere else than the entry that was to be deleted.
constexpr DWORD kNotTheEntry = ERROR_CANT_ACCESS_FILE;
// Missing from older SDK headers.
constexpr auto kFileDispositionInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(21);
constexpr DWORD kSettableAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                      FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                      FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_OFFLINE |
                                      FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

bool is_link(DWORD attrs) { return (attrs & FILE_ATTRIBUTE_REPARSE_POINT) != 0; }
bool is_dir(DWORD attrs) { return (attrs & FILE_ATTRIBUTE_DIRECTORY) != 0; }

std::wstring join(const std::wstring& dir, std::wstring_view name) {
  std::wstring out = dir;
  if (!out.empty() && out.back() != L'\\') out += L'\\';
  out += name;
  return out;
}

// An entry opened for deletion, not followed if it is a link.
struct Opened {
  Handle handle;
  std::wstring path;  // its final path, once checked
  DWORD attrs = 0;
  DWORD error = 0;
};

// Rights to delete an entry, and to look at it only.
constexpr DWORD kDeleteAccess = DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES;
constexpr DWORD kLookAccess = FILE_READ_ATTRIBUTES;

Opened open_entry(const std::wstring& path, DWORD access) {
  Opened o;
  o.handle = Handle(
      CreateFileW(path.c_str(), access, kShareAll, nullptr, OPEN_EXISTING, kOpenFlags, nullptr));
  if (!o.handle.valid() && access == kDeleteAccess && GetLastError() == ERROR_ACCESS_DENIED) {
    // Changing attributes is only needed for read-only entries.
    o.handle = Handle(CreateFileW(path.c_str(), DELETE | FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                                  OPEN_EXISTING, kOpenFlags, nullptr));
  }
  BY_HANDLE_FILE_INFORMATION info;
  if (!o.handle.valid() || !GetFileInformationByHandle(o.handle.get(), &info)) {
    o.error = GetLastError();
    return o;
  }
  o.attrs = info.dwFileAttributes;
  return o;
}

// Whether the open handle is the entry whose final path is `expected`.
DWORD check_is_entry(const Opened& o, const std::wstring& expected) {
  const auto actual = win32::final_path_of(o.handle.get(), kFinalPathFlags);
  if (!actual) {
    const DWORD err = GetLastError();
    return err != ERROR_SUCCESS ? err : kNotTheEntry;
  }
  const bool same =
      actual->size() == expected.size() &&
      CompareStringOrdinal(actual->data(), static_cast<int>(actual->size()), expected.data(),
                           static_cast<int>(expected.size()), TRUE) == CSTR_EQUAL;
  return same ? ERROR_SUCCESS : kNotTheEntry;
}

// Marks the open entry for deletion; it goes when the handle is closed.
// A read-only entry loses that attribute first.
DWORD delete_open(const Opened& o) {
  HANDLE h = o.handle.get();
  FILE_DISPOSITION_INFO_EX ex{FILE_DISPOSITION_FLAG_DELETE | FILE_DISPOSITION_FLAG_POSIX_SEMANTICS |
                              FILE_DISPOSITION_FLAG_IGNORE_READONLY_ATTRIBUTE};
  if (SetFileInformationByHandle(h, kFileDispositionInfoEx, &ex, sizeof ex)) return ERROR_SUCCESS;
  DWORD err = GetLastError();
  // Systems and file systems without POSIX deletion take the classic way.
  if (err != ERROR_INVALID_PARAMETER && err != ERROR_INVALID_FUNCTION &&
      err != ERROR_NOT_SUPPORTED) {
    return err;
  }
  FILE_DISPOSITION_INFO classic{TRUE};
  if (SetFileInformationByHandle(h, FileDispositionInfo, &classic, sizeof classic)) {
    return ERROR_SUCCESS;
  }
  err = GetLastError();
  if (err != ERROR_ACCESS_DENIED || (o.attrs & FILE_ATTRIBUTE_READONLY) == 0) return err;
  FILE_BASIC_INFO basic{};  // zero times leave the times unchanged
  const DWORD kept = o.attrs & kSettableAttributes & ~FILE_ATTRIBUTE_READONLY;
  basic.FileAttributes = kept != 0 ? kept : FILE_ATTRIBUTE_NORMAL;
  if (!SetFileInformationByHandle(h, FileBasicInfo, &basic, sizeof basic)) return err;
  if (SetFileInformationByHandle(h, FileDispositionInfo, &classic, sizeof classic)) {
    return ERROR_SUCCESS;
  }
  err = GetLastError();
  basic.FileAttributes = o.attrs & kSettableAttributes;
  SetFileInformationByHandle(h, FileBasicInfo, &basic, sizeof basic);
  return err;
}

enum class Kind { FileOrLink, EmptyFolder, Anything };

// Opens the entry a path names for `access`, a link as the link, and checks
// that the handle is that entry: its final path must be the final path of
// the folder that holds it joined with its name. A path without a last
// component (a drive's root) names nothing that may be deleted.
Opened open_named(const std::wstring& path, DWORD access) {
  Opened o;
  std::wstring full(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n =
        GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (n == 0) {
      o.error = GetLastError();
      return o;
    }
    if (n < full.size()) {
      full.resize(n);
      break;
    }
    full.resize(n);
  }
  while (!full.empty() && (full.back() == L'\\' || full.back() == L'/')) full.pop_back();
  // A short (8.3) last component would not match the final path's long name.
  if (const DWORD size = GetLongPathNameW(full.c_str(), nullptr, 0); size > 0) {
    std::wstring long_name(size, L'\0');
    const DWORD n = GetLongPathNameW(full.c_str(), long_name.data(), size);
    if (n > 0 && n < size) full.assign(long_name.data(), n);
  }
  const size_t cut = full.find_last_of(L"\\/");
  const std::wstring name = cut == std::wstring::npos ? std::wstring() : full.substr(cut + 1);
  if (name.empty() || name == L"." || name == L".." || name.back() == L':') {
    o.error = ERROR_INVALID_NAME;
    return o;
  }
  o = open_entry(full, access);
  if (o.error != ERROR_SUCCESS) return o;
  Handle parent(CreateFileW(full.substr(0, cut + 1).c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                            FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  const auto parent_final =
      parent.valid() ? win32::final_path_of(parent.get(), kFinalPathFlags) : std::nullopt;
  if (!parent_final) {
    o.error = GetLastError();
    return o;
  }
  o.path = join(*parent_final, name);
  o.error = check_is_entry(o, o.path);
  return o;
}

// Deletes the entry a path names, a link as the link.
DWORD delete_named(const std::wstring& path, Kind kind) {
  const Opened entry = open_named(path, kDeleteAccess);
  if (entry.error != ERROR_SUCCESS) return entry.error;
  if (kind == Kind::FileOrLink && is_dir(entry.attrs) && !is_link(entry.attrs)) {
    return ERROR_ACCESS_DENIED;  // what DeleteFileW says of a folder
  }
  if (kind == Kind::EmptyFolder && !is_dir(entry.attrs)) return ERROR_DIRECTORY;
  return delete_open(entry);
}

struct Found {
  std::wstring name;
  DWORD attrs;
};

// The entries of a folder given by its final path, without "." and "..".
DWORD list_folder(const std::wstring& dir, std::vector<Found>& out) {
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileExW(join(dir, L"*").c_str(), FindExInfoBasic, &data,
                                 FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (find == INVALID_HANDLE_VALUE) {
    const DWORD err = GetLastError();
    return err == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : err;
  }
  DWORD err = ERROR_SUCCESS;
  do {
    const std::wstring_view name(data.cFileName);
    if (name != L"." && name != L"..")
      out.push_back(Found{std::wstring(name), data.dwFileAttributes});
  } while (FindNextFileW(find, &data));
  if (GetLastError() != ERROR_NO_MORE_FILES) err = GetLastError();
  FindClose(find);
  return err;
}

// One folder being emptied: its final path and its entries. The folder is
// only looked at while it is listed (a handle with delete rights would keep
// the listing from opening it) and opened again to be deleted once empty.
struct Frame {
  std::wstring path;
  std::vector<Found> entries;
  size_t next = 0;
};

// Opens the entry at `path` (a final path) and checks that it is that entry.
Opened open_checked(const std::wstring& path, DWORD access) {
  Opened o = open_entry(path, access);
  if (o.error == ERROR_SUCCESS) o.error = check_is_entry(o, path);
  return o;
}

// Empties and deletes the folder whose final path is `root`, depth first,
// without recursion so that deep trees cannot exhaust the stack.
DWORD delete_folder_tree(std::wstring root) {
  std::vector<Frame> stack;
  stack.push_back(Frame{std::move(root), {}, 0});
  if (DWORD err = list_folder(stack.back().path, stack.back().entries)) return err;
  delete_tree_listed();
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.next == top.entries.size()) {
      Opened folder = open_checked(top.path, kDeleteAccess);
      if (folder.error != ERROR_SUCCESS) return folder.error;
      if (is_link(folder.attrs) || !is_dir(folder.attrs)) return kNotTheEntry;
      if (DWORD err = delete_open(folder)) return err;
      stack.pop_back();  // closing the handle completes the deletion
      continue;
    }
    const Found& found = top.entries[top.next++];
    const bool listed_as_folder = is_dir(found.attrs) && !is_link(found.attrs);
    std::wstring child = join(top.path, found.name);
    Opened entry = open_checked(child, listed_as_folder ? kLookAccess : kDeleteAccess);
    if (entry.error != ERROR_SUCCESS) return entry.error;
    // A reparse point of any kind is deleted itself and never entered.
    if (is_dir(entry.attrs) && !is_link(entry.attrs | found.attrs)) {
      entry.handle = Handle();
      Frame frame{std::move(child), {}, 0};
      if (DWORD err = list_folder(frame.path, frame.entries)) return err;
      delete_tree_listed();
      stack.push_back(std::move(frame));
      continue;
    }
    if (listed_as_folder) {  // changed since it was listed: open it to delete
      entry = open_checked(child, kDeleteAccess);
      if (entry.error != ERROR_SUCCESS) return entry.error;
    }
    if (DWORD err = delete_open(entry)) return err;
  }
  return ERROR_SUCCESS;
}

Status status_of(DWORD err) {
  return err == ERROR_SUCCESS ? Status::success() : Status::fail(win32::os_error_text(err));
}

}  // namespace

Status delete_file(const Path& file) {
  const auto w = win32::wide_path(file);
  if (!w) return status_of(ERROR_INVALID_NAME);
  return status_of(delete_named(*w, Kind::FileOrLink));
}

Status delete_empty_directory(const Path& dir) {
  const auto w = win32::wide_path(dir);
  if (!w) return status_of(ERROR_INVALID_NAME);
  return status_of(delete_named(*w, Kind::EmptyFolder));
}

Status delete_tree(const Path& dir) {
  const auto w = win32::wide_path(dir);
  if (!w || w->empty()) return status_of(ERROR_INVALID_NAME);
  Opened root = open_named(*w, kLookAccess);
  if (root.error != ERROR_SUCCESS) return status_of(root.error);
  // A link given as the folder: only the link goes.
  if (is_link(root.attrs)) return status_of(delete_named(*w, Kind::Anything));
  if (!is_dir(root.attrs)) return status_of(ERROR_DIRECTORY);
  root.handle = Handle();
  return status_of(delete_folder_tree(root.path));
}

}  // namespace kavro::os
