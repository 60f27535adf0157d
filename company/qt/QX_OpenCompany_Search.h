// The search box of the company selection (form Form_OpenCompany_Search):
// one text field of at most 50 characters filling the dialog. Enter returns
// the text with ASCII letters made upper case; Esc and the close box return
// an empty text.
#pragma once

#include <string>

#include "company/qt/FormSupport.h"

class QLineEdit;
class QShowEvent;

namespace company {

class TForm_OpenCompany_Search : public ModalDialog {
  Q_OBJECT

 public:
  explicit TForm_OpenCompany_Search(QWidget* parent = nullptr);

  // Set by the caller: the character (code page 874) the text starts with, 0 for none.
  char FirstChar = 0;
  // The result: upper-cased text after Enter, else empty.
  std::string SearchText;

 protected:
  void showEvent(QShowEvent* event) override;
  void setVisible(bool visible) override;

 private:
  void Enter1Click();
  void Esc1Click();

  QLineEdit* Edit1;
};

}  // namespace company
