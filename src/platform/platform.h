// The platform seam.
//
// Everything the installer asks of the operating system goes through the
// functions below. The build links exactly one implementation:
// platform_win32.cpp (Windows, the product) or platform_posix.cpp (Linux).
// The subsystems above this seam contain no platform conditionals.
//
// Paths are held as UTF-8 text. On Windows a path is converted to UTF-16 at
// every call; unpaired UTF-16 surrogates survive the round trip because the
// Win32 side uses the generalised UTF-8 form (WTF-8) for them. On POSIX a path
// is the native byte string.
//
// Error texts of file-system and process operations have the form
// "<system message> (os error N)". That conversion happens here, once.
//
// Unless stated otherwise every function is stateless and may be called from
// the window thread and the worker thread at the same time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"

namespace kavro::os {

using Path = std::string;

// ---- Path syntax -----------------------------------------------------------

enum class PathSyntax { Windows, Posix };

// The syntax of this platform's paths.
PathSyntax native_syntax();
// The separator inserted when joining: '\\' on Windows, '/' on POSIX.
char separator();
// The root that stands in for the drive "C:\" in fixed fallback folders:
// "C:\" on Windows, "/" on POSIX.
Path system_root();

// ---- Environment -----------------------------------------------------------

// The value of a per-user environment variable. No result when it is absent
// or its value is not valid Unicode. An empty value is returned as "".
// On POSIX, when "USERPROFILE", "APPDATA" or "LOCALAPPDATA" is absent, the
// equivalent per-user folder is returned instead ($HOME,
// $XDG_CONFIG_HOME or $HOME/.config, $XDG_DATA_HOME or $HOME/.local/share).
std::optional<std::string> env_var(std::string_view name);

// ---- File system -----------------------------------------------------------

// Whether the entry's attributes can be read, following links. Any error
// counts as "does not exist".
bool exists(const Path& p);
// Whether the entry is a folder, following links. Any error: false.
bool is_directory(const Path& p);
// Whether the entry itself (not followed) can be read: true for a dangling
// link as well.
bool entry_exists(const Path& p);

// Whether the entry itself (not followed) is a link: a symbolic link, and
// on Windows a junction or any other reparse point. Trailing separators are
// ignored, so "link/" asks about the link. Any error: false.
bool is_link(const Path& p);

// The folder's final path on disk: absolute, with the letter case stored on
// disk and links resolved (Windows: GetFinalPathNameByHandleW, "\\?\C:\..."
// form; POSIX: realpath). No result when it cannot be resolved.
std::optional<Path> final_path(const Path& p);

// One entry of a listing. `readable` is false for an entry whose name could
// not be read; such an entry has an empty name.
struct DirEntry {
  std::string name;
  bool readable = true;
};
// The entries of a folder in the order the system lists them, without "."
// and "..". Failure: the listing could not be opened.
Result<std::vector<DirEntry>> list_directory(const Path& dir);

// Creates the folder with every missing parent; an existing folder is fine.
Status create_directories(const Path& dir);
// What a written file is: data, or a program that must be startable (on
// POSIX it gets the execute permission; Windows needs nothing).
enum class FileKind { Data, Program };
// Receives the next piece of a file's content; a failure ends the write.
using ChunkSink = std::function<Status(std::span<const std::byte>)>;
// Produces a file's whole content by handing it to the sink piece by piece,
// in order. Its own failure (or the sink's, passed on) ends the write.
using ContentProducer = std::function<Status(const ChunkSink&)>;

// Replaces (or creates) the file crash-safely: the content is written to a
// new temporary file in the same folder, flushed to the disk, and only then
// renamed over the old file (Windows: MoveFileExW with replace-existing and
// write-through; POSIX: rename, then fsync of the folder). On any failure,
// the producer's included, the temporary file is deleted and the old file
// is left byte for byte as it was. The failure text is the system's
// "<message> (os error N)", or the producer's own text.
Status replace_file(const Path& file, FileKind kind, const ContentProducer& produce);
// replace_file with the whole content at once.
Status write_file(const Path& file, std::span<const std::byte> bytes,
                  FileKind kind = FileKind::Data);
// The whole content of a file of at most `max_bytes` bytes. A longer file
// is not read beyond that: it fails with the system's "file too large" text
// (POSIX EFBIG, Windows ERROR_FILE_TOO_LARGE). Memory use follows the bytes
// actually read, never a size the file claims.
Result<std::string> read_file(const Path& file, std::size_t max_bytes = SIZE_MAX);
// Deletes one file; a link is deleted as a link.
Status delete_file(const Path& file);
// Deletes one empty folder; a folder link is deleted as a link.
Status delete_empty_directory(const Path& dir);
// Deletes a folder with everything in it. Links (symbolic links, and on
// Windows junctions and every other reparse point) are deleted as links and
// never followed. Stops at the first failure; what was deleted stays deleted.
Status delete_tree(const Path& dir);

// ---- Places of the system ---------------------------------------------------

// The folders the system and the user's desktop keep for the user's and the
// machine's own things, each as the system names it, in no particular
// order; those that cannot be determined are left out. Windows: the shell's
// known folders (SHGetKnownFolderPath) of the user (profile, Desktop,
// Documents, Downloads, Pictures, Music, Videos, Favorites, Links, Contacts,
// Saved Games, Searches, OneDrive, AppData Roaming/Local/LocalLow, Start
// Menu, its Programs and Startup, Templates) and of the machine (the Public
// folders, ProgramData, Program Files, Windows, System, the common Start
// Menu, Programs, Startup and Templates). POSIX: $HOME, the XDG user folders
// ($XDG_CONFIG_HOME/user-dirs.dirs, else their usual places under $HOME),
// the XDG base folders, and the system's top-level folders (/, /bin, /boot,
// /dev, /etc, /home, /lib*, /media, /mnt, /opt, /proc, /root, /run, /sbin,
// /srv, /sys, /tmp, /usr, /var).
std::vector<Path> known_folders();

// The full path of the running setup program's own executable. No result
// when it cannot be determined.
std::optional<Path> own_executable_path();

// ---- Processes -------------------------------------------------------------

// The executable file names (no folder) of all running processes. No result
// when the process list cannot be read. Names that are not valid Unicode
// are skipped.
std::optional<std::vector<std::string>> running_executable_names();

// Starts `exe` with no arguments in `working_dir`, detached: inherits the
// environment and standard handles, not waited for, handles closed at once.
// `exe` is named as the program to start; nothing is parsed from it.
Status start_detached(const Path& exe, const Path& working_dir);

// ---- Shell links -----------------------------------------------------------

struct ShortcutProperties {
  Path target;
  Path working_dir;
  Path icon_path;
  int icon_index = 0;
  std::string description;
};

// The raw target path stored in a shortcut file (environment references not
// expanded). No result on any failure. Windows: COM IShellLinkW (initialises
// COM on the calling thread, apartment-threaded, never uninitialised).
std::optional<Path> read_shortcut_target(const Path& lnk);

// Writes a shortcut file with the given properties, replacing an existing
// one crash-safely (as replace_file: the old shortcut stays whole when the
// write fails). Windows: the shell's IShellLinkW saves the link (through
// IPersistStream) and its bytes are written; any failure, the file's
// included, gives the COM text "<message> (0xHHHHHHHH)". POSIX: the
// shell-link file format written directly; a file failure gives
// "<message> (os error N)".
Status save_shortcut(const Path& lnk, const ShortcutProperties& props);

// ---- Desktop ---------------------------------------------------------------

// The system's modal folder chooser. Window thread only; blocks it.
// `owner` is the native window handle (HWND on Windows) or null. No result
// when the user cancels or anything fails.
std::optional<Path> pick_folder(const std::string& title, const std::optional<Path>& start_folder,
                                void* owner);

// Opens an address in the default web browser. Failures are ignored.
void open_in_browser(const std::string& url);

}  // namespace kavro::os
