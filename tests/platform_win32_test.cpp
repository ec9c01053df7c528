// The Win32 side of the platform seam, with real files, links, processes
// and shell links. Also run under Wine, whose Unix symbolic links the system
// follows even where Windows would act on the link itself: there the
// deletions must refuse rather than touch what a link leads to.
#include <windows.h>
// After windows.h:
#include <objbase.h>
#include <shobjidl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.h"
#include "platform/text.h"
#include "support/test_support.h"

namespace kavro::os {
namespace {

using testing::os_error_code;
using testing::TempDir;

std::wstring wide(const std::string& s) {
  const std::u16string u = text::to_utf16(s);
  return std::wstring(u.begin(), u.end());
}

std::string narrow(const std::wstring& w) {
  return text::from_utf16(std::u16string(w.begin(), w.end()));
}

// ---- This program as a helper child ---------------------------------------
//
// A copy of this test program started with KAVRO_PLATFORM_TEST_CHILD set does
// one job before any test runs and ends: "sleep" waits to be terminated;
// "report:<file>" writes its working folder and command line to <file>.

constexpr wchar_t kChildVar[] = L"KAVRO_PLATFORM_TEST_CHILD";

bool run_as_child() {
  wchar_t job[4096];
  const DWORD n = GetEnvironmentVariableW(kChildVar, job, 4096);
  if (n == 0 || n >= 4096) return false;
  const std::wstring task(job, n);
  if (task == L"sleep") {
    Sleep(120000);
    ExitProcess(0);
  }
  if (task.rfind(L"report:", 0) == 0) {
    const std::wstring target = task.substr(7);
    wchar_t cwd[4096];
    const DWORD m = GetCurrentDirectoryW(4096, cwd);
    const std::string report = narrow(std::wstring(cwd, m)) + "\n" + narrow(GetCommandLineW());
    const std::wstring partial = target + L".partial";
    HANDLE h = CreateFileW(partial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(h, report.data(), static_cast<DWORD>(report.size()), &written, nullptr);
    CloseHandle(h);
    MoveFileExW(partial.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING);
    ExitProcess(0);
  }
  return false;
}

[[maybe_unused]] const bool kRanAsChild = run_as_child();

// Copies this test program to `path`.
void copy_self(const std::string& path) {
  wchar_t self[4096];
  const DWORD n = GetModuleFileNameW(nullptr, self, 4096);
  ASSERT_GT(n, 0u);
  ASSERT_TRUE(CopyFileW(self, wide(path).c_str(), FALSE)) << "error " << GetLastError();
}

// Sets the child's job for the processes started while it lives.
class ChildJob {
 public:
  explicit ChildJob(const std::wstring& job) { SetEnvironmentVariableW(kChildVar, job.c_str()); }
  ~ChildJob() { SetEnvironmentVariableW(kChildVar, nullptr); }
};

// A copy of this program, started to sleep; terminated when it goes away.
class SleepingChild {
 public:
  explicit SleepingChild(const std::string& exe) {
    ChildJob job(L"sleep");
    std::wstring command = L"\"" + wide(exe) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (CreateProcessW(wide(exe).c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                       nullptr, &startup, &info_)) {
      CloseHandle(info_.hThread);
    } else {
      ADD_FAILURE() << "cannot start " << exe << ": error " << GetLastError();
    }
  }
  ~SleepingChild() {
    if (info_.hProcess == nullptr) return;
    TerminateProcess(info_.hProcess, 0);
    WaitForSingleObject(info_.hProcess, 30000);
    CloseHandle(info_.hProcess);
  }

 private:
  PROCESS_INFORMATION info_{};
};

// Asks `done` again until it is true or about half a minute has passed.
template <class F>
bool eventually(F done) {
  for (int i = 0; i < 300; ++i) {
    if (done()) return true;
    Sleep(100);
  }
  return done();
}

// ---- Links ------------------------------------------------------------------

bool running_under_wine() {
  return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

// The Unix path of a Windows path under Wine.
std::optional<std::string> unix_path(const std::string& path) {
  using ToUnix = char*(CDECL*)(const wchar_t*);
  auto to_unix = reinterpret_cast<ToUnix>(reinterpret_cast<void (*)()>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (to_unix == nullptr) return std::nullopt;
  char* name = to_unix(wide(path).c_str());
  if (name == nullptr) return std::nullopt;
  std::string result(name);
  HeapFree(GetProcessHeap(), 0, name);
  return result;
}

// Runs a Unix program from Wine. The handle Wine gives for it does not tell
// when it has ended: callers wait for its effect.
void run_unix(const std::string& command_line) {
  std::wstring command = wide(command_line);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                             &startup, &info))
      << command_line;
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
}

// Makes symbolic links and removes them when it goes away, before the
// temporary folder is deleted (that deletion refuses links under Wine).
class Links {
 public:
  Links() = default;
  Links(const Links&) = delete;
  Links& operator=(const Links&) = delete;
  ~Links() {
    for (const std::string& link : made_) remove(link);
  }

  // A link at `link` to `target`: the system's own where it makes one (Wine 8
  // reports success and makes nothing), else a Unix link under Wine.
  void make(const std::string& target, const std::string& link) {
    const DWORD dir_flag = is_directory(target) ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0;
    CreateSymbolicLinkW(wide(link).c_str(), wide(target).c_str(),
                        dir_flag | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
    if (!entry_exists(link)) {
      const auto unix_target = unix_path(target);
      const auto unix_link = unix_path(link);
      if (unix_target && unix_link) {
        run_unix("/bin/ln -s \"" + *unix_target + "\" \"" + *unix_link + "\"");
      }
    }
    ASSERT_TRUE(eventually([&] { return entry_exists(link); })) << "cannot make a link at " << link;
    made_.push_back(link);
  }

 private:
  static void remove(const std::string& link) {
    if (!running_under_wine()) {
      if (entry_exists(link)) {
        EXPECT_TRUE(delete_file(link).ok()) << link;
      }
      return;
    }
    // Wine does not show a link whose target is gone: remove it unseen.
    if (const auto unix_link = unix_path(link)) run_unix("/bin/rm -f \"" + *unix_link + "\"");
    EXPECT_TRUE(eventually([&] { return !entry_exists(link); })) << "cannot remove " << link;
  }

  std::vector<std::string> made_;
};

// Under Wine the deletion cannot reach the link itself and must refuse;
// on Windows it deletes the link.
void expect_link_deleted_or_refused(const Status& deleted, const std::string& link) {
  if (running_under_wine()) {
    EXPECT_EQ(os_error_code(deleted.failure()), ERROR_CANT_ACCESS_FILE) << deleted.failure();
    EXPECT_TRUE(entry_exists(link));
  } else {
    EXPECT_TRUE(deleted.ok()) << deleted.failure();
    EXPECT_FALSE(entry_exists(link));
  }
}

TEST(Win32Delete, LinksAreNeverFollowed) {
  TempDir dir;
  Links links;
  testing::write_text(dir / "outside/keep.txt", "keep");
  testing::write_text(dir / "outside/nested/keep-2.txt", "keep 2");
  testing::make_dirs(dir / "empty-outside");
  const std::string folder_link = dir / "folder-link";
  const std::string empty_link = dir / "empty-link";
  const std::string file_link = dir / "file-link";
  links.make(dir / "outside", folder_link);
  links.make(dir / "empty-outside", empty_link);
  links.make(dir / "outside/keep.txt", file_link);

  // A link given as the tree's root, as a file, and as an empty folder.
  expect_link_deleted_or_refused(delete_tree(folder_link), folder_link);
  expect_link_deleted_or_refused(delete_tree(folder_link + "\\"), folder_link);
  expect_link_deleted_or_refused(delete_file(file_link), file_link);
  expect_link_deleted_or_refused(delete_empty_directory(empty_link), empty_link);

  EXPECT_EQ(testing::read_text(dir / "outside/keep.txt"), "keep");
  EXPECT_EQ(testing::read_text(dir / "outside/nested/keep-2.txt"), "keep 2");
  EXPECT_TRUE(is_directory(dir / "empty-outside"));
}

TEST(Win32Delete, TreeWithLinksInsideKeepsTheirTargets) {
  TempDir dir;
  Links links;
  testing::write_text(dir / "outside/keep.txt", "keep");
  testing::write_text(dir / "outside/nested/keep-2.txt", "keep 2");
  testing::write_text(dir / "tree/own.txt", "own");
  testing::write_text(dir / "tree/sub/own-2.txt", "own 2");
  const std::string made[] = {dir / "tree/sub/folder-link", dir / "tree/file-link"};
  links.make(dir / "outside", made[0]);
  links.make(dir / "outside/keep.txt", made[1]);

  Status deleted = delete_tree(dir / "tree");
  if (running_under_wine()) {
    EXPECT_EQ(os_error_code(deleted.failure()), ERROR_CANT_ACCESS_FILE) << deleted.failure();
  } else {
    EXPECT_TRUE(deleted.ok()) << deleted.failure();
    EXPECT_FALSE(entry_exists(dir / "tree"));
  }
  EXPECT_EQ(testing::read_text(dir / "outside/keep.txt"), "keep");
  EXPECT_EQ(testing::read_text(dir / "outside/nested/keep-2.txt"), "keep 2");
}

TEST(Win32Files, QuestionsFollowLinks) {
  TempDir dir;
  Links links;
  testing::write_text(dir / "outside/keep.txt", "keep");
  const std::string folder_link = dir / "folder-link";
  const std::string file_link = dir / "file-link";
  links.make(dir / "outside", folder_link);
  links.make(dir / "outside/keep.txt", file_link);

  EXPECT_TRUE(exists(folder_link));
  EXPECT_TRUE(is_directory(folder_link));
  EXPECT_TRUE(exists(file_link));
  EXPECT_FALSE(is_directory(file_link));
  EXPECT_EQ(final_path(folder_link), final_path(dir / "outside"));
  EXPECT_EQ(read_file(file_link).value(), "keep");
}

TEST(Win32Delete, ATreeReachedThroughALinkedFolderIsDeleted) {
  // Only the folders above the tree are links: what is deleted lies inside
  // the folder named, wherever that folder really is.
  TempDir dir;
  Links links;
  testing::write_text(dir / "real/data/crm.db", "db");
  testing::write_text(dir / "real/data/sub/file.txt", "x");
  testing::write_text(dir / "real/stays.txt", "stays");
  const std::string link = dir / "via-link";
  links.make(dir / "real", link);

  Status deleted = delete_tree(link + "\\data");
  EXPECT_TRUE(deleted.ok()) << deleted.failure();
  EXPECT_FALSE(entry_exists(dir / "real/data"));
  EXPECT_EQ(testing::read_text(dir / "real/stays.txt"), "stays");
}

TEST(Win32Delete, ReadOnlyEntriesGoWithTheTree) {
  TempDir dir;
  testing::write_text(dir / "data/crm.db", "db");
  testing::write_text(dir / "data/sub/locked.txt", "locked");
  testing::make_dirs(dir / "data/locked-folder");
  for (const char* name : {"data/crm.db", "data/sub/locked.txt", "data/locked-folder"}) {
    const std::wstring path = wide(dir / name);
    ASSERT_TRUE(SetFileAttributesW(path.c_str(),
                                   GetFileAttributesW(path.c_str()) | FILE_ATTRIBUTE_READONLY));
  }
  Status deleted = delete_tree(dir / "data");
  ASSERT_TRUE(deleted.ok()) << deleted.failure();
  EXPECT_FALSE(entry_exists(dir / "data"));
}

TEST(Win32Delete, AFileHeldOpenWithoutDeleteSharingStaysAndStopsTheTree) {
  TempDir dir;
  const std::string held = dir / "data/held.txt";
  testing::write_text(held, "held");
  HANDLE h = CreateFileW(wide(held).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);

  for (const Status& failed : {delete_file(held), delete_tree(dir / "data")}) {
    EXPECT_EQ(os_error_code(failed.failure()), ERROR_SHARING_VIOLATION) << failed.failure();
    EXPECT_EQ(failed.failure().find_first_of("\r\n"), std::string::npos) << failed.failure();
    EXPECT_NE(failed.failure().find(" (os error"), 0u) << "the system's message comes first";
  }
  EXPECT_TRUE(exists(held));
  CloseHandle(h);
  EXPECT_TRUE(delete_file(held).ok());
}

TEST(Win32ReplaceFile, AnOldFileHeldOpenStaysAsItWasAndNoTemporaryFileIsLeft) {
  TempDir dir;
  const std::string file = dir / "dalvo-crm.exe";
  testing::write_text(file, "old program");
  // As a running program holds its file: no delete sharing.
  HANDLE h = CreateFileW(wide(file).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  const std::string content(300000, 'n');
  Status st = write_file(file, std::as_bytes(std::span(content)), FileKind::Program);
  CloseHandle(h);
  ASSERT_FALSE(st.ok());
  const int code = os_error_code(st.failure());
  EXPECT_TRUE(code == ERROR_SHARING_VIOLATION || code == ERROR_ACCESS_DENIED) << st.failure();
  EXPECT_EQ(testing::read_text(file), "old program");
  auto entries = list_directory(dir.path());
  ASSERT_TRUE(entries.ok());
  ASSERT_EQ(entries->size(), 1u) << "a temporary file was left behind";
  EXPECT_EQ((*entries)[0].name, "dalvo-crm.exe");
}

TEST(Win32Delete, WrongKindsOfEntriesAreRefused) {
  TempDir dir;
  testing::write_text(dir / "file.txt", "x");
  testing::make_dirs(dir / "folder");
  EXPECT_EQ(os_error_code(delete_tree(dir / "file.txt").failure()), ERROR_DIRECTORY);
  EXPECT_EQ(os_error_code(delete_empty_directory(dir / "file.txt").failure()), ERROR_DIRECTORY);
  EXPECT_EQ(os_error_code(delete_file(dir / "folder").failure()), ERROR_ACCESS_DENIED);
  EXPECT_EQ(os_error_code(delete_tree("C:\\").failure()), ERROR_INVALID_NAME);
  EXPECT_EQ(os_error_code(delete_file(dir.path() + std::string("\0x", 2)).failure()),
            ERROR_INVALID_NAME);
  EXPECT_TRUE(exists(dir / "file.txt"));
  EXPECT_TRUE(is_directory(dir / "folder"));
}

// ---- Names that are not Unicode ----------------------------------------------

TEST(Win32Files, NamesWithAnUnpairedSurrogateSurviveTheRoundTrip) {
  TempDir dir;
  const std::wstring odd = wide(dir.path()) + L"\\odd-\xD800-name.txt";
  HANDLE h = CreateFileW(odd.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) GTEST_SKIP() << "this file system refuses such names";
  CloseHandle(h);

  auto listed = list_directory(dir.path());
  ASSERT_TRUE(listed.ok()) << listed.failure();
  ASSERT_EQ(listed.value().size(), 1u);
  const std::string name = listed.value()[0].name;
  EXPECT_EQ(name, "odd-\xED\xA0\x80-name.txt");
  EXPECT_TRUE(exists(dir / name));
  EXPECT_TRUE(delete_file(dir / name).ok());
  EXPECT_EQ(GetFileAttributesW(odd.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(Win32Env, ValuesThatAreNotUnicodeGiveNothing) {
  const wchar_t* name = L"KAVRO_WIN32_TEST_VAR";
  struct Case {
    const wchar_t* value;
    std::optional<std::string> expected;
  } cases[] = {
      {L"", ""},
      {L"C:\\Users\\\x0410\x043D\x043D\x0430", "C:\\Users\\Анна"},
      {L"\xD834\xDD1E", "\xF0\x9D\x84\x9E"},  // a pair: U+1D11E
      {L"bad-\xD800", std::nullopt},
      {L"\xDC00-bad", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(narrow(c.value));
    ASSERT_TRUE(SetEnvironmentVariableW(name, c.value));
    EXPECT_EQ(env_var("KAVRO_WIN32_TEST_VAR"), c.expected);
  }
  SetEnvironmentVariableW(name, nullptr);
  EXPECT_EQ(env_var("KAVRO_WIN32_TEST_VAR"), std::nullopt);
}

// ---- Processes -----------------------------------------------------------------

TEST(Win32Processes, RunningCopiesAreListedByTheirFileNameInAnyCase) {
  TempDir dir;
  const std::string lower = dir / "a/dalvo-crm.exe";
  const std::string upper = dir / "b/DALVO-CRM.EXE";
  testing::make_dirs(dir / "a");
  testing::make_dirs(dir / "b");
  copy_self(lower);
  copy_self(upper);
  {
    SleepingChild first(lower);
    SleepingChild second(upper);
    auto listed = [](const char* name) {
      return [name] {
        const auto names = running_executable_names();
        return names && std::find(names->begin(), names->end(), name) != names->end();
      };
    };
    EXPECT_TRUE(eventually(listed("dalvo-crm.exe")));
    EXPECT_TRUE(eventually(listed("DALVO-CRM.EXE")));

    // The program file of a running process cannot be deleted.
    Status deleted = delete_file(lower);
    EXPECT_EQ(os_error_code(deleted.failure()), ERROR_ACCESS_DENIED) << deleted.failure();
    EXPECT_TRUE(exists(lower));
  }
  EXPECT_TRUE(eventually([&] { return delete_file(lower).ok() && delete_file(upper).ok(); }));
}

TEST(Win32Processes, StartDetachedRunsTheProgramInItsFolderWithoutArguments) {
  TempDir dir;
  const std::string exe = dir / "Папка с пробелами/kavro child.exe";
  const std::string work = dir / "рабочая папка";
  const std::string report = dir / "report.txt";
  testing::make_dirs(dir / "Папка с пробелами");
  testing::make_dirs(work);
  copy_self(exe);
  {
    ChildJob job(L"report:" + wide(report));
    Status started = start_detached(exe, work);
    ASSERT_TRUE(started.ok()) << started.failure();
  }
  ASSERT_TRUE(eventually([&] { return exists(report); })) << "the program never ran";
  const auto content = testing::read_text(report);
  ASSERT_TRUE(content.has_value());
  const size_t line_end = content->find('\n');
  ASSERT_NE(line_end, std::string::npos);
  EXPECT_EQ(content->substr(0, line_end), work);
  EXPECT_EQ(content->substr(line_end + 1), "\"" + exe + "\"");
  // Gone once the program has ended.
  EXPECT_TRUE(eventually([&] { return delete_file(exe).ok(); }));
}

// ---- Shell links ----------------------------------------------------------------

// The properties a shortcut file holds, read with the shell's own object.
struct StoredLink {
  std::wstring target, working_dir, icon_path, description, arguments;
  int icon_index = -1;
};

std::optional<StoredLink> load_link(const std::string& lnk) {
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  IShellLinkW* link = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              reinterpret_cast<void**>(&link)))) {
    return std::nullopt;
  }
  IPersistFile* file = nullptr;
  std::optional<StoredLink> out;
  if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))) &&
      SUCCEEDED(file->Load(wide(lnk).c_str(), STGM_READ))) {
    wchar_t buf[4][MAX_PATH + 1] = {};
    StoredLink s;
    link->GetPath(buf[0], MAX_PATH, nullptr, SLGP_RAWPATH);
    link->GetWorkingDirectory(buf[1], MAX_PATH);
    link->GetIconLocation(buf[2], MAX_PATH, &s.icon_index);
    link->GetDescription(buf[3], MAX_PATH);
    s.target = buf[0];
    s.working_dir = buf[1];
    s.icon_path = buf[2];
    s.description = buf[3];
    wchar_t args[MAX_PATH + 1] = {};
    link->GetArguments(args, MAX_PATH);
    s.arguments = args;
    out = s;
  }
  if (file) file->Release();
  link->Release();
  return out;
}

TEST(Win32Shortcuts, SavedShortcutReadsBackWithEveryProperty) {
  TempDir dir;
  const std::string lnk = dir / "Kavro CRM.lnk";
  const std::string app = dir / "Программы/Kavro";
  testing::write_text(app + "\\dalvo-crm.exe", "exe");
  const ShortcutProperties cases[] = {
      {"C:\\Apps\\Kavro CRM\\dalvo-crm.exe", "C:\\Apps\\Kavro CRM",
       "C:\\Apps\\Kavro CRM\\KavroCRM.ico", 0, "Kavro CRM"},
      // Saving again replaces the file; Cyrillic folders come back intact.
      {app + "\\dalvo-crm.exe", app, app + "\\KavroCRM.ico", 0, "Kavro CRM"},
  };
  for (const ShortcutProperties& props : cases) {
    SCOPED_TRACE(props.target);
    Status saved = save_shortcut(lnk, props);
    ASSERT_TRUE(saved.ok()) << saved.failure();
    const auto stored = load_link(lnk);
    ASSERT_TRUE(stored.has_value());
    // Wine 8 keeps a target only in the ANSI code page ("?" for Cyrillic).
    const bool ascii = std::all_of(props.target.begin(), props.target.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii || !running_under_wine()) {
      EXPECT_EQ(read_shortcut_target(lnk), props.target);
      EXPECT_EQ(narrow(stored->target), props.target);
    }
    EXPECT_EQ(narrow(stored->working_dir), props.working_dir);
    EXPECT_EQ(narrow(stored->icon_path), props.icon_path);
    EXPECT_EQ(stored->icon_index, props.icon_index);
    EXPECT_EQ(narrow(stored->description), props.description);
    EXPECT_EQ(stored->arguments, L"");
  }
}

TEST(Win32Shortcuts, ReadingAShortcutToAMissingTargetLeavesTheFileAsItWas) {
  TempDir dir;
  const std::string lnk = dir / "Kavro CRM.lnk";
  const std::string gone = dir / "gone/KavroCRM";
  testing::write_text(gone + "\\dalvo-crm.exe", "exe");
  Status saved = save_shortcut(lnk, {gone + "\\dalvo-crm.exe", gone, "", 0, "Kavro CRM"});
  ASSERT_TRUE(saved.ok()) << saved.failure();
  ASSERT_TRUE(delete_tree(dir / "gone").ok());
  const std::optional<std::string> before = testing::read_text(lnk);
  ASSERT_TRUE(before.has_value());

  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 20; ++i) EXPECT_EQ(read_shortcut_target(lnk), gone + "\\dalvo-crm.exe");
  const auto took = std::chrono::steady_clock::now() - start;
  std::printf(
      "20 reads of a shortcut to a missing target: %lld ms\n",
      static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
  EXPECT_EQ(testing::read_text(lnk), before) << "the shortcut file was rewritten";
  EXPECT_FALSE(exists(dir / "gone")) << "resolving made the target's folder";
}

TEST(Win32Shortcuts, UnreadableShortcutsGiveNothing) {
  TempDir dir;
  testing::write_text(dir / "Kavro CRM.lnk", "not a shell link at all");
  EXPECT_EQ(read_shortcut_target(dir / "Kavro CRM.lnk"), std::nullopt);
  EXPECT_EQ(read_shortcut_target(dir / "missing.lnk"), std::nullopt);
}

TEST(Win32Shortcuts, AFailedSaveNamesTheComResult) {
  TempDir dir;
  const std::string lnk = dir / "missing folder/Kavro CRM.lnk";
  Status saved =
      save_shortcut(lnk, {"C:\\a\\dalvo-crm.exe", "C:\\a", "C:\\a\\KavroCRM.ico", 0, "Kavro CRM"});
  ASSERT_FALSE(saved.ok());
  const std::string& text = saved.failure();
  // "<message> (0xHHHHHHHH)", or the code alone when there is no message.
  const size_t at = text.rfind("0x");
  ASSERT_NE(at, std::string::npos) << text;
  const std::string code = text.substr(at + 2, 8);
  EXPECT_EQ(code.find_first_not_of("0123456789ABCDEF"), std::string::npos) << text;
  EXPECT_EQ(code[0], '8') << "a failing HRESULT: " << text;
  if (at == 0) {
    EXPECT_EQ(text.size(), 10u) << text;
  } else {
    EXPECT_GT(at, 2u) << text;
    EXPECT_EQ(text.substr(at - 2), " (0x" + code + ")") << text;
  }
  EXPECT_FALSE(entry_exists(lnk));
}

// ---- Folder dialog --------------------------------------------------------------

// Drives the folder dialog from a second thread: waits for the window titled
// `title`, types `answer` into its name field and confirms, or cancels when
// there is no answer. Whatever window of this process is still open after
// that (a dialog not found by its title, a message box about a bad answer) is
// cancelled, so that the test ends either way.
class DialogDriver {
 public:
  DialogDriver(std::wstring title, std::optional<std::wstring> answer)
      : thread_([this, title = std::move(title), answer = std::move(answer)] {
          HWND dialog = nullptr;
          for (int i = 0; i < 300 && dialog == nullptr; ++i) {
            Sleep(100);
            dialog = FindWindowW(nullptr, title.c_str());
          }
          found_ = dialog != nullptr;
          if (dialog != nullptr && answer) {
            SendMessageW(GetDlgItem(dialog, kNameField), WM_SETTEXT, 0,
                         reinterpret_cast<LPARAM>(answer->c_str()));
            PostMessageW(dialog, WM_COMMAND, IDOK, 0);
          } else if (dialog != nullptr) {
            PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
          }
          for (int i = 0; i < 50 && dialog != nullptr && IsWindow(dialog); ++i) Sleep(100);
          while (!done_) {
            EnumWindows(cancel_own_window, 0);
            Sleep(500);
          }
        }) {}
  ~DialogDriver() { finish(); }
  // Call when the dialog has returned. Whether it was found by its title.
  bool found() {
    finish();
    return found_;
  }

 private:
  static constexpr int kNameField = 0x480;  // the dialog's file name field
  static BOOL CALLBACK cancel_own_window(HWND w, LPARAM) {
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    if (pid == GetCurrentProcessId() && IsWindowVisible(w))
      PostMessageW(w, WM_COMMAND, IDCANCEL, 0);
    return TRUE;
  }
  void finish() {
    done_ = true;
    if (thread_.joinable()) thread_.join();
  }

  bool found_ = false;
  std::atomic<bool> done_{false};
  std::thread thread_;
};

bool dialogs_can_show() {
  // Wine needs an X display for a window; Windows always has a desktop.
  return !running_under_wine() || GetEnvironmentVariableW(L"DISPLAY", nullptr, 0) > 0;
}

TEST(Win32FolderDialog, OpensInTheStartFolderAndReturnsTheChoiceIntact) {
  if (!dialogs_can_show()) GTEST_SKIP() << "no display for the dialog (run under xvfb-run)";
  TempDir dir;
  const std::string start = dir / "Старт";
  const std::string inner = start + "\\inner-\xF0\x9D\x84\x9E";  // U+1D11E: a surrogate pair
  testing::make_dirs(inner);
  const std::string title = "Выберите папку для программы Kavro CRM";

  // A name typed into the dialog is taken relative to the folder it opened in.
  DialogDriver choose(wide(title), L"inner-\xD834\xDD1E");
  const auto chosen = pick_folder(title, start, nullptr);
  EXPECT_TRUE(choose.found()) << "no dialog with the title";
  EXPECT_EQ(chosen, inner);

  DialogDriver cancel(wide(title), std::nullopt);
  EXPECT_EQ(pick_folder(title, dir / "missing start", nullptr), std::nullopt);
  EXPECT_TRUE(cancel.found());
}

}  // namespace
}  // namespace kavro::os
