// A test hook inside os::delete_tree, for making the race between listing a
// folder and deleting its entries happen on purpose.
//
// Inert unless a test sets it: os::delete_tree calls the hook each time it
// has listed one folder's entries, before it looks at or deletes any of
// them (first for the folder it was given, then for each sub-folder as it
// enters it). The hook may change the file system, for example replace a
// listed folder with a link; delete_tree must then still delete nothing
// outside the tree. Any thread may set or clear the hook; the hook runs on
// the deleting thread.
#pragma once

namespace kavro::os {

using DeleteTreeListedHook = void (*)();

// Sets the hook; nullptr clears it.
void set_delete_tree_listed_hook(DeleteTreeListedHook hook);

// Calls the hook when one is set (used by the platform's delete_tree).
void delete_tree_listed();

}  // namespace kavro::os
