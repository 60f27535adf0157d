// The search box of the company selection on Windows
// (`TForm_OpenCompany_Search`): one text field of at most 50 characters
// filling the dialog, caption "ค้นหาชื่อกิจการ". Enter returns the text with
// ASCII letters made upper case; Esc and the close box return an empty text.
#pragma once

#include <string>

#include "ui/win32/Form.h"

namespace company::win32 {

inline constexpr wchar_t kSearchBoxClass[] = L"TForm_OpenCompany_Search";

class TForm_OpenCompany_Search : public ui::win32::Form {
 public:
  TForm_OpenCompany_Search();

  // Set by the caller: the character (code page 874) the text starts with, 0 for none.
  char FirstChar = 0;
  // The result: upper-cased text after Enter, else empty.
  std::string SearchText;

  static constexpr int kEditId = 10;

 protected:
  void FormShow() override;
  bool KeyPreview(const MSG& message) override;
  void OnEscape() override;
  void OnCloseBox() override;

 private:
  HWND Edit1;
};

}  // namespace company::win32
