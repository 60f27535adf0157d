#include "ui/win32/Form.h"

#include <commctrl.h>

#include <set>
#include <vector>

#include "ui/Messages.h"
#include "ui/win32/Design.h"

namespace ui::win32 {

namespace {

// The window property that ties a window to its Form.
constexpr wchar_t kFormProperty[] = L"impvnd.Form";

// The property is set at WM_NCCREATE, but a message may come even earlier, which is why a missing
// form is handled as well as a null handle. The handle test also keeps messages away from the
// virtual handlers while ~Form destroys the window.
LRESULT CALLBACK FormProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
    ::SetPropW(window, kFormProperty, create->lpCreateParams);
  }
  auto* form = static_cast<Form*>(::GetPropW(window, kFormProperty));
  // The pointer was read just before, so this last message still reaches Route, which then clears
  // window_.
  if (message == WM_NCDESTROY) ::RemovePropW(window, kFormProperty);
  if (form == nullptr || form->Handle() == nullptr) {
    // While CreateWindowEx has not returned yet: messages go to the default.
    return ::DefWindowProcW(window, message, wparam, lparam);
  }
  return form->Route(message, wparam, lparam);
}

void RegisterFormClass(const wchar_t* class_name) {
  static std::set<std::wstring> registered;
  // insert reports false for a name already in the set, so each class is registered once however
  // many forms use it.
  if (!registered.insert(class_name).second) return;
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof(window_class);
  window_class.lpfnWndProc = FormProcedure;
  window_class.hInstance = ::GetModuleHandleW(nullptr);
  window_class.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  window_class.lpszClassName = class_name;
  ::RegisterClassExW(&window_class);
}

// Check boxes, radio buttons and group boxes share the "Button" class, so the style's type bits
// must be tested too.
bool IsPushButton(HWND control) {
  wchar_t name[16] = {};
  ::GetClassNameW(control, name, 16);
  if (::lstrcmpiW(name, L"Button") != 0) return false;
  const LONG_PTR type = ::GetWindowLongPtrW(control, GWL_STYLE) & BS_TYPEMASK;
  return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
}

// Presses `button` of `form` as a click would.
void Press(HWND form, HWND button) {
  ::SendMessageW(form, WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(button), BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

// Remembers exactly which windows one modal run disabled, so that only these are enabled again.
struct DisabledWindows {
  DWORD thread;
  HWND keep;
  std::vector<HWND> windows;
};

BOOL CALLBACK DisableOne(HWND window, LPARAM data) {
  auto& disabled = *reinterpret_cast<DisabledWindows*>(data);
  // Windows already disabled are left out on purpose. With a dialog opened from a dialog, the
  // inner run disables the outer dialog only; the main window stays disabled until the outer run
  // ends.
  if (window != disabled.keep && ::IsWindowEnabled(window) && ::IsWindowVisible(window)) {
    ::EnableWindow(window, FALSE);
    disabled.windows.push_back(window);
  }
  return TRUE;
}

// The keys and clicks waiting in the thread's queue, typed before a box
// appeared (during a long run or a lock wait, when the program took no input).
void DiscardQueuedInput() {
  MSG message;
  while (::PeekMessageW(&message, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
  }
  while (::PeekMessageW(&message, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {
  }
  while (::PeekMessageW(&message, nullptr, WM_NCMOUSEMOVE, WM_NCXBUTTONDBLCLK, PM_REMOVE)) {
  }
}

// The auto-repeat of a key held down since before the box (bit 30 of the
// key message: the key was already down).
bool IsRepeatOfAnAnswerKey(const MSG& message) {
  const bool key_down = message.message == WM_KEYDOWN || message.message == WM_CHAR;
  // The same codes as characters: CR, ESC and the space.
  const bool answer = message.wParam == VK_RETURN || message.wParam == VK_ESCAPE || message.wParam == VK_SPACE;
  return key_down && answer && (message.lParam & (1 << 30)) != 0;
}

}  // namespace

Form::~Form() {
  if (window_ != nullptr) {
    // Cleared before DestroyWindow so that the messages it sends go to the default procedure: the
    // derived part of the object is already gone, and its handlers must not run.
    HWND window = window_;
    window_ = nullptr;
    ::DestroyWindow(window);
  }
}

void Form::CreateForm(const wchar_t* class_name, const std::wstring& caption, DWORD style, DWORD ex_style,
                      int design_width, int design_height) {
  InitialiseCommonControls();
  RegisterFormClass(class_name);
  RECT rect{0, 0, Scaled(design_width), Scaled(design_height)};
  ::AdjustWindowRectEx(&rect, style, FALSE, ex_style);
  // Passes this as the creation parameter, which FormProcedure picks up at WM_NCCREATE.
  // WS_EX_CONTROLPARENT lets the dialog keyboard handling step into the child controls.
  HWND window = ::CreateWindowExW(ex_style | WS_EX_CONTROLPARENT, class_name, caption.c_str(), style, CW_USEDEFAULT,
                                  CW_USEDEFAULT, rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr,
                                  ::GetModuleHandleW(nullptr), this);
  // Messages reach HandleMessage only from here on; derived forms do not see those sent during
  // creation.
  window_ = window;
  ::SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(DesignFont()), FALSE);
}

HWND Form::AddControl(const wchar_t* control_class, const std::wstring& text, DWORD style, int left, int top,
                      int width, int height, int id, HFONT font, DWORD ex_style) {
  // For a child window the menu argument carries the control id, which later arrives in WM_COMMAND
  // and is what GetDlgItem searches for.
  HWND control = ::CreateWindowExW(ex_style, control_class, text.c_str(), style | WS_CHILD | WS_VISIBLE,
                                   Scaled(left), Scaled(top), Scaled(width), Scaled(height), window_,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ::GetModuleHandleW(nullptr),
                                   nullptr);
  ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font != nullptr ? font : DesignFont()), FALSE);
  return control;
}

HWND Form::AddButton(const std::wstring& caption, int left, int top, int width, int height, int id) {
  return AddControl(L"BUTTON", caption, BS_PUSHBUTTON | WS_TABSTOP, left, top, width, height, id);
}

HWND Form::AddLabel(const std::wstring& text, int left, int top, int id, HFONT font) {
  // Created at 1 x 1 because FitLabel gives it its real size. SS_NOPREFIX matches the DT_NOPREFIX
  // used in measuring, so "&" takes the same room in both.
  HWND label = AddControl(L"STATIC", L"", SS_LEFT | SS_NOPREFIX, left, top, 1, 1, id, font);
  FitLabel(label, text);
  return label;
}

HWND Form::AddIcon(LPCWSTR which, int left, int top, bool visible) {
  HWND image = AddControl(L"STATIC", L"", SS_ICON | SS_REALSIZECONTROL, left, top, 32, 32, 0);
  ::SendMessageW(image, STM_SETICON, reinterpret_cast<WPARAM>(SystemIcon(which)), 0);
  if (!visible) ::ShowWindow(image, SW_HIDE);
  return image;
}

SIZE Form::FitLabel(HWND label, const std::wstring& text) {
  ::SetWindowTextW(label, text.c_str());
  // Measures with the label's own font, so a bold label fits too. The result is already in screen
  // pixels and is not scaled again.
  const auto font = reinterpret_cast<HFONT>(::SendMessageW(label, WM_GETFONT, 0, 0));
  const SIZE size = MeasureText(font, text);
  ::SetWindowPos(label, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  ::InvalidateRect(label, nullptr, TRUE);
  return size;
}

void Form::MoveTo(HWND control, int design_left, int design_top) {
  ::SetWindowPos(control, nullptr, Scaled(design_left), Scaled(design_top), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Form::SetDefaultButton(int id) {
  // The former button loses the default look first, so two buttons are never drawn as default by
  // this method.
  if (default_button_ != 0) {
    if (HWND old = ::GetDlgItem(window_, default_button_)) ::SendMessageW(old, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
  }
  default_button_ = id;
  if (id != 0) {
    if (HWND button = ::GetDlgItem(window_, id)) ::SendMessageW(button, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
  }
}

int Form::ShowModal() {
  if (ApplicationEndRequested()) return kCancelResult;
  DisabledWindows disabled{::GetCurrentThreadId(), window_, {}};
  ::EnumThreadWindows(disabled.thread, DisableOne, reinterpret_cast<LPARAM>(&disabled));
  modal_result_ = kNoResultYet;
  in_modal_run_ = true;
  FormShow();
  // Keys answer only what the user saw: nothing typed before the box is shown.
  DiscardQueuedInput();
  ::ShowWindow(window_, SW_SHOW);
  ::SetForegroundWindow(window_);
  if (initial_focus_ != nullptr) ::SetFocus(initial_focus_);
  ::UpdateWindow(window_);
  MSG message;
  while (modal_result_ == kNoResultYet) {
    const BOOL got = ::GetMessageW(&message, nullptr, 0, 0);
    if (got == 0 || got == -1) {
      // The end of the application: the main loop must see it too.
      ::PostQuitMessage(got == 0 ? static_cast<int>(message.wParam) : 0);
      modal_result_ = kCancelResult;
      break;
    }
    DispatchThreadMessage(message);
  }
  in_modal_run_ = false;
  for (HWND window : disabled.windows) {
    if (::IsWindow(window)) ::EnableWindow(window, TRUE);
  }
  ::ShowWindow(window_, SW_HIDE);
  return modal_result_;
}

void Form::EndModal(int result) {
  // The first result wins: after EndModal(1), a close box handled before the loop ends cannot turn
  // it into 0.
  if (in_modal_run_ && modal_result_ == kNoResultYet) modal_result_ = result;
}

// Outside a modal run this does nothing, and HandleMessage does not pass WM_CLOSE on, so the
// window stays open unless a derived form overrides this.
void Form::OnCloseBox() { EndModal(kCancelResult); }

bool Form::HandleKey(const MSG& message) {
  // A modal box is answered by a key pressed while it shows, not by the
  // repeats of one held down from before.
  if (in_modal_run_ && IsRepeatOfAnAnswerKey(message)) return true;
  if (KeyPreview(message)) return true;
  if (message.message != WM_KEYDOWN) return false;
  if (message.wParam == VK_ESCAPE) {
    OnEscape();
    return true;
  }
  if (message.wParam != VK_RETURN) return false;
  // The control the key was sent to had the focus when it was pressed.
  HWND focused = ::IsChild(window_, message.hwnd) ? message.hwnd : ::GetFocus();
  if (focused != nullptr && ::IsChild(window_, focused) && IsPushButton(focused)) {
    if (::IsWindowEnabled(focused)) Press(window_, focused);
    return true;
  }
  if (default_button_ != 0) {
    HWND button = ::GetDlgItem(window_, default_button_);
    if (button != nullptr && ::IsWindowEnabled(button)) Press(window_, button);
  }
  return true;
}

LRESULT Form::Route(UINT message, WPARAM wparam, LPARAM lparam) {
  const LRESULT result = HandleMessage(message, wparam, lparam);
  // Done after HandleMessage, which still needs the handle for the default procedure. A handler
  // must not free the form during WM_NCDESTROY, as the member is written here.
  if (message == WM_NCDESTROY) window_ = nullptr;  // destroyed: nothing left to destroy
  return result;
}

LRESULT Form::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_COMMAND:
      OnCommand(LOWORD(wparam), HIWORD(wparam), reinterpret_cast<HWND>(lparam));
      return 0;
    case WM_CLOSE:
      OnCloseBox();
      return 0;
    case WM_ACTIVATE:
      // Returning 0 skips the default procedure, which would move the focus to the form's frame.
      if (KeepFocusOnActivation(wparam)) return 0;
      break;
    case WM_CTLCOLORSTATIC: {
      const COLORREF colour = LabelColour(reinterpret_cast<HWND>(lparam));
      if (colour == CLR_INVALID) break;
      const auto dc = reinterpret_cast<HDC>(wparam);
      ::SetTextColor(dc, colour);
      ::SetBkColor(dc, ::GetSysColor(COLOR_BTNFACE));
      // This brush belongs to the system and must not be deleted; it matches the class background,
      // so the label shows no box around its text.
      return reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_BTNFACE));
    }
    default:
      break;
  }
  return ::DefWindowProcW(window_, message, wparam, lparam);
}

bool Form::IsFocusable(HWND control) const {
  return control != nullptr && ::IsWindow(control) && ::IsChild(window_, control) && ::IsWindowVisible(control) &&
         ::IsWindowEnabled(control);
}

bool Form::KeepFocusOnActivation(WPARAM wparam) {
  HWND focused = ::GetFocus();
  if (LOWORD(wparam) == WA_INACTIVE) {
    // Recorded only when one of the form's controls has the focus; otherwise the earlier choice is
    // kept.
    if (focused != nullptr && ::IsChild(window_, focused)) last_focus_ = focused;
    return false;
  }
  if (HIWORD(wparam) != 0) return false;  // minimised: the system's way
  if (focused != nullptr && ::IsChild(window_, focused)) return true;  // already on one of ours
  // The remembered control comes first, then the initial one; either may be null, hidden, disabled
  // or destroyed by now, which IsFocusable rules out.
  for (HWND control : {last_focus_, initial_focus_}) {
    if (IsFocusable(control)) {
      ::SetFocus(control);
      return true;
    }
  }
  return false;
}

Form* FormOf(HWND window) {
  if (window == nullptr) return nullptr;
  HWND root = ::GetAncestor(window, GA_ROOT);
  if (root == nullptr) return nullptr;
  auto* form = static_cast<Form*>(::GetPropW(root, kFormProperty));
  // The handle comparison rejects a form whose window is still being created or is being destroyed
  // by ~Form.
  return form != nullptr && form->Handle() == root ? form : nullptr;
}

void DispatchThreadMessage(MSG& message) {
  const bool key = message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN ||
                   message.message == WM_CHAR || message.message == WM_SYSCHAR;
  if (key) {
    if (Form* form = FormOf(message.hwnd)) {
      if (form->HandleKey(message)) return;
      // When this returns true the system has already translated and dispatched the message, so
      // handling it again would deliver the key twice.
      if (::IsDialogMessageW(form->Handle(), &message)) return;
    }
  }
  ::TranslateMessage(&message);
  ::DispatchMessageW(&message);
}

int RunMessageLoop() {
  MSG message;
  for (;;) {
    const BOOL got = ::GetMessageW(&message, nullptr, 0, 0);
    if (got == 0) return static_cast<int>(message.wParam);
    // An error ends the loop as well, with exit code 0.
    if (got == -1) return 0;
    DispatchThreadMessage(message);
  }
}

void PaintPendingWindows() {
  // A paint message stays pending until its window has been validated, so the loop below ends only
  // if every window's paint handling validates its area.
  MSG message;
  // Sent messages are delivered by PeekMessage itself; only paint messages
  // are taken from the queue: no key or click reaches a window.
  while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE | PM_QS_PAINT)) {
    // WM_QUIT comes through despite the paint filter. It is posted again for the caller's loop,
    // and returning is essential: continuing would fetch the same message endlessly.
    if (message.message == WM_QUIT) {
      ::PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    ::DispatchMessageW(&message);
  }
}

void InitialiseCommonControls() {
  // The static initialiser makes repeated calls from CreateForm cost nothing after the first.
  static const bool done = [] {
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS | ICC_LISTVIEW_CLASSES};
    return ::InitCommonControlsEx(&controls) != FALSE;
  }();
  (void)done;
}

}  // namespace ui::win32
