/*
 * Builds a fixed-size modal form and turns the user's click into a yes or no. The constructor puts
 * everything at designed pixel places, writes the offer's texts over sample ones and then lets the
 * form grow downwards, first for the details, then for a taller font. The default button is chosen
 * there too, but the focus has to wait until the form is shown. ShowRecoveryDialog runs the form
 * and compares its result with the one for Yes.
 */
#include "filer/qt/QX_FixRecov.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

#include "filer/RecoveryDialogDesign.h"
#include "platform/text.h"
#include "ui/qt/DesignFont.h"
#include "ui/qt/FormParts.h"
#include "ui/qt/FormText.h"
#include "ui/qt/ModalRun.h"

namespace filer {

namespace {

using namespace recovery_dialog_design;

// The font is set before adjustSize, which measures with the font in force; plain text keeps Qt
// from reading markup into the words.
QLabel* MakeLabel(QWidget& form, const char* name, const char* utf8_text, int left, int top, bool bold) {
  auto* label = new QLabel(ui::ToQString(platform::Utf8ToCp874(utf8_text)), &form);
  label->setObjectName(QString::fromLatin1(name));
  label->setTextFormat(Qt::PlainText);
  if (bold) label->setFont(ui::BoldDesignFont());
  label->move(left, top);
  label->adjustSize();
  return label;
}

}  // namespace

TForm_FixRecov::TForm_FixRecov(const ui::RecoveryOffer& offer)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("Form_FixRecov"));
  setWindowTitle(QStringLiteral("Attention!"));
  setFont(ui::DesignFont());
  setFixedSize(kClientWidth, kClientHeight);

  Label1 = MakeLabel(*this, "Label1", kExplanation, 32, 20, false);
  // Wrapping needs a fixed box, so the size MakeLabel took from the unwrapped text is replaced;
  // FitExplanation compares this box with what the font needs.
  Label1->setWordWrap(true);
  Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Label1->setGeometry(32, 20, kExplanationWidth, kExplanationHeight);
  Label2 = MakeLabel(*this, "Label2", "แฟ้มข้อมูลที่ตรวจพบ:", 32, 184, false);
  Label4 = MakeLabel(*this, "Label4", "ขนาดของ .SAV หรือ .IX~:", 32, 208, false);
  Label5 = MakeLabel(*this, "Label5", "ขนาดของ .DAT หรือ .IX:", 32, 232, false);
  Label_FName = MakeLabel(*this, "Label_FName", "GLFILE01.SAV", 240, 184, true);
  Label_Sav = MakeLabel(*this, "Label_Sav", "100,000 byte(s)", 240, 208, true);
  Label_Dat = MakeLabel(*this, "Label_Dat", "50,000 byte(s)", 240, 232, true);
  Label3 = MakeLabel(*this, "Label3", "ท่านต้องการเปลี่ยนแฟ้มชั่วคราวกลับมาเป็นแฟ้มข้อมูลปกติ?", 32, 268, false);

  Panel1 = new QWidget(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setGeometry(173, 310, 150, 29);

  cxButton1 = new QPushButton(QStringLiteral("&Yes"), Panel1);
  cxButton1->setObjectName(QStringLiteral("cxButton1"));
  cxButton1->setGeometry(7, 2, 66, 25);
  cxButton1->setDefault(!offer.no_by_default);
  connect(cxButton1, &QPushButton::clicked, this, [this] { done(kYesResult); });

  cxButton2 = new QPushButton(QStringLiteral("&No"), Panel1);
  cxButton2->setObjectName(QStringLiteral("cxButton2"));
  cxButton2->setGeometry(78, 2, 66, 25);
  connect(cxButton2, &QPushButton::clicked, this, [this] { done(kNoResult); });
  cxButton2->setDefault(offer.no_by_default);
  no_by_default_ = offer.no_by_default;

  // Each label still has the width of its sample text; without measuring again a longer text would
  // be cut off.
  Label_FName->setText(ui::ToLabelText(offer.file_name));
  Label_FName->adjustSize();
  Label_Sav->setText(ui::ToLabelText(offer.saved_size));
  Label_Sav->adjustSize();
  Label_Dat->setText(ui::ToLabelText(offer.regular_size));
  Label_Dat->adjustSize();
  // AddDetails goes first, also for an empty text: it sets Label_Details, which FitExplanation
  // reads, and it sizes the form from the designed height, which would undo any growth added
  // before.
  AddDetails(offer.details);
  FitExplanation();
}

// What each side holds goes below the question, and the buttons and the
// form's bottom move down by as much as it needs.
void TForm_FixRecov::AddDetails(const std::string& details) {
  Label_Details = nullptr;
  if (details.empty()) return;
  Label_Details = new QLabel(ui::ToQString(details), this);
  Label_Details->setObjectName(QStringLiteral("Label_Details"));
  Label_Details->setTextFormat(Qt::PlainText);
  Label_Details->setWordWrap(true);
  const int height = Label_Details->heightForWidth(kExplanationWidth);
  Label_Details->setGeometry(32, Label3->y() + Label3->height() + 6, kExplanationWidth, height);
  // Details 40 pixels high give 46: the panel goes from 310 to 356 and the form grows by the same
  // 46, the gap of 6 included.
  const int extra = height + 6;
  Panel1->move(Panel1->x(), Panel1->y() + extra);
  setFixedSize(kClientWidth, kClientHeight + extra);
}

// The explanation was laid out for the designed face; a face with taller
// lines needs more room, and everything below it moves down by as much, so
// that no line is cut off.
void TForm_FixRecov::FitExplanation() {
  const int needed = Label1->heightForWidth(kExplanationWidth);
  const int extra = std::max(0, needed - kExplanationHeight);
  if (extra == 0) return;
  Label1->resize(kExplanationWidth, kExplanationHeight + extra);
  // A need of 12 more pixels moves Label2 from 184 to 196 and the others alike. The buttons are
  // children of Panel1 and move with it.
  for (QWidget* below : {static_cast<QWidget*>(Label2), static_cast<QWidget*>(Label4), static_cast<QWidget*>(Label5),
                         static_cast<QWidget*>(Label_FName), static_cast<QWidget*>(Label_Sav),
                         static_cast<QWidget*>(Label_Dat), static_cast<QWidget*>(Label3),
                         static_cast<QWidget*>(Label_Details), Panel1}) {
    if (below != nullptr) below->move(below->x(), below->y() + extra);
  }
  // height() already includes the room for the details; kClientHeight would lose it.
  setFixedSize(kClientWidth, height() + extra);
}

void TForm_FixRecov::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A spontaneous show comes from the window system, for instance after minimising; position and
  // focus then stay as the user left them.
  if (!event->spontaneous()) FormShow();
}

void TForm_FixRecov::FormShow() {
  ui::CentreOnScreen(*this);
  (no_by_default_ ? cxButton2 : cxButton1)->setFocus(Qt::OtherFocusReason);
}

void TForm_FixRecov::keyPressEvent(QKeyEvent* event) {
  // No cancel key: Esc must not answer for the user.
  if (event->key() == Qt::Key_Escape) {
    event->accept();
    return;
  }
  if (ui::ClickButtonOfAccelerator(*event, {cxButton1, cxButton2})) {
    event->accept();
    return;
  }
  // Enter gets here, and QDialog clicks the default button for it.
  QDialog::keyPressEvent(event);
}

bool ShowRecoveryDialog(const ui::RecoveryOffer& offer) {
  TForm_FixRecov dialog(offer);
  return ui::RunModal(dialog) == TForm_FixRecov::kYesResult;
}

}  // namespace filer
