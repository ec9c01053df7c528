/*
 * Keeps the optional test hook in an atomic function pointer and calls it when set.
 */
#include "platform/delete_hook.h"

#include <atomic>

namespace kavro::os {

namespace {
std::atomic<DeleteTreeListedHook> g_hook{nullptr};
}

void set_delete_tree_listed_hook(DeleteTreeListedHook hook) { g_hook.store(hook); }

void delete_tree_listed() {
  if (DeleteTreeListedHook hook = g_hook.load()) hook();
}

}  // namespace kavro::os
