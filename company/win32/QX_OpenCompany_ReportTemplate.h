// The report-template dialog of the company selection on Windows
// (`TForm_OpenCompany_ReportTemplate`, caption "Report Template"): the
// suite's default report templates, or a folder of the company's own, which
// must pass ValidateTemplateFolder (company::TemplateDialogRules).
//
// Keys: F10 is OK, Esc and the close box cancel.
#pragma once

#include <string>

#include "company/CompanyDialogRules.h"
#include "ui/win32/Form.h"

namespace company::win32 {

inline constexpr wchar_t kTemplateDialogClass[] = L"TForm_OpenCompany_ReportTemplate";

class TForm_OpenCompany_ReportTemplate : public ui::win32::Form {
 public:
  TForm_OpenCompany_ReportTemplate();

  // Before showing: the own-folder choice with `folder`, or the default
  // choice with `folder` shown and not editable.
  void Prefill(bool own_folder, const std::string& folder);
  // After OK: the default templates were chosen, else the own folder (a
  // relative one made full against the base folder).
  bool DefaultChosen() const;
  std::string Folder() const;

  static constexpr int kOkResult = 1;
  enum : int { kGroupId = 10, kDefaultId, kOwnId, kFolderId, kBrowseId, kOkId, kCancelId };

 protected:
  void FormShow() override;
  void OnCommand(int id, int notification, HWND control) override;
  bool KeyPreview(const MSG& message) override;

 private:
  void RadioButtonClick();
  void cxButton1Click();

  HWND cxGroupBox1, cxRadioButton1, cxRadioButton2, Edit1, Browse, cxButton1, Btn_Cancel;
  TemplateDialogRules Rules;
};

}  // namespace company::win32
