// A designed top-level window on Win32, and the modal run of a dialog.
//
// A Form is one top-level window of a class registered on first use, with
// child controls created at their designed pixel positions (scaled, see
// Design.h) in the design font. Derived forms handle their own messages
// (HandleMessage), commands (OnCommand) and, before any control sees a key,
// the keys of the whole form (KeyPreview, the form's "see every key first").
//
// Keys, for every form (DispatchThreadMessage):
//   1. the form's KeyPreview sees WM_KEYDOWN / WM_SYSKEYDOWN / WM_CHAR first
//      and may consume them;
//   2. Enter presses the focused push button (the control the key was sent
//      to), or else the form's default button (SetDefaultButton) when it is
//      enabled;
//   3. Esc calls OnEscape (modal dialogs: closed with kCancelResult);
//   4. Tab / Shift+Tab move through the controls with WS_TABSTOP in their
//      creation order, and Alt+letter (or the plain letter while the focus is
//      on a button) presses the button whose caption has "&" before that
//      letter (the system's dialog keyboard handling);
//   5. anything else is translated and dispatched as usual.
//
// During a modal run, the auto-repeats of Enter, Esc and Space (a key held
// down since before the form appeared) are consumed: only a fresh press
// answers it.
//
// Focus, for every form: as in a dialog, the control that had the keyboard
// focus when the form lost the activation has it again when the form is
// active again (else the initial focus); the system's default would put it on
// the form's frame, where Enter, Tab and the arrows do nothing. An
// activation that finds the focus already on one of the form's controls
// (set while the activation was on its way, as under a window manager that
// activates late) leaves it there.
//
// Modal run (ShowModal): answers kCancelResult at once, without showing the
// form, once the end of the application has been requested (ui::Messages.h).
// Otherwise it disables the thread's other top-level windows (application
// modal, as the forms are created without an owner), runs FormShow (texts,
// size, placement), discards the keys and clicks waiting in the queue (typed
// before the form appeared: they answer nothing), shows the form, sets the focus FormShow chose, and runs
// its own message loop until EndModal is called or the close box is used.
// A WM_QUIT met by the loop is posted again for the main loop and ends the
// dialog with kCancelResult. The other windows are enabled again before the
// form is hidden, so that the activation returns to them.
//
// Window thread only.
#pragma once

#include <windows.h>

#include <string>

namespace ui::win32 {

// Modal results. kCancelResult: closed without a choice (Esc, close box,
// the end of the application); the forms' own results are positive.
inline constexpr int kCancelResult = 0;
inline constexpr int kNoResultYet = -1;

class Form {
 public:
  Form() = default;
  virtual ~Form();
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  HWND Handle() const { return window_; }

  // Modal run (see above); returns the modal result.
  int ShowModal();
  // Ends the modal run with `result` (nothing happens outside a run).
  void EndModal(int result);
  bool InModalRun() const { return modal_result_ == kNoResultYet && in_modal_run_; }

  // The button Enter presses when the focus is not on another push button:
  // drawn as the default button; 0 for none.
  void SetDefaultButton(int id);
  int DefaultButton() const { return default_button_; }

  // Called by DispatchThreadMessage; true when the form used the key.
  bool HandleKey(const MSG& message);

  // Message routing from the window procedure.
  LRESULT Route(UINT message, WPARAM wparam, LPARAM lparam);

 protected:
  // Creates the window (the class registered on first use, the dialog face
  // as background) with a client area of `design_width` x `design_height`
  // designed pixels, not shown, without owner.
  void CreateForm(const wchar_t* class_name, const std::wstring& caption, DWORD style, DWORD ex_style,
                  int design_width, int design_height);
  // A child control at a designed position, visible; `font` defaults to the
  // design font. WS_CHILD and WS_VISIBLE are added to `style`.
  HWND AddControl(const wchar_t* control_class, const std::wstring& text, DWORD style, int left, int top, int width,
                  int height, int id, HFONT font = nullptr, DWORD ex_style = 0);
  // A push button that is a tab stop.
  HWND AddButton(const std::wstring& caption, int left, int top, int width, int height, int id);
  // A label that takes its text's size (no word wrap, no "&" prefix), at a
  // designed position.
  HWND AddLabel(const std::wstring& text, int left, int top, int id, HFONT font = nullptr);
  // A 32 x 32 system icon (IDI_INFORMATION ...) at a designed position.
  HWND AddIcon(LPCWSTR which, int left, int top, bool visible);
  // Sets a label's text and resizes it to fit (width and height, pixels).
  static SIZE FitLabel(HWND label, const std::wstring& text);
  // Moves a control to a designed position, keeping its size.
  static void MoveTo(HWND control, int design_left, int design_top);

  // Where the focus goes when the form is shown (set in FormShow).
  void SetInitialFocus(HWND control) { initial_focus_ = control; }

  // The form's show handler: texts, size and placement, before it appears.
  virtual void FormShow() {}
  virtual void OnCommand(int id, int notification, HWND control) {}
  virtual bool KeyPreview(const MSG& message) { return false; }
  virtual void OnEscape() { EndModal(kCancelResult); }
  // The close box or Alt+F4. Modal run: ends it with kCancelResult.
  virtual void OnCloseBox();
  // The text colour of a static control, or CLR_INVALID for the system's.
  virtual COLORREF LabelColour(HWND control) { return CLR_INVALID; }
  // Every message; the default passes them to the handlers above and the
  // system's default window procedure.
  virtual LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam);

 private:
  HWND window_ = nullptr;
  // WM_ACTIVATE: true when the form placed the focus itself (see above).
  bool KeepFocusOnActivation(WPARAM wparam);
  bool IsFocusable(HWND control) const;

  HWND initial_focus_ = nullptr;
  HWND last_focus_ = nullptr;
  int default_button_ = 0;
  int modal_result_ = kNoResultYet;
  bool in_modal_run_ = false;
};

// The Form whose top-level window holds `window`, or nullptr.
Form* FormOf(HWND window);

// Handles one message taken from the thread's queue: a form's keys as
// described above, anything else translated and dispatched.
void DispatchThreadMessage(MSG& message);

// The thread's message loop until WM_QUIT; returns its exit code.
int RunMessageLoop();

// Paints every window of the thread that needs it now, letting no input
// through (the import loop's repaint of the wait window).
void PaintPendingWindows();

// Registers the common controls (progress bar, list view) once.
void InitialiseCommonControls();

}  // namespace ui::win32
