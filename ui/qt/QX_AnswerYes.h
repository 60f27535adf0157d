// The question box (`TForm_AskForYesNo`): a question, "&Yes" and "&No".
//
// Kinds: 1 the question icon, "&Yes" the default button with the focus;
// 2 the warning icon, "&No" the default button with the focus. The caption is
// "Confirm". The box is as wide as its text plus 88 pixels (never narrower
// than the minimum outer width of 200) and one text line taller per extra
// line of the text; the button panel stays centred.
//
// The text is shown as given: the question mark rule is applied by the
// caller (ui::AskQuestion).
//
// "&Yes" (click, Enter while it is the default or focused, Alt+Y or Y) gives
// the modal result 1; "&No", Esc, N, Alt+N and the close box close it without.
#pragma once

#include <QDialog>
#include <cstdint>
#include <string>

class QLabel;
class QPushButton;
class QWidget;

namespace ui {

class TForm_AskForYesNo : public QDialog {
 public:
  // `text` in code page 874.
  TForm_AskForYesNo(std::int32_t kind, std::string text);

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void FormShow();
  bool FormKeyPress(const QKeyEvent& key);
  void cxButton1Click();
  void cxButton2Click();

  std::int32_t kind_;
  std::string text_;
  QLabel* Image1;
  QLabel* Image2;
  QLabel* Label1;
  QWidget* Panel1;
  QPushButton* cxButton1;
  QPushButton* cxButton2;
};

// Shows the question box modally; true only when the user chose "&Yes".
// False at once, without showing it, once the end of the application has
// been requested.
bool RunQuestionBox(std::int32_t kind, const std::string& text);

}  // namespace ui
