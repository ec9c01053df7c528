// The window's accessible object for screen readers (Microsoft Active
// Accessibility): the client area's IAccessible, whose children are the
// nodes of the last drawn frame (a11y/tree.h), and the WinEvents that tell
// a screen reader what changed. It only translates the platform-free tree;
// actions are queued there and carried out by the next frame.
//
// Window thread only (the thread is a COM single-threaded apartment, so
// calls from other processes arrive through its message loop).
#pragma once

#include <windows.h>

namespace kavro::msaa {

// Starts serving `hwnd`: joins the thread to a COM apartment and turns the
// tree's recording on. Call once, after the toolkit's context exists.
void start(HWND hwnd);

// Answers WM_GETOBJECT for the client area; false for any other object
// (the caller then leaves the message to DefWindowProc).
bool answer_get_object(WPARAM wp, LPARAM lp, LRESULT* result);

// Around every frame: before NewFrame (queued actions go to the toolkit),
// and after drawing (the tree is taken and its changes announced).
void before_frame();
void after_frame();

// The window is being destroyed: clients are disconnected.
void stop();

}  // namespace kavro::msaa
