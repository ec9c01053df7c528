// Win32: shell links through the shell's COM objects, the folder dialog and
// opening a web address.
//
// Each call initialises COM on the calling thread (apartment-threaded) and
// never uninitialises it; every interface obtained is released once.
#include <windows.h>
// After windows.h:
#include <objbase.h>
#include <shellapi.h>
#include <shobjidl.h>

#include <string>

#include "platform/platform.h"
#include "platform/win32_util.h"

namespace kavro::os {

using win32::ComRef;

namespace {

// The failure of a COM call.
Status com_failure(HRESULT hr) { return Status::fail(win32::com_error_text(hr)); }

}  // namespace

std::optional<Path> read_shortcut_target(const Path& lnk) {
  const auto file = win32::wide_path(lnk);
  if (!file || !exists(lnk)) return std::nullopt;  // COM is not touched for a missing file
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  ComRef<IShellLinkW> link;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              link.put_void())) ||
      !link) {
    return std::nullopt;
  }
  ComRef<IPersistFile> persist;
  if (FAILED(link->QueryInterface(IID_IPersistFile, persist.put_void())) || !persist) {
    return std::nullopt;
  }
  if (FAILED(persist->Load(file->c_str(), STGM_READ))) return std::nullopt;
  // Never a dialog, a search or a rewrite of the user's file: the window
  // thread asks this on every frame. With SLR_NO_UI the high word is the
  // time-out in milliseconds. The outcome is ignored: the stored target is
  // what counts.
  const DWORD quietly = DWORD{SLR_NO_UI} | DWORD{SLR_NOUPDATE} | DWORD{SLR_NOSEARCH} |
                        DWORD{SLR_NOTRACK} | (DWORD{1} << 16);
  link->Resolve(nullptr, quietly);
  wchar_t target[MAX_PATH] = {};
  if (FAILED(link->GetPath(target, MAX_PATH, nullptr, SLGP_RAWPATH))) return std::nullopt;
  size_t length = 0;
  while (length < MAX_PATH && target[length] != L'\0') ++length;
  return win32::narrow(std::wstring_view(target, length));
}

// The link is saved through its IPersistStream into memory and the bytes are
// written with the crash-safe file replacement: IPersistFile::Save would
// truncate an existing shortcut in place, so a crash or a full disk could
// damage or empty the user's shortcut.
// The bytes are the same as IPersistFile::Save writes.
Status save_shortcut(const Path& lnk, const ShortcutProperties& props) {
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  const auto file = win32::wide_path(lnk);
  if (!file || file->empty()) return com_failure(HRESULT_FROM_WIN32(ERROR_INVALID_NAME));
  ComRef<IShellLinkW> link;
  HRESULT hr = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                link.put_void());
  if (FAILED(hr)) return com_failure(hr);
  if (!link) return com_failure(E_POINTER);
  if (FAILED(hr = link->SetPath(win32::wide(props.target).c_str()))) return com_failure(hr);
  if (FAILED(hr = link->SetWorkingDirectory(win32::wide(props.working_dir).c_str()))) {
    return com_failure(hr);
  }
  if (FAILED(hr = link->SetIconLocation(win32::wide(props.icon_path).c_str(), props.icon_index))) {
    return com_failure(hr);
  }
  if (FAILED(hr = link->SetDescription(win32::wide(props.description).c_str()))) {
    return com_failure(hr);
  }
  ComRef<IPersistStream> persist;
  if (FAILED(hr = link->QueryInterface(IID_IPersistStream, persist.put_void()))) {
    return com_failure(hr);
  }
  if (!persist) return com_failure(E_POINTER);
  ComRef<IStream> memory;
  if (FAILED(hr = CreateStreamOnHGlobal(nullptr, TRUE, memory.put()))) return com_failure(hr);
  if (!memory) return com_failure(E_POINTER);
  if (FAILED(hr = persist->Save(memory.get(), TRUE))) return com_failure(hr);
  ULARGE_INTEGER size{};
  HGLOBAL global = nullptr;
  if (FAILED(hr = memory->Seek(LARGE_INTEGER{}, STREAM_SEEK_CUR, &size)) ||
      FAILED(hr = GetHGlobalFromStream(memory.get(), &global))) {
    return com_failure(hr);
  }
  const void* bytes = GlobalLock(global);
  if (bytes == nullptr) return com_failure(E_OUTOFMEMORY);
  Status produced;
  const DWORD err = win32::replace_file(
      *file,
      [&](const ChunkSink& sink) {
        return sink(
            std::span(static_cast<const std::byte*>(bytes), static_cast<size_t>(size.QuadPart)));
      },
      produced);
  GlobalUnlock(global);
  if (err != ERROR_SUCCESS) return com_failure(HRESULT_FROM_WIN32(err));
  return produced;
}

std::optional<Path> pick_folder(const std::string& title, const std::optional<Path>& start_folder,
                                void* owner) {
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  ComRef<IFileOpenDialog> dialog;
  if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_ALL, IID_IFileOpenDialog,
                              dialog.put_void())) ||
      !dialog) {
    return std::nullopt;
  }
  if (FAILED(dialog->SetOptions(FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST))) {
    return std::nullopt;
  }
  if (FAILED(dialog->SetTitle(win32::wide(title).c_str()))) return std::nullopt;
  if (start_folder && exists(*start_folder)) {
    // Failures here only mean that the dialog opens in its own default folder.
    ComRef<IShellItem> folder;
    if (SUCCEEDED(SHCreateItemFromParsingName(win32::wide(*start_folder).c_str(), nullptr,
                                              IID_IShellItem, folder.put_void())) &&
        folder) {
      dialog->SetFolder(folder.get());
    }
  }
  if (FAILED(dialog->Show(static_cast<HWND>(owner)))) return std::nullopt;  // cancel included
  ComRef<IShellItem> chosen;
  if (FAILED(dialog->GetResult(chosen.put())) || !chosen) return std::nullopt;
  wchar_t* name = nullptr;
  if (FAILED(chosen->GetDisplayName(SIGDN_FILESYSPATH, &name)) || name == nullptr) {
    return std::nullopt;
  }
  Path result = win32::narrow(name);
  CoTaskMemFree(name);
  return result;
}

void open_in_browser(const std::string& url) {
  // The shell may hand the address to a COM-based handler.
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  ShellExecuteW(nullptr, L"open", win32::wide(url).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

}  // namespace kavro::os
