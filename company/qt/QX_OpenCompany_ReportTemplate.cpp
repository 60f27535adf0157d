/*
 * Lets the user choose between the default report templates and a folder of the company's own.
 * Prefill sets the starting choice, RadioButtonClick keeps the folder field enabled only for the
 * own-folder choice, and FormShow gives the rules the current directory before any folder is
 * checked. OK passes through Rules.Accept, which can refuse and so keep the dialog open.
 * Afterwards the caller reads DefaultChosen and Folder from the controls.
 */
#include "company/qt/QX_OpenCompany_ReportTemplate.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "company/CompanyDialogRules.h"
#include "company/qt/FolderField.h"
#include "config/PathText.h"
#include "platform/files.h"
#include "ui/qt/DesignFont.h"
#include "ui/qt/DialogPreparation.h"
#include "ui/qt/FormText.h"

namespace company {

namespace {

constexpr int kFieldWidth = 320;

}  // namespace

TForm_OpenCompany_ReportTemplate::TForm_OpenCompany_ReportTemplate(QWidget* parent)
    : ModalDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                              Qt::WindowCloseButtonHint),
      cxGroupBox1(new QGroupBox(QString::fromUtf8("กำหนดเท็มเพลตรายงาน"), this)),
      cxRadioButton1(new QRadioButton(QString::fromUtf8("ค่าปกติที่โปรแกรมกำหนดไว้"), cxGroupBox1)),
      cxRadioButton2(new QRadioButton(QString::fromUtf8("กำหนดเอง:"), cxGroupBox1)),
      Edit1(new FolderField(cxGroupBox1)),
      cxButton1(new QPushButton(QString::fromUtf8("ตกลง"), this)),
      Btn_Cancel(new QPushButton(QString::fromUtf8("ยกเลิก"), this)) {
  setObjectName(QStringLiteral("Form_OpenCompany_ReportTemplate"));
  setWindowTitle(QStringLiteral("Report Template"));
  setFont(ui::DesignFont());
  cxGroupBox1->setObjectName(QStringLiteral("cxGroupBox1"));
  cxRadioButton1->setObjectName(QStringLiteral("cxRadioButton1"));
  cxRadioButton2->setObjectName(QStringLiteral("cxRadioButton2"));
  Edit1->setObjectName(QStringLiteral("Edit1"));
  Edit1->setMinimumWidth(kFieldWidth);
  cxButton1->setObjectName(QStringLiteral("cxButton1"));
  Btn_Cancel->setObjectName(QStringLiteral("Btn_Cancel"));
  // Both radio buttons have the group box as parent, so Qt keeps them exclusive. The folder field
  // is disabled here to match the default choice, even if Prefill is not called.
  cxRadioButton1->setChecked(true);
  Edit1->setEnabled(false);

  auto* choices = new QGridLayout(cxGroupBox1);
  choices->addWidget(cxRadioButton1, 0, 0, 1, 2);
  choices->addWidget(cxRadioButton2, 1, 0);
  choices->addWidget(Edit1, 1, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(cxButton1);
  buttons->addWidget(Btn_Cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(cxGroupBox1);
  layout->addLayout(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);

  // clicked is not emitted by setChecked, which is why Prefill calls RadioButtonClick itself.
  connect(cxRadioButton1, &QRadioButton::clicked, this, [this] { RadioButtonClick(); });
  connect(cxRadioButton2, &QRadioButton::clicked, this, [this] { RadioButtonClick(); });
  connect(cxButton1, &QPushButton::clicked, this, [this] { Guarded([this] { cxButton1Click(); }); });
  connect(Btn_Cancel, &QPushButton::clicked, this, [this] { Btn_CancelClick(); });
  AddHiddenItem(*this, "F101", QString::fromUtf8("ตกลง"), {QKeySequence(Qt::Key_F10)}, [this] { cxButton1Click(); });
  AddHiddenItem(*this, "MenuItem11", QString::fromUtf8("ออก"), {QKeySequence(Qt::Key_Escape)},
                [this] { Btn_CancelClick(); });
  adjustSize();
}

void TForm_OpenCompany_ReportTemplate::Prefill(bool own_folder, const std::string& folder) {
  // Qt ignores unchecking the checked button of an exclusive group. With own_folder true and the
  // default button checked, this call therefore changes nothing, and the next one checks the
  // second button and so unchecks this one.
  cxRadioButton1->setChecked(!own_folder);
  cxRadioButton2->setChecked(own_folder);
  Edit1->setText(ui::ToQString(folder));
  RadioButtonClick();
}

bool TForm_OpenCompany_ReportTemplate::DefaultChosen() const { return cxRadioButton1->isChecked(); }
// Returns the field's text whichever choice is made, so the caller must look at DefaultChosen
// first.
std::string TForm_OpenCompany_ReportTemplate::Folder() const { return FieldText(Edit1->text()); }

void TForm_OpenCompany_ReportTemplate::showEvent(QShowEvent* event) {
  // Only a show made by the program initializes the dialog; a restore by the window system keeps
  // the focus and the rules' folder.
  if (!event->spontaneous()) FormShow();
  ModalDialog::showEvent(event);
}

void TForm_OpenCompany_ReportTemplate::FormShow() {
  Rules.Show(platform::CurrentDirectory());
  // The group box itself takes no focus: its selected button does.
  if (TemplateDialogRules::FocusOnFolder(cxRadioButton2->isChecked())) {
    Edit1->setFocus();
  } else {
    cxRadioButton1->setFocus();
  }
  ui::PrepareDialog(*this);
}

void TForm_OpenCompany_ReportTemplate::RadioButtonClick() {
  Edit1->setEnabled(TemplateDialogRules::FolderEnabled(cxRadioButton2->isChecked()));
}

void TForm_OpenCompany_ReportTemplate::cxButton1Click() {
  // Accept gets a copy that it may complete. On refusal the field keeps the typed text, and focus
  // returns there unless the program is ending.
  std::string folder = Folder();
  if (!Rules.Accept(cxRadioButton2->isChecked(), folder)) {
    if (!CloseIfEndRequested()) Edit1->setFocus();
    return;
  }
  // With the default choice the field is left as it is. The own folder is written back before
  // accept() because Folder() reads the field.
  if (cxRadioButton2->isChecked()) Edit1->setText(ui::ToQString(folder));
  accept();
}

void TForm_OpenCompany_ReportTemplate::Btn_CancelClick() { reject(); }

}  // namespace company
