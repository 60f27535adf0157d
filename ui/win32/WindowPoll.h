// Finding windows from outside them: for the programs' tests, which drive
// the windows with window messages from another thread or process.
//
// Every wait is a bounded poll: it looks again every few milliseconds until
// the window exists (or is gone) or the time is up. It never waits for a
// fixed time.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace ui::win32 {

inline constexpr DWORD kDefaultWindowWait = 20000;

// A visible top-level window of the class `class_name` (nullptr: any) whose
// caption is `caption` (nullptr: any), belonging to `process_id` (0: any
// process); nullptr when none appeared within `timeout_ms`.
HWND WaitForWindow(const wchar_t* class_name, const wchar_t* caption = nullptr, DWORD process_id = 0,
                   DWORD timeout_ms = kDefaultWindowWait);
// True once `window` no longer exists or is hidden, false when it still
// shows after `timeout_ms`.
bool WaitForWindowGone(HWND window, DWORD timeout_ms = kDefaultWindowWait);
// True once `test` holds, polled until `timeout_ms`.
template <typename Test>
bool WaitUntil(Test test, DWORD timeout_ms = kDefaultWindowWait) {
  const ULONGLONG end = ::GetTickCount64() + timeout_ms;
  for (;;) {
    if (test()) return true;
    if (::GetTickCount64() >= end) return false;
    ::Sleep(5);
  }
}

// The window that has the keyboard focus in the thread of `window` (any
// process), or nullptr.
HWND FocusInThreadOf(HWND window);
// The control of `form` that has the keyboard focus, once one has it;
// nullptr when none had it within `timeout_ms`. A form shows first and places
// its focus a moment later, and under X a window manager may take the
// activation away and give it back later still (the focus is nowhere
// meanwhile), so a test reads the focus, or sends a key to it, this way.
HWND WaitForFocusInside(HWND form, DWORD timeout_ms = kDefaultWindowWait);

// The child control of `form` of the class `control_class` (nullptr: any)
// whose text is `text`, or nullptr.
HWND FindControl(HWND form, const wchar_t* control_class, const std::wstring& text);
// Every child of `form` of the class `control_class`, in creation order.
std::vector<HWND> ChildrenOfClass(HWND form, const wchar_t* control_class);
// The class name of `window`.
std::wstring ClassOf(HWND window);

}  // namespace ui::win32
