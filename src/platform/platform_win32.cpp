// Win32: path syntax, environment, and the helpers of win32_util.h.
#include <windows.h>
// After windows.h:
#include <oleauto.h>

#include <cstdio>
#include <string>

#include "platform/platform.h"
#include "platform/text.h"
#include "platform/win32_util.h"

namespace kavro::os {

namespace win32 {

std::wstring wide(std::string_view s) {
  const std::u16string u = text::to_utf16(s);
  return std::wstring(u.begin(), u.end());
}

std::string narrow(std::wstring_view w) {
  return text::from_utf16(std::u16string(w.begin(), w.end()));
}

// Win32 calls take NUL-terminated strings, so a path with an embedded NUL would be cut short
// silently; it is refused instead.
std::optional<std::wstring> wide_path(std::string_view path) {
  if (path.find('\0') != std::string_view::npos) return std::nullopt;
  return wide(path);
}

namespace {

// Messages from FormatMessageW end in CR LF, which would otherwise sit inside the composed error
// text.
void trim_trailing_space(std::wstring& s) {
  while (!s.empty() &&
         (s.back() == L' ' || s.back() == L'\t' || s.back() == L'\r' || s.back() == L'\n')) {
    s.pop_back();
  }
}

}  // namespace

// Language 0 lets the system choose the message language; codes with no system text give an empty
// string.
std::string system_message(DWORD code) {
  wchar_t* buf = nullptr;
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<LPWSTR>(&buf), 0, nullptr);
  std::wstring msg;
  if (n != 0 && buf != nullptr) msg.assign(buf, n);
  if (buf != nullptr) LocalFree(buf);
  trim_trailing_space(msg);
  return narrow(msg);
}

std::string os_error_text(DWORD code) {
  std::string msg = system_message(code);
  // For example, code 5 with no system text becomes "OS Error 5 (os error 5)".
  if (msg.empty()) msg = "OS Error " + std::to_string(code);
  return msg + " (os error " + std::to_string(code) + ")";
}

std::string last_os_error_text() { return os_error_text(GetLastError()); }

std::string com_error_text(HRESULT hr) {
  std::string msg;
  IErrorInfo* info = nullptr;
  // The error object describes the last failed COM call on this thread, not necessarily the
  // HRESULT given here.
  if (GetErrorInfo(0, &info) == S_OK && info != nullptr) {
    BSTR description = nullptr;
    if (SUCCEEDED(info->GetDescription(&description)) && description != nullptr) {
      std::wstring d(description, SysStringLen(description));
      trim_trailing_space(d);
      msg = narrow(d);
      SysFreeString(description);
    }
    info->Release();
  }
  // HRESULTs built from Win32 codes, such as 0x80070002, usually have system text of their own.
  if (msg.empty()) msg = system_message(static_cast<DWORD>(hr));
  char hex[16];
  // The 10 characters of "0x80070002" plus the NUL fit in 16.
  std::snprintf(hex, sizeof hex, "0x%08lX", static_cast<unsigned long>(hr));
  if (msg.empty()) return hex;
  return msg + " (" + hex + ")";
}

std::optional<std::wstring> final_path_of(HANDLE h, DWORD flags) {
  std::wstring buf(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetFinalPathNameByHandleW(h, buf.data(), static_cast<DWORD>(buf.size()), flags);
    if (n == 0) return std::nullopt;
    // On success n excludes the terminating NUL, so n equal to the buffer size can only mean the
    // buffer is too small.
    if (n < buf.size()) {
      buf.resize(n);
      return buf;
    }
    buf.resize(n);  // n counts the terminating NUL when the buffer is too small
  }
}

}  // namespace win32

PathSyntax native_syntax() { return PathSyntax::Windows; }

char separator() { return '\\'; }

// Always drive C, whatever the drive Windows is installed on.
Path system_root() { return "C:\\"; }

std::optional<std::string> env_var(std::string_view name) {
  const std::optional<std::wstring> wname = win32::wide_path(name);
  if (!wname || wname->empty()) return std::nullopt;
  std::wstring buf(256, L'\0');
  for (;;) {
    // Cleared so that a zero return with no error set can be told apart as an empty value.
    SetLastError(ERROR_SUCCESS);
    const DWORD n =
        GetEnvironmentVariableW(wname->c_str(), buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0) {
      // Zero is also the length of an empty value; only the error tells them apart.
      if (GetLastError() != ERROR_SUCCESS) return std::nullopt;
      buf.clear();
      break;
    }
    if (n < buf.size()) {
      buf.resize(n);
      break;
    }
    buf.resize(n);  // too small: n is the size needed, NUL included
  }
  const std::u16string value(buf.begin(), buf.end());
  // A value that text::is_valid_utf16 rejects gives no result rather than a mangled one.
  if (!text::is_valid_utf16(value)) return std::nullopt;
  return text::from_utf16(value);
}

}  // namespace kavro::os
