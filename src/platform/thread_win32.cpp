#include <windows.h>

#include <memory>
#include <string>

#include "platform/text.h"
#include "platform/thread.h"

namespace kavro::os {
namespace {

DWORD WINAPI thread_main(LPVOID arg) {
  std::unique_ptr<std::function<void()>> body(static_cast<std::function<void()>*>(arg));
  (*body)();
  return 0;
}

Status thread_failure(DWORD err) {
  wchar_t* buf = nullptr;
  DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                               FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, err, 0, reinterpret_cast<LPWSTR>(&buf), 0, nullptr);
  std::u16string msg;
  if (n && buf) msg.assign(reinterpret_cast<const char16_t*>(buf), n);
  if (buf) LocalFree(buf);
  while (!msg.empty() && (msg.back() == u'\r' || msg.back() == u'\n' || msg.back() == u' '))
    msg.pop_back();
  return Status::fail(text::from_utf16(msg) + " (os error " + std::to_string(err) + ")");
}

}  // namespace

Status spawn_detached_thread(std::function<void()> body, std::size_t stack_size) {
  auto* arg = new std::function<void()>(std::move(body));
  HANDLE h = CreateThread(nullptr, stack_size, thread_main, arg,
                          STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (!h) {
    DWORD err = GetLastError();
    delete arg;
    return thread_failure(err);
  }
  CloseHandle(h);
  return Status::success();
}

}  // namespace kavro::os
