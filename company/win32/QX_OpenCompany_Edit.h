// The edit dialog of the company selection on Windows
// (`TForm_OpenCompany_Edit`, caption "Edit Company"): a company's name (at
// most 50 characters, no ";") and data directory, with a button beside the
// directory that opens the system's folder dialog. What it decides is
// company::CompanyEditRules (company/CompanyDialogRules.h).
//
// Keys: F10 saves (also while the save button is disabled), Esc and the
// close box cancel; Tab goes name, directory, folder button, save, cancel.
#pragma once

#include <string>

#include "company/CompanyDialogRules.h"
#include "ui/win32/Form.h"

namespace company::win32 {

inline constexpr wchar_t kEditDialogClass[] = L"TForm_OpenCompany_Edit";

class TForm_OpenCompany_Edit : public ui::win32::Form {
 public:
  TForm_OpenCompany_Edit();

  // Before showing: the company's name and the proposed directory.
  void Prefill(const std::string& name, const std::string& directory);
  // After OK: the accepted values (a relative directory made full against
  // the base folder).
  std::string CompanyName() const;
  std::string Directory() const;

  static constexpr int kOkResult = 1;
  enum : int { kNameId = 10, kDirectoryId, kBrowseId, kSaveId, kCancelId };

 protected:
  void FormShow() override;
  void OnCommand(int id, int notification, HWND control) override;
  bool KeyPreview(const MSG& message) override;

 private:
  void Edit1Change();
  void cxButton1Click();
  void SetDirectory(const std::string& directory);

  HWND Label2, Edit1, Label1, Edit2, Browse, cxButton1, Btn_Cancel;
  CompanyEditRules Rules;
  // Set while the program itself writes a field: only the user's typing
  // counts as a change of the name.
  bool Writing_ = false;
};

}  // namespace company::win32
