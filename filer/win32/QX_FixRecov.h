// The recovery dialog (`TForm_FixRecov`) as a Win32 form: offers to move a
// temporary repair file (".SAV" or ".IX~") back in place of the regular one,
// showing both sizes; the same design and texts as the other toolkit's
// (filer/qt/QX_FixRecov.h).
//
// "&Yes" (the default button with the focus, so also Enter) gives the modal
// result 1, "&No" the modal result 2, the close box neither. There is no
// cancel key: Esc does nothing. The dialog is centred on the screen. When the
// offer says so (the saved file is older, holds fewer records or cannot be
// put back), "&No" is the default button with the focus instead.
#pragma once

#include "ui/Ui.h"
#include "ui/win32/Form.h"

namespace filer::win32 {

inline constexpr wchar_t kRecoveryDialogClass[] = L"TForm_FixRecov";

class TForm_FixRecov : public ui::win32::Form {
 public:
  // The three bold labels show `offer`'s texts (code page 874).
  explicit TForm_FixRecov(const ui::RecoveryOffer& offer);

  static constexpr int kYesResult = 1;
  static constexpr int kNoResult = 2;

 protected:
  void FormShow() override;
  void OnCommand(int id, int notification, HWND control) override;
  void OnEscape() override {}

 private:
  void FitExplanation();

  HWND Label1, Label2, Label4, Label5, Label_FName, Label_Sav, Label_Dat, Label3, cxButton1, cxButton2;
  HWND Label_Details = nullptr;  // what each file holds, below the question (none when not known)
  bool no_by_default_ = false;
};

// Shows the recovery dialog modally with `offer`'s texts; true only for the
// modal result 1. False at once, without showing it, once the end of the
// application has been requested. The Win32 Ui calls it for AskRecovery:
// ui::win32::Win32Ui ui(filer::win32::ShowRecoveryDialog).
bool ShowRecoveryDialog(const ui::RecoveryOffer& offer);

}  // namespace filer::win32
