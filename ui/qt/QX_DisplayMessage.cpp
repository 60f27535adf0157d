/*
 * Shows a message modally with an icon and caption chosen by kind, and optionally offers one extra
 * action beside "OK". The constructor builds the controls hidden or at design size, AddAction may
 * add the second button before the box runs, and FormShow fits everything to the text when the box
 * appears. Closing yields 1 for "OK", 2 for the action and 0 for Esc; RunMessageBox ignores that
 * number, while RunMessageBoxOffering tests it for 2.
 */
#include "ui/qt/QX_DisplayMessage.h"

#include "ui/BoxDesigns.h"
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

#include "ui/Ui.h"
#include "ui/qt/Clipboard.h"
#include "ui/qt/DesignFont.h"
#include "ui/qt/DialogPreparation.h"
#include "ui/qt/FormParts.h"
#include "ui/qt/FormText.h"
#include "ui/qt/ModalRun.h"

namespace ui {

namespace {

using namespace message_box_design;

}  // namespace

// CustomizeWindowHint drops the default title bar buttons, and no close button is asked for, so
// the box is left through its buttons or keys.
TForm_DisplayMessage::TForm_DisplayMessage(std::int32_t kind, std::string text)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint),
      kind_(kind),
      text_(std::move(text)) {
  setObjectName(QStringLiteral("Form_DisplayMessage"));
  setWindowTitle(QStringLiteral("Information"));
  setFont(DesignFont());
  setFixedSize(kClientWidth, kClientHeight);

  Image1 = MakeIcon(*this, QStyle::SP_MessageBoxInformation, 12, 12);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image2 = MakeIcon(*this, QStyle::SP_MessageBoxCritical, 12, 12);
  Image2->setObjectName(QStringLiteral("Image2"));
  Image2->hide();
  Image3 = MakeIcon(*this, QStyle::SP_MessageBoxWarning, 12, 12);
  Image3->setObjectName(QStringLiteral("Image3"));
  Image3->hide();

  Label1 = new QLabel(QStringLiteral("Label1"), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setTextFormat(Qt::PlainText);
  Label1->setWordWrap(false);
  Label1->move(kLabelLeft, kLabelTop);

  Panel1 = new QWidget(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setGeometry(kPanelLeft, kPanelTop, 160, 29);

  cxButton1 = new QPushButton(QStringLiteral("OK"), Panel1);
  cxButton1->setObjectName(QStringLiteral("cxButton1"));
  cxButton1->setGeometry(47, 2, 66, 25);
  cxButton1->setDefault(true);
  connect(cxButton1, &QPushButton::clicked, this, [this] { cxButton1Click(); });
}

void TForm_DisplayMessage::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Only the program's own show runs the layout; a show event from the window system leaves the
  // size and position as they are.
  if (!event->spontaneous()) FormShow();
}

void TForm_DisplayMessage::FormShow() {
  // The custom font first, so that the width is measured in the face shown.
  ApplyCustomFont(*this);
  // Every line within the screen: a long one (a folder, a path) is broken.
  Label1->setText(ToLabelText(WrappedForScreen(*Label1, text_, kLabelLeft + kLabelRightMargin)));
  // The label must take the size of its new text here, since the width and height below are
  // computed from it.
  Label1->adjustSize();
  // A null caption means the kind has none of its own, and the title set in the constructor stays.
  if (const char* caption = MessageCaption(kind_)) setWindowTitle(QString::fromLatin1(caption));
  Image1->setVisible(kind_ == kInformation);
  Image2->setVisible(kind_ == kError);
  Image3->setVisible(kind_ == kWarning);

  const int width = std::max(Label1->width() + kLabelLeft + kLabelRightMargin, kMinOuterWidth - FrameWidth(*this));
  // Designed for one line; each further line of the text makes it taller.
  const int height = kClientHeight + ExtraLineHeight(*Label1);
  setFixedSize(width, height);
  // The panel moves down by exactly the height the form gained, so its distance from the bottom
  // edge stays as designed.
  Panel1->move(KeepCentred(kPanelLeft, kClientWidth, width), kPanelTop + height - kClientHeight);
  PrepareDialog(*this);
  cxButton1->setFocus(Qt::OtherFocusReason);
}

void TForm_DisplayMessage::keyPressEvent(QKeyEvent* event) {
  if (FormKeyDown(*event) || FormKeyPress(*event)) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

bool TForm_DisplayMessage::FormKeyDown(const QKeyEvent& key) {
  // The keypad flag is masked out before the exact comparison, so Ctrl+Shift+C and Ctrl+Alt+C are
  // not taken as a copy.
  const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
  if (key.key() != Qt::Key_C || modifiers != Qt::ControlModifier) return false;
  // Copies the original text_, not the label's text, so line breaks added to fit the screen do not
  // reach the clipboard.
  CopyTextToClipboard(ToQString(text_));
  return true;
}

bool TForm_DisplayMessage::FormKeyPress(const QKeyEvent& key) {
  // Enter is not handled here: it falls through to QDialog, which presses the default button.
  if (key.key() != Qt::Key_Escape) return false;
  reject();
  return true;
}

void TForm_DisplayMessage::cxButton1Click() { done(1); }

// Call it before the box is run, so that the button is there when the dialog appears.
void TForm_DisplayMessage::AddAction(const std::string& caption) {
  cxButton2 = new QPushButton(ToQString(caption), Panel1);
  cxButton2->setObjectName(QStringLiteral("cxButton2"));
  const int width = std::max(66, cxButton2->sizeHint().width());
  // "OK" ends at 47 + 66 = 113 and the new button starts 8 further, at 121. A caption needing 90
  // pixels ends at 211 in a panel 160 + 90 + 8 = 258 wide; short captions get the 66 pixels of
  // "OK".
  Panel1->resize(160 + width + 8, 29);
  cxButton2->setGeometry(121, 2, width, 25);
  connect(cxButton2, &QPushButton::clicked, this, [this] { done(2); });
}

void RunMessageBox(std::int32_t kind, const std::string& text) {
  TForm_DisplayMessage box(kind, text);
  RunModal(box);
}

bool RunMessageBoxOffering(const std::string& text, const std::string& action) {
  TForm_DisplayMessage box(kInformation, text);
  box.AddAction(action);
  // Esc, "OK" and a box refused because the application is ending all give something other than 2,
  // hence false.
  return RunModal(box) == 2;
}

}  // namespace ui
