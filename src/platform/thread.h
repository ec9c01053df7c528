// Starting the worker thread.
#pragma once

#include <cstddef>
#include <functional>

#include "platform/result.h"

namespace kavro::os {

// Starts `body` on a new unnamed thread with the given stack size and
// detaches it at once: it is never joined and its handle is closed.
// Failure: "<system message> (os error N)" when the platform refuses a new
// thread; `body` is then not run.
Status spawn_detached_thread(std::function<void()> body, std::size_t stack_size);

}  // namespace kavro::os
