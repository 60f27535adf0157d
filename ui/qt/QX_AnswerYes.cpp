/*
 * Asks a yes/no question in a modal box and turns the dialog result into a bool. The constructor
 * builds the controls at their design size with placeholder text; the real text, icon, default
 * button and final size are settled in FormShow, once per show and before the modal loop takes
 * input. Both buttons and the keys end in done or reject, whose result RunQuestionBox compares
 * with kYesResult.
 */
#include "ui/qt/QX_AnswerYes.h"

#include "ui/BoxDesigns.h"
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

#include "ui/Ui.h"
#include "ui/qt/DesignFont.h"
#include "ui/qt/DialogPreparation.h"
#include "ui/qt/FormParts.h"
#include "ui/qt/FormText.h"
#include "ui/qt/ModalRun.h"

namespace ui {

namespace {

using namespace question_box_design;

// Must differ from QDialog::Rejected (0), which reject() and a refused RunModal give, or a
// cancelled box would count as a yes.
constexpr int kYesResult = 1;

}  // namespace

TForm_AskForYesNo::TForm_AskForYesNo(std::int32_t kind, std::string text)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint),
      kind_(kind),
      text_(std::move(text)) {
  setObjectName(QStringLiteral("Form_AskForYesNo"));
  setWindowTitle(QStringLiteral("Confirm"));
  setFont(DesignFont());
  setFixedSize(kClientWidth, kClientHeight);

  Image1 = MakeIcon(*this, QStyle::SP_MessageBoxQuestion, 12, 12);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image2 = MakeIcon(*this, QStyle::SP_MessageBoxWarning, 12, 12);
  Image2->setObjectName(QStringLiteral("Image2"));
  Image2->hide();

  Label1 = new QLabel(QStringLiteral("Label1"), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  // Plain text keeps Qt from reading a message with tags in it as rich text.
  Label1->setTextFormat(Qt::PlainText);
  Label1->setWordWrap(false);
  Label1->move(kLabelLeft, kLabelTop);

  Panel1 = new QWidget(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setGeometry(kPanelLeft, kPanelTop, 150, 29);

  cxButton1 = new QPushButton(QStringLiteral("&Yes"), Panel1);
  cxButton1->setObjectName(QStringLiteral("cxButton1"));
  // Button positions are relative to Panel1, so FormShow moves both buttons by moving the panel
  // alone.
  cxButton1->setGeometry(7, 2, 66, 25);
  cxButton1->setDefault(true);
  connect(cxButton1, &QPushButton::clicked, this, [this] { cxButton1Click(); });

  cxButton2 = new QPushButton(QStringLiteral("&No"), Panel1);
  cxButton2->setObjectName(QStringLiteral("cxButton2"));
  cxButton2->setGeometry(78, 2, 66, 25);
  connect(cxButton2, &QPushButton::clicked, this, [this] { cxButton2Click(); });
}

void TForm_AskForYesNo::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Spontaneous show events come from the window system, for example on restoring a minimised
  // window; the layout is not redone for them.
  if (!event->spontaneous()) FormShow();
}

void TForm_AskForYesNo::FormShow() {
  // The custom font first, so that the width is measured in the face shown.
  ApplyCustomFont(*this);
  // Every line within the screen: a long one (a folder, a path) is broken.
  Label1->setText(ToLabelText(WrappedForScreen(*Label1, text_, kLabelLeft + kLabelRightMargin)));
  Label1->adjustSize();
  // A kind that is neither of the two shows no icon, and the focus below goes to "&No".
  Image1->setVisible(kind_ == kQuestion);
  Image2->setVisible(kind_ == kQuestionWarning);
  cxButton1->setDefault(kind_ == kQuestion);
  cxButton2->setDefault(kind_ == kQuestionWarning);

  // The minimum is an outer width, so the frame is taken off before comparing client widths: with
  // a frame of 8 and a minimum of 200, the client area is at least 192.
  const int width = std::max(Label1->width() + kLabelLeft + kLabelRightMargin, kMinOuterWidth - FrameWidth(*this));
  // Designed for one line; each further line of the text makes it taller.
  const int height = kClientHeight + ExtraLineHeight(*Label1);
  // The size has to be final before PrepareDialog, which centres the form by it.
  setFixedSize(width, height);
  Panel1->move(KeepCentred(kPanelLeft, kClientWidth, width), kPanelTop + height - kClientHeight);
  PrepareDialog(*this);
  (kind_ == kQuestion ? cxButton1 : cxButton2)->setFocus(Qt::OtherFocusReason);
}

void TForm_AskForYesNo::keyPressEvent(QKeyEvent* event) {
  if (FormKeyPress(*event)) {
    event->accept();
    return;
  }
  // Keys not handled above go on to QDialog, which lets Enter press the default button.
  QDialog::keyPressEvent(event);
}

bool TForm_AskForYesNo::FormKeyPress(const QKeyEvent& key) {
  if (key.key() == Qt::Key_Escape) {
    reject();
    return true;
  }
  return ClickButtonOfAccelerator(key, {cxButton1, cxButton2});
}

void TForm_AskForYesNo::cxButton1Click() { done(kYesResult); }
void TForm_AskForYesNo::cxButton2Click() { reject(); }

bool RunQuestionBox(std::int32_t kind, const std::string& text) {
  TForm_AskForYesNo box(kind, text);
  return RunModal(box) == kYesResult;
}

}  // namespace ui
