// The wait window (`TForm_Wait`): a small borderless window on top of the
// others that says "รอสักครู่..." while a long operation runs on the window
// thread. Not modal, no buttons, takes no input.
//
// Calls come in pairs: ShowWaitWindow, the long operation, CloseWaitWindow.
#pragma once

#include <QWidget>

class QLabel;

namespace ui {

class TForm_Wait : public QWidget {
 public:
  TForm_Wait();

  // The waiting text, shown in bold in the middle of the lowered panel
  // (code page 874).
  void SetWaitingText(const std::string& text);

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void FormShow();

  QLabel* Panel1;
};

// Creates the wait window 185 x 40, shows it in the middle of the screen
// (prepared like a dialog) and lets it paint before returning, so that it is
// on the screen while the caller's work runs. A window still shown from an
// earlier call is closed first.
void ShowWaitWindow();

// Closes the current wait window, which frees itself once the close has been
// processed. Nothing happens when there is none.
void CloseWaitWindow();

// The current wait window, or nullptr (also after it was freed).
TForm_Wait* CurrentWaitWindow();

}  // namespace ui
