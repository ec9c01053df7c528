// Helpers shared by the Win32 implementation of the platform seam: path
// conversion to UTF-16, the error texts, and COM interface ownership.
//
// Internal to src/platform/*_win32.cpp. Stateless; callable from any thread.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace kavro::os::win32 {

// UTF-8 (generalised: an encoded unpaired surrogate becomes that unit) to
// UTF-16, and back without loss.
std::wstring wide(std::string_view s);
std::string narrow(std::wstring_view w);

// A path for a wide API call. No result when it holds a NUL character: the
// system would silently act on the part before it.
std::optional<std::wstring> wide_path(std::string_view path);

// The system's message for a Win32 error code or an HRESULT, trailing white
// space removed. Empty when the system has none.
std::string system_message(DWORD code);

// "<system message> (os error N)"; the message is "OS Error N" when the
// system has none.
std::string os_error_text(DWORD code);
// os_error_text(GetLastError()).
std::string last_os_error_text();

// The text of a failed COM call: "<message> (0xHHHHHHHH)", the message being
// the error description the call left for this thread (GetErrorInfo), or else
// the system's message for the HRESULT; only "0xHHHHHHHH" when there is
// neither. Takes (and clears) the thread's error information.
std::string com_error_text(HRESULT hr);

// The crash-safe replacement of a file (os::replace_file): the content goes
// to a new file beside `target`, is flushed, and is renamed over the target;
// on any failure the new file is removed and the target is left as it was.
// Returns the Win32 error of the file operations (ERROR_SUCCESS when none);
// `produced` receives the producer's own outcome, and a producer that failed
// wins over the error code.
DWORD replace_file(const std::wstring& target, const ContentProducer& produce, Status& produced);

// Owns one COM interface pointer and releases it exactly once.
template <class T>
class ComRef {
 public:
  ComRef() = default;
  ~ComRef() { reset(); }
  ComRef(const ComRef&) = delete;
  ComRef& operator=(const ComRef&) = delete;

  T* get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  // The address to receive a new pointer; whatever was held is released.
  T** put() {
    reset();
    return &p_;
  }
  void** put_void() { return reinterpret_cast<void**>(put()); }
  void reset() {
    if (p_) p_->Release();
    p_ = nullptr;
  }

 private:
  T* p_ = nullptr;
};

// Owns one kernel handle (INVALID_HANDLE_VALUE or null for none).
class Handle {
 public:
  explicit Handle(HANDLE h = INVALID_HANDLE_VALUE) : h_(h) {}
  ~Handle() {
    if (valid()) CloseHandle(h_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  Handle(Handle&& other) noexcept : h_(other.h_) { other.h_ = INVALID_HANDLE_VALUE; }
  Handle& operator=(Handle&& other) noexcept {
    if (this != &other) {
      if (valid()) CloseHandle(h_);
      h_ = other.h_;
      other.h_ = INVALID_HANDLE_VALUE;
    }
    return *this;
  }

  HANDLE get() const { return h_; }
  bool valid() const { return h_ != INVALID_HANDLE_VALUE && h_ != nullptr; }

 private:
  HANDLE h_;
};

// The final path of an open file or folder (GetFinalPathNameByHandleW with
// the given flags). No result when the system cannot name it.
std::optional<std::wstring> final_path_of(HANDLE h, DWORD flags);

}  // namespace kavro::os::win32
