// The wait window (`TForm_Wait`): a small borderless window on top of the
// others that says "รอสักครู่..." while a long operation runs on the window
// thread. Not modal, no buttons, takes no input.
//
// Calls come in pairs: ShowWaitWindow, the long operation, CloseWaitWindow.
// A long operation that counts its steps shows them with SetWaitProgress: a
// thin bar under the text and "N/M" after it, repainted at once from the
// caller's loop.
//
// A run the user may stop offers a "Cancel" button (OfferWaitCancel): the
// window grows to hold it under the panel, and while SetWaitProgress lets the
// window system's events through it also takes a click on that button, or Esc
// typed anywhere in the program, as the request to stop; every other key or
// click typed meanwhile is discarded, so that none of it answers a box shown
// later.
//
// Painting while the caller's loop runs: the window is painted before
// ShowWaitWindow returns, also under a window manager, which maps a window
// some time after it was shown (until then a paint reaches nothing);
// SetWaitProgress repaints it and lets the window system's own events through
// (exposure, a window moved away), never the user's input: the caller's work
// stays modal. While a lock conflict is waited out the text names the file
// waited for (SetWaitNote).
#pragma once

#include <functional>
#include <string>

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

namespace ui {

class TForm_Wait : public QWidget {
 public:
  TForm_Wait();

  // The waiting text, shown in bold in the middle of the lowered panel
  // (code page 874).
  void SetWaitingText(const std::string& text);
  // Shows the bar (hidden until the first call) at `done` of `total`.
  void SetProgress(int done, int total);
  // A note shown instead of the waiting text (a lock waited out); empty:
  // the waiting text again.
  void SetNote(const std::string& note);
  QProgressBar* ProgressBar() const { return ProgressBar1; }
  // Adds the "Cancel" button and makes room for it; `cancel` is called when
  // it is pressed.
  void OfferCancel(std::function<void()> cancel);
  QPushButton* CancelButton() const { return cxButton1; }
  // Presses "Cancel" (its click, or Esc).
  void PressCancel();

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void FormShow();

  QLabel* Panel1;
  QProgressBar* ProgressBar1;
  QPushButton* cxButton1 = nullptr;  // "Cancel", when offered
  std::function<void()> cancel_;
  // The panel's text: the note or the waiting text, then the count.
  void ShowPanelText();

  std::string waiting_text_;  // code page 874
  std::string note_;          // code page 874
  std::string count_;         // "N/M", once a count was shown
};

// Creates the wait window 185 x 40, shows it in the middle of the screen
// (prepared like a dialog) and lets it paint before returning, so that it is
// on the screen while the caller's work runs. A window still shown from an
// earlier call is closed first.
void ShowWaitWindow();

// Gives the current wait window its "Cancel" button (see above). Nothing
// happens when there is no wait window.
void OfferWaitCancel(std::function<void()> cancel);

// Shows `note` (code page 874) in the current wait window instead of its
// waiting text, or the waiting text again when `note` is empty, and paints it
// now. Nothing happens when there is no wait window.
void SetWaitNote(const std::string& note);

// Moves the current wait window's bar to `done` of `total` and paints it now,
// processing the window system's pending events but no user input (apart
// from "Cancel", when offered). Nothing happens when there is no wait window.
void SetWaitProgress(int done, int total);

// Closes the current wait window, which frees itself once the close has been
// processed. Nothing happens when there is none.
void CloseWaitWindow();

// The current wait window, or nullptr (also after it was freed).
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

}  // namespace ui
