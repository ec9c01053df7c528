// Win32: the shell's known folders and the program's own executable.
#include <windows.h>
// After windows.h:
#include <knownfolders.h>
#include <objbase.h>
#include <shlobj.h>

#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/win32_util.h"

namespace kavro::os {

std::vector<Path> known_folders() {
  // The results keep the order of this list. A folder the shell cannot resolve, or whose path is
  // empty, is skipped, so the result may be shorter than the list.
  static const KNOWNFOLDERID* const kFolders[] = {
      // The user's.
      &FOLDERID_Profile, &FOLDERID_Desktop, &FOLDERID_Documents, &FOLDERID_Downloads,
      &FOLDERID_Pictures, &FOLDERID_Music, &FOLDERID_Videos, &FOLDERID_Favorites, &FOLDERID_Links,
      &FOLDERID_Contacts, &FOLDERID_SavedGames, &FOLDERID_SavedSearches, &FOLDERID_SkyDrive,
      &FOLDERID_RoamingAppData, &FOLDERID_LocalAppData, &FOLDERID_LocalAppDataLow,
      &FOLDERID_StartMenu, &FOLDERID_Programs, &FOLDERID_Startup, &FOLDERID_Templates,
      &FOLDERID_UserProgramFiles,
      // The machine's.
      &FOLDERID_Public, &FOLDERID_PublicDesktop, &FOLDERID_PublicDocuments,
      &FOLDERID_PublicDownloads, &FOLDERID_PublicPictures, &FOLDERID_PublicMusic,
      &FOLDERID_PublicVideos, &FOLDERID_ProgramData, &FOLDERID_ProgramFiles,
      &FOLDERID_ProgramFilesX86, &FOLDERID_ProgramFilesCommon, &FOLDERID_ProgramFilesCommonX86,
      &FOLDERID_Windows, &FOLDERID_System, &FOLDERID_SystemX86, &FOLDERID_CommonStartMenu,
      &FOLDERID_CommonPrograms, &FOLDERID_CommonStartup, &FOLDERID_CommonTemplates,
      &FOLDERID_UserProfiles};
  std::vector<Path> out;
  for (const KNOWNFOLDERID* id : kFolders) {
    PWSTR path = nullptr;
    // KF_FLAG_DONT_VERIFY: a folder that is not there yet is still the
    // system's; its path is what counts.
    if (SUCCEEDED(SHGetKnownFolderPath(*id, KF_FLAG_DONT_VERIFY, nullptr, &path)) && path &&
        *path) {
      out.push_back(win32::narrow(path));
    }
    // SHGetKnownFolderPath asks the caller to free the buffer whether or not the call succeeds.
    // Starting from nullptr keeps this call harmless when nothing was allocated.
    CoTaskMemFree(path);
  }
  return out;
}

std::optional<Path> own_executable_path() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return std::nullopt;
    // A truncated name fills the whole buffer, so only a count below the size means the path is
    // complete.
    if (n < buffer.size()) {
      buffer.resize(n);
      return win32::narrow(buffer);
    }
    // The buffer grows 260, 520, 1040 and so on up to 33280. If the name is still truncated at
    // that size, there is no result.
    if (buffer.size() >= 32768) return std::nullopt;
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace kavro::os
