// The wait window (`TForm_Wait`) as a Win32 form: a small borderless window
// on top of the others that says "รอสักครู่..." in bold on a lowered panel
// while a long operation runs on the window thread. Not modal, no buttons,
// never activated, takes no input.
//
// Calls come in pairs: ShowWaitWindow, the long operation, CloseWaitWindow.
// A long operation that counts its steps shows them with SetWaitProgress: a
// thin bar under the text and "N/M" (rows done of all) after the text.
//
// A run the user may stop offers a "Cancel" button (OfferWaitCancel): the
// window grows to hold it under the panel, and SetWaitProgress then also
// takes the input typed meanwhile: a click on "Cancel", or Esc typed anywhere
// in the program, asks to stop; Alt+F4 or a click on a window's close box
// is sent to that window as its close (WM_CLOSE); every other key or click is
// discarded, so that none of it answers a box shown later.
//
// Painting while the caller's loop runs: the window is painted before
// ShowWaitWindow returns; SetWaitProgress repaints it at once and lets only
// paint messages through (PaintPendingWindows), never the user's input: the
// caller's work stays modal.
#pragma once

#include <functional>

#include "ui/win32/Form.h"

namespace ui::win32 {

inline constexpr wchar_t kWaitWindowClass[] = L"TForm_Wait";

class TForm_Wait : public Form {
 public:
  TForm_Wait();
  // The waiting text (code page 874).
  void SetWaitingText(const std::string& text);
  // Shows the bar (hidden until the first call) at `done` of `total`, and
  // "done/total" after the waiting text.
  void SetProgress(int done, int total);
  // A note shown instead of the waiting text (a lock waited out); empty:
  // the waiting text again.
  void SetNote(const std::string& note);
  HWND Panel() const { return Panel1; }
  HWND ProgressBar() const { return ProgressBar1; }
  // Adds the "Cancel" button and makes room for it; `cancel` is called when
  // it is pressed.
  void OfferCancel(std::function<void()> cancel);
  HWND CancelButton() const { return cxButton1; }
  // Presses "Cancel" (its click, or Esc): once.
  void PressCancel();
  // Places the panel, the bar and the button in the present client area.
  void Layout();

  static constexpr int kCancelId = 1;

 protected:
  void OnCommand(int id, int notification, HWND control) override;

 private:
  // The panel's text: the note or the waiting text, then the count.
  void ShowPanelText();

  std::string waiting_text_;
  std::string note_;
  std::string count_;  // "N/M", once a count was shown
  HWND Panel1;
  HWND ProgressBar1;
  HWND cxButton1 = nullptr;
  std::function<void()> cancel_;
};

// Creates the wait window 185 x 40 (designed pixels), shows it without
// activating it in the middle of the screen, and paints it before returning.
// A window still shown from an earlier call is closed first.
void ShowWaitWindow();
// Shows `note` (code page 874) instead of the waiting text, or the waiting
// text again when it is empty, and paints it now; nothing when there is no
// wait window.
void SetWaitNote(const std::string& note);
// Gives the current wait window its "Cancel" button (see above); nothing
// when there is no wait window.
void OfferWaitCancel(std::function<void()> cancel);
// Moves the current wait window's bar to `done` of `total` and paints it
// now (and takes the input typed meanwhile, when "Cancel" is offered).
// Nothing happens when there is no wait window.
void SetWaitProgress(int done, int total);
// Closes and frees the current wait window; nothing when there is none.
void CloseWaitWindow();
// The current wait window, or nullptr.
TForm_Wait* CurrentWaitWindow();

// Hides the current wait window, if one is shown, for the life of this
// object and shows it again afterwards: a box asked during the long
// operation is not covered by the window that stays on top.
class WaitWindowHidden {
 public:
  WaitWindowHidden();
  ~WaitWindowHidden();
  WaitWindowHidden(const WaitWindowHidden&) = delete;
  WaitWindowHidden& operator=(const WaitWindowHidden&) = delete;

 private:
  bool hidden_ = false;
};

}  // namespace ui::win32
