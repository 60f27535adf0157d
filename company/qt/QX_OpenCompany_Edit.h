// The edit dialog of the company selection (form Form_OpenCompany_Edit): a
// company's name (at most 50 characters, no ";") and data directory.
//
// Opened with the base folder itself as directory (a new company), the
// dialog proposes the directory from the name: base folder + separator +
// FolderNameFromCompany(name), updated while the name is typed, until the
// user changes the directory by hand. The save button is disabled until the
// name is changed; F10 saves at once in any case.
#pragma once

#include <string>

#include "company/CompanyDialogRules.h"
#include "company/qt/FormSupport.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QShowEvent;

namespace company {

class FolderField;

class TForm_OpenCompany_Edit : public ModalDialog {
  Q_OBJECT

 public:
  explicit TForm_OpenCompany_Edit(QWidget* parent = nullptr);

  // Before showing: the company's name and the proposed directory.
  void Prefill(const std::string& name, const std::string& directory);
  // After OK: the accepted values (a relative directory made full against
  // the base folder).
  std::string CompanyName() const;
  std::string Directory() const;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FormShow();
  void Edit1Enter();
  void Edit1Change();
  void cxButton1Click();
  void Btn_CancelClick();

  QLabel* Label2;
  QLineEdit* Edit1;
  QLabel* Label1;
  FolderField* Edit2;
  QPushButton* cxButton1;
  QPushButton* Btn_Cancel;

  // Valid while the dialog is shown.
  CompanyEditRules Rules;
};

}  // namespace company
