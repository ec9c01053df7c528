/*
 * Starts a detached pthread that runs a heap copy of the body. The copy's address passes through
 * pthread_create's void pointer, and thread_main takes ownership and deletes it after the body
 * returns.
 */
#include <pthread.h>

#include <cstring>
#include <memory>
#include <string>

#include "platform/thread.h"

namespace kavro::os {
namespace {

void* thread_main(void* arg) {
  std::unique_ptr<std::function<void()>> body(static_cast<std::function<void()>*>(arg));
  (*body)();
  return nullptr;
}

Status thread_failure(int err) {
  return Status::fail(std::string(std::strerror(err)) + " (os error " + std::to_string(err) +
                      ")");
}

}  // namespace

Status spawn_detached_thread(std::function<void()> body, std::size_t stack_size) {
  pthread_attr_t attr;
  if (int err = pthread_attr_init(&attr)) return thread_failure(err);
  int err = pthread_attr_setstacksize(&attr, stack_size);
  if (!err) err = pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  auto* arg = new std::function<void()>(std::move(body));
  pthread_t thread;
  if (!err) err = pthread_create(&thread, &attr, thread_main, arg);
  pthread_attr_destroy(&attr);
  // After an error from the stack size, the detach state or the creation, no thread owns the copy,
  // so it is deleted here.
  if (err) {
    delete arg;
    return thread_failure(err);
  }
  return Status::success();
}

}  // namespace kavro::os
