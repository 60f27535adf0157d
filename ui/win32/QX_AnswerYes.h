// The question box (`TForm_AskForYesNo`) as a Win32 form: the same design,
// texts and keys as the other toolkit's (ui/qt/QX_AnswerYes.h).
//
// Kinds: 1 the question icon, "&Yes" the default button with the focus;
// 2 the warning icon, "&No" the default button with the focus. Caption
// "Confirm", client area 234 x 92 designed pixels, as wide as the text plus
// 88 (never narrower than the minimum outer width of 200), one text line
// taller per extra line; the buttons stay centred. The text is shown as
// given: the question mark rule is the caller's (ui::AskQuestion).
//
// "&Yes" (click, Enter while it is the default or focused, Alt+Y, or Y while
// a button has the focus) gives the modal result 1; "&No", Esc, Alt+N and
// the close box close it without.
#pragma once

#include <cstdint>
#include <string>

#include "ui/win32/Form.h"

namespace ui::win32 {

inline constexpr wchar_t kQuestionBoxClass[] = L"TForm_AskForYesNo";

class TForm_AskForYesNo : public Form {
 public:
  TForm_AskForYesNo(std::int32_t kind, std::string text);

  static constexpr int kYesId = 1;
  static constexpr int kNoId = 2;
  static constexpr int kYesResult = 1;

 protected:
  void FormShow() override;
  void OnCommand(int id, int notification, HWND control) override;

 private:
  std::int32_t kind_;
  std::string text_;
  HWND Image1, Image2, Label1, cxButton1, cxButton2;
};

// Shows the question box modally; true only when the user chose "&Yes".
// False at once, without showing it, once the end of the application has
// been requested.
bool RunQuestionBox(std::int32_t kind, const std::string& text);

}  // namespace ui::win32
