// The shell's own shortcuts (Wine's IShellLinkW) and the shell-link codec
// that the Linux build uses must agree in both directions. A third party,
// Debian's lnkinfo, reads a shortcut this build saves (tests/interop).
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <gtest/gtest.h>

#include "engine/shortcut.h"
#include "platform/platform.h"
#include "platform/shell_link_format.h"
#include "platform/text.h"
#include "support/test_support.h"

namespace kavro {
namespace {

// Converts UTF-8 to UTF-16 and copies the code units into a wstring. This works one to one because
// wchar_t is 16 bits on Windows.
std::wstring wide(const std::string& s) {
  std::u16string u = text::to_utf16(s);
  return std::wstring(u.begin(), u.end());
}
// Reads the wchar_t buffer up to its first NUL as char16_t, which has the same width here, and
// converts it to UTF-8.
std::string narrow(const wchar_t* w) {
  return text::from_utf16(std::u16string(reinterpret_cast<const char16_t*>(w)));
}

// These are the reference values both directions compare against. Icon index 0 and the description
// are checked as well as the paths.
const os::ShortcutProperties kProps{
    "C:\\Apps\\KavroCRM\\dalvo-crm.exe", "C:\\Apps\\KavroCRM",
    "C:\\Apps\\KavroCRM\\KavroCRM.ico", 0, "Kavro CRM"};

// Every property as the shell reads it from the file.
os::ShortcutProperties load_with_shell(const std::string& path) {
  os::ShortcutProperties out;
  // The thread needs COM before CoCreateInstance. A repeat call on a thread that already has COM
  // returns S_FALSE, and that result is not checked.
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  IShellLinkW* link = nullptr;
  IPersistFile* file = nullptr;
  EXPECT_EQ(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                             reinterpret_cast<void**>(&link)),
            S_OK);
  // When creation fails, the function returns empty properties. expect_same then reports every
  // field instead of touching a null pointer.
  if (!link) return out;
  link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file));
  if (file && SUCCEEDED(file->Load(wide(path).c_str(), STGM_READ))) {
    wchar_t buf[MAX_PATH] = {};
    // SLGP_RAWPATH returns the target as stored, without expanding environment variables, so the
    // comparison is against the exact text written.
    if (SUCCEEDED(link->GetPath(buf, MAX_PATH, nullptr, SLGP_RAWPATH))) out.target = narrow(buf);
    wchar_t dir[MAX_PATH] = {};
    if (SUCCEEDED(link->GetWorkingDirectory(dir, MAX_PATH))) out.working_dir = narrow(dir);
    wchar_t icon[MAX_PATH] = {};
    int index = -1;
    if (SUCCEEDED(link->GetIconLocation(icon, MAX_PATH, &index))) {
      out.icon_path = narrow(icon);
      out.icon_index = index;
    }
    wchar_t desc[MAX_PATH] = {};
    if (SUCCEEDED(link->GetDescription(desc, MAX_PATH))) out.description = narrow(desc);
  } else {
    // This is a non-fatal failure, so the empty fields also show up in expect_same.
    ADD_FAILURE() << "the shell cannot load " << path;
  }
  // link is non-null here because the early return handled the null case, but file may still be
  // null.
  if (file) file->Release();
  link->Release();
  return out;
}

void expect_same(const os::ShortcutProperties& got, const os::ShortcutProperties& want) {
  EXPECT_EQ(got.target, want.target);
  EXPECT_EQ(got.working_dir, want.working_dir);
  EXPECT_EQ(got.icon_path, want.icon_path);
  EXPECT_EQ(got.icon_index, want.icon_index);
  EXPECT_EQ(got.description, want.description);
}

// In this direction the platform saves the shortcut and the codec decodes its bytes. The
// target-only decoder must agree with the full decode.
TEST(ShellLinkInterop, ShellSavedShortcutIsReadByTheCodec) {
  testing::TempDir dir;
  std::string lnk = dir / "Kavro CRM.lnk";
  ASSERT_TRUE(os::save_shortcut(lnk, kProps).ok());
  std::optional<std::string> bytes = testing::read_text(lnk);
  ASSERT_TRUE(bytes.has_value());
  std::optional<os::ShortcutProperties> decoded = os::decode_shell_link(*bytes);
  ASSERT_TRUE(decoded.has_value());
  expect_same(*decoded, kProps);
  EXPECT_EQ(os::decode_shell_link_target(*bytes), kProps.target);
}

TEST(ShellLinkInterop, CodecWrittenShortcutIsLoadedByTheShell) {
  testing::TempDir dir;
  std::string lnk = dir / "Kavro CRM.lnk";
  // In this direction the codec's bytes are written as they are, and the shell must load every
  // property from them.
  testing::write_text(lnk, os::encode_shell_link(kProps));
  expect_same(load_with_shell(lnk), kProps);
  EXPECT_EQ(os::read_shortcut_target(lnk), kProps.target);
}

// Run by tests/interop/lnkinfo_reads_wine_shortcut.sh: saves the desktop
// shortcut into the folder it names, for lnkinfo to read on the Unix side.
TEST(ShellLinkInterop, ExportDesktopShortcutForLnkinfo) {
  std::optional<std::string> out = testing::get_env("KAVRO_LNK_EXPORT_PROFILE");
  // The test skips unless the script names an export folder.
  if (!out) GTEST_SKIP() << "run through tests/interop/lnkinfo_reads_wine_shortcut.sh";
  // Pointing USERPROFILE at the export folder makes create_desktop_shortcut save the shortcut
  // there, for lnkinfo to read.
  testing::set_env("USERPROFILE", *out);
  Status made = create_desktop_shortcut(kProps.target, kProps.working_dir, kProps.icon_path);
  EXPECT_TRUE(made.ok()) << made.failure();
}

}  // namespace
}  // namespace kavro
