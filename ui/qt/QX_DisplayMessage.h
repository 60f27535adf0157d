// The message box (`TForm_DisplayMessage`): a text, an icon and a caption by
// kind, and "OK".
//
// Kinds: 1 "Information", 2 "Error", 3 "Warning" with the icon of that
// meaning; any other kind keeps the design caption "Information" and shows
// no icon. The box is as wide as its text plus 88 pixels (never narrower than
// the minimum outer width of 198) and one text line taller per extra line of
// the text; the "OK" panel stays centred.
//
// Keys: Enter or "OK" closes it, Esc closes it, Ctrl+C (exactly Ctrl, no
// Shift or Alt) copies the message text to the clipboard and leaves the box
// open. It has no close box and stays on top of other windows.
#pragma once

#include <QDialog>
#include <cstdint>
#include <string>

class QLabel;
class QPushButton;
class QWidget;

namespace ui {

class TForm_DisplayMessage : public QDialog {
 public:
  // `text` in code page 874.
  TForm_DisplayMessage(std::int32_t kind, std::string text);

  // The message as the box shows it and Ctrl+C copies it.
  const std::string& text() const { return text_; }
  // A second button right of "OK" (code page 874 caption); it closes the
  // box with the result 2 ("OK" and Esc: 1 and 0).
  void AddAction(const std::string& caption);

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void FormShow();
  bool FormKeyDown(const QKeyEvent& key);
  bool FormKeyPress(const QKeyEvent& key);
  void cxButton1Click();

  std::int32_t kind_;
  std::string text_;
  QLabel* Image1;
  QLabel* Image2;
  QLabel* Image3;
  QLabel* Label1;
  QWidget* Panel1;
  QPushButton* cxButton1;
  QPushButton* cxButton2 = nullptr;
};

// Shows the message box modally and returns when it is closed (at once,
// without showing it, once the end of the application has been requested).
void RunMessageBox(std::int32_t kind, const std::string& text);
// The information box with the button `action` beside "OK": true when that
// button closed it.
bool RunMessageBoxOffering(const std::string& text, const std::string& action);

}  // namespace ui
