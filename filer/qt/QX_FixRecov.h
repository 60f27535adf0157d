// The recovery dialog (`TForm_FixRecov`): offers to move a temporary repair
// file (".SAV" or ".IX~") back in place of the regular one, showing both
// sizes.
//
// "&Yes" (the default button, so also Enter) gives the modal result 1, "&No"
// the modal result 2, the close box neither. There is no cancel key: Esc does
// nothing. The dialog is centred on the screen when shown, and the focus
// starts on "&Yes". When the offer says so (the saved file is older, holds
// fewer records or cannot be put back), "&No" is the default button and has
// the focus instead.
#pragma once

#include <QDialog>

#include "ui/Ui.h"

class QLabel;
class QPushButton;
class QWidget;

namespace filer {

class TForm_FixRecov : public QDialog {
 public:
  // The three bold labels show `offer`'s texts (code page 874).
  explicit TForm_FixRecov(const ui::RecoveryOffer& offer);

  static constexpr int kYesResult = 1;
  static constexpr int kNoResult = 2;

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void FormShow();
  void AddDetails(const std::string& details);
  void FitExplanation();

  QLabel* Label1;
  QLabel* Label2;
  QLabel* Label4;
  QLabel* Label5;
  QLabel* Label_FName;
  QLabel* Label_Sav;
  QLabel* Label_Dat;
  QLabel* Label3;
  QLabel* Label_Details;  // what each file holds, below the question (none when not known)
  QWidget* Panel1;
  QPushButton* cxButton1;
  QPushButton* cxButton2;
  bool no_by_default_ = false;
};

// Shows the recovery dialog modally with `offer`'s texts; true only for the
// modal result 1 ("&Yes" or Enter). False at once, without showing it, once
// the end of the application has been requested. The Qt Ui calls it for
// AskRecovery: ui::QtUi ui(filer::ShowRecoveryDialog).
bool ShowRecoveryDialog(const ui::RecoveryOffer& offer);

}  // namespace filer
