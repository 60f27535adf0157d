/*
 * Finds windows and controls by polling the system's window lists. WaitForWindow and
 * WaitForFocusInside repeat a lookup through WaitUntil, which tests before it looks at the clock,
 * so even a timeout of 0 gets one try. The enumeration callbacks receive their filters and hand
 * back their findings through a struct passed as LPARAM.
 */
#include "ui/win32/WindowPoll.h"

namespace ui::win32 {

namespace {

struct Search {
  const wchar_t* class_name;
  const wchar_t* caption;
  DWORD process_id;
  HWND found;
};

// Returning TRUE goes on to the next window and FALSE ends the enumeration, so the first window to
// pass every filter is the one found.
BOOL CALLBACK MatchTopLevel(HWND window, LPARAM data) {
  auto& search = *reinterpret_cast<Search*>(data);
  if (!::IsWindowVisible(window)) return TRUE;
  if (search.process_id != 0) {
    DWORD owner = 0;
    ::GetWindowThreadProcessId(window, &owner);
    if (owner != search.process_id) return TRUE;
  }
  if (search.class_name != nullptr && ClassOf(window) != search.class_name) return TRUE;
  if (search.caption != nullptr) {
    wchar_t text[512] = {};
    ::GetWindowTextW(window, text, 512);
    if (std::wstring(text) != search.caption) return TRUE;
  }
  search.found = window;
  return FALSE;
}

struct ChildSearch {
  const wchar_t* control_class;
  std::vector<HWND> found;
};

BOOL CALLBACK CollectChild(HWND window, LPARAM data) {
  auto& search = *reinterpret_cast<ChildSearch*>(data);
  // Compared without regard to case, as Windows treats class names: "BUTTON" finds a control whose
  // class reads "Button". MatchTopLevel compares exactly.
  if (search.control_class == nullptr || ::lstrcmpiW(ClassOf(window).c_str(), search.control_class) == 0) {
    search.found.push_back(window);
  }
  return TRUE;
}

}  // namespace

HWND FocusInThreadOf(HWND window) {
  GUITHREADINFO info{};
  // GetGUIThreadInfo fails unless the size is set beforehand.
  info.cbSize = sizeof(info);
  if (!::GetGUIThreadInfo(::GetWindowThreadProcessId(window, nullptr), &info)) return nullptr;
  return info.hwndFocus;
}

HWND WaitForFocusInside(HWND form, DWORD timeout_ms) {
  HWND focused = nullptr;
  const bool inside = WaitUntil(
      [form, &focused] {
        focused = FocusInThreadOf(form);
        return focused != nullptr && ::IsChild(form, focused);
      },
      timeout_ms);
  // After a timeout, focused may still hold a window outside the form, so the poll's result
  // decides.
  return inside ? focused : nullptr;
}

std::wstring ClassOf(HWND window) {
  wchar_t name[256] = {};
  ::GetClassNameW(window, name, 256);
  return name;
}

HWND WaitForWindow(const wchar_t* class_name, const wchar_t* caption, DWORD process_id, DWORD timeout_ms) {
  Search search{class_name, caption, process_id, nullptr};
  WaitUntil(
      [&search] {
        ::EnumWindows(MatchTopLevel, reinterpret_cast<LPARAM>(&search));
        return search.found != nullptr;
      },
      timeout_ms);
  // The poll's own result is not needed: found stays null until a window matches.
  return search.found;
}

bool WaitForWindowGone(HWND window, DWORD timeout_ms) {
  // A destroyed window and a merely hidden one both count as gone.
  return WaitUntil([window] { return !::IsWindow(window) || !::IsWindowVisible(window); }, timeout_ms);
}

std::vector<HWND> ChildrenOfClass(HWND form, const wchar_t* control_class) {
  // EnumChildWindows also descends into children of children, so controls nested in a panel are
  // collected too.
  ChildSearch search{control_class, {}};
  ::EnumChildWindows(form, CollectChild, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND FindControl(HWND form, const wchar_t* control_class, const std::wstring& text) {
  for (HWND child : ChildrenOfClass(form, control_class)) {
    wchar_t caption[1024] = {};
    ::GetWindowTextW(child, caption, 1024);
    // The text must match in full, including any "&" mnemonic: "Yes" does not find "&Yes". The
    // first match wins.
    if (text == caption) return child;
  }
  return nullptr;
}

}  // namespace ui::win32
