/*
 * Asks for a search text in a dialog that holds a single field. The caller sets FirstChar before
 * showing, and showEvent puts that character into the field with the caret behind it. Enter and
 * Esc store their result in SearchText before the dialog ends, so the caller can read it whatever
 * the dialog returned.
 */
#include "company/qt/QX_OpenCompany_Search.h"

#include <QApplication>
#include <QLineEdit>
#include <QShowEvent>
#include <QVBoxLayout>

#include "company/CompanyDialogRules.h"
#include "ui/qt/DesignFont.h"
#include "ui/qt/DialogPreparation.h"
#include "ui/qt/FormText.h"

namespace company {

namespace {

constexpr int kClientWidth = 300;

}  // namespace

TForm_OpenCompany_Search::TForm_OpenCompany_Search(QWidget* parent)
    : ModalDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                              Qt::WindowCloseButtonHint),
      Edit1(new QLineEdit(this)) {
  setObjectName(QStringLiteral("Form_OpenCompany_Search"));
  setWindowTitle(QString::fromUtf8("ค้นหาชื่อกิจการ"));
  setFont(ui::DesignFont());
  Edit1->setObjectName(QStringLiteral("Edit1"));
  Edit1->setMaxLength(kCompanyNameLength);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(Edit1);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  Edit1->setFixedWidth(kClientWidth);
  // Qt has separate key codes for the main Enter key and the keypad's, so both are bound.
  AddHiddenItem(*this, "Enter1", QStringLiteral("Enter"), {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)},
                [this] { Enter1Click(); });
  AddHiddenItem(*this, "Esc1", QStringLiteral("Esc"), {QKeySequence(Qt::Key_Escape)}, [this] { Esc1Click(); });
  adjustSize();
}

void TForm_OpenCompany_Search::showEvent(QShowEvent* event) {
  // A restore by the window system must not put the first character back over what was typed
  // since.
  if (event->spontaneous()) return ModalDialog::showEvent(event);
  ui::PrepareDialog(*this);
  // With FirstChar 0 the field stays empty.
  if (FirstChar != 0) Edit1->setText(ui::ToQString(SearchFieldStart(FirstChar)));
  Edit1->setFocus();
  Edit1->end(false);
  QApplication::processEvents();
  ModalDialog::showEvent(event);
}

void TForm_OpenCompany_Search::setVisible(bool visible) {
  ModalDialog::setVisible(visible);
  // Showing a dialog gives its focused field a focus event as if tabbed
  // into, which selects the whole text: the next typed character would
  // replace the first one. The caret stays after the text instead.
  if (visible) {
    Edit1->deselect();
    Edit1->end(false);
  }
}

void TForm_OpenCompany_Search::Enter1Click() {
  // The text is taken before accept() ends the dialog.
  SearchText = SearchTextFromField(FieldText(Edit1->text()));
  accept();
}

void TForm_OpenCompany_Search::Esc1Click() {
  // Clearing drops a text left from an earlier Enter on the same object.
  SearchText.clear();
  reject();
}

}  // namespace company
