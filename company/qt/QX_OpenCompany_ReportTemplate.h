// The report-template dialog of the company selection (form
// Form_OpenCompany_ReportTemplate): the suite's default report templates, or
// a folder of the company's own, which must pass ValidateTemplateFolder.
#pragma once

#include <string>

#include "company/CompanyDialogRules.h"
#include "company/qt/FormSupport.h"

class QGroupBox;
class QPushButton;
class QRadioButton;
class QShowEvent;

namespace company {

class FolderField;

class TForm_OpenCompany_ReportTemplate : public ModalDialog {
  Q_OBJECT

 public:
  explicit TForm_OpenCompany_ReportTemplate(QWidget* parent = nullptr);

  // Before showing: the own-folder choice with `folder`, or the default
  // choice with `folder` shown and not editable.
  void Prefill(bool own_folder, const std::string& folder);
  // After OK: the default templates were chosen, else the own folder (a
  // relative one made full against the base folder).
  bool DefaultChosen() const;
  std::string Folder() const;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void FormShow();
  void RadioButtonClick();
  void cxButton1Click();
  void Btn_CancelClick();

  QGroupBox* cxGroupBox1;
  QRadioButton* cxRadioButton1;
  QRadioButton* cxRadioButton2;
  FolderField* Edit1;
  QPushButton* cxButton1;
  QPushButton* Btn_Cancel;

  // The current directory when the dialog is shown.
  TemplateDialogRules Rules;
};

}  // namespace company
