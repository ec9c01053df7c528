/*
 * Starts a Win32 thread that runs a heap copy of the body, passed through the thread parameter and
 * deleted by thread_main after it runs. The stack size is passed as a reservation, and the handle
 * is closed at once so the thread runs detached.
 */
#include <windows.h>

#include <memory>
#include <string>

#include "platform/thread.h"
#include "platform/win32_util.h"

namespace kavro::os {
namespace {

DWORD WINAPI thread_main(LPVOID arg) {
  std::unique_ptr<std::function<void()>> body(static_cast<std::function<void()>*>(arg));
  (*body)();
  return 0;
}

Status thread_failure(DWORD err) { return Status::fail(win32::os_error_text(err)); }

}  // namespace

Status spawn_detached_thread(std::function<void()> body, std::size_t stack_size) {
  auto* arg = new std::function<void()>(std::move(body));
  HANDLE h = CreateThread(nullptr, stack_size, thread_main, arg,
                          STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (!h) {
    // The error is read before the delete so the heap call cannot overwrite it.
    DWORD err = GetLastError();
    delete arg;
    return thread_failure(err);
  }
  CloseHandle(h);
  return Status::success();
}

}  // namespace kavro::os
