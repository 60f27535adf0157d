/*
 * Edits one company's name and data directory in a modal Qt dialog. The caller runs Prefill before
 * showing, because FormShow hands the directory field and the current directory to the rules, and
 * their answer sets which controls start enabled. While the user types a name, Edit1Change asks
 * the rules whether the directory follows it. Saving goes through Rules.Save, and an accepted
 * outcome alone closes the dialog with OK; the caller then reads the result back from the two
 * fields.
 */
#include "company/qt/QX_OpenCompany_Edit.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>
#include <algorithm>

#include "company/CompanyDialogRules.h"
#include "company/qt/FolderField.h"
#include "config/PathText.h"
#include "platform/files.h"
#include "platform/text.h"
#include "ui/Messages.h"
#include "ui/qt/DesignFont.h"
#include "ui/qt/DialogPreparation.h"
#include "ui/qt/FormText.h"

namespace company {

namespace {

constexpr int kFieldWidth = 360;

}  // namespace

TForm_OpenCompany_Edit::TForm_OpenCompany_Edit(QWidget* parent)
    : ModalDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                              Qt::WindowCloseButtonHint),
      Label2(new QLabel(QString::fromUtf8("ชื่อกิจการ:"), this)),
      Edit1(new QLineEdit(this)),
      Label1(new QLabel(QString::fromUtf8("ไดเร็คทอรี่ของแฟ้มข้อมูล:"), this)),
      Edit2(new FolderField(this)),
      cxButton1(new QPushButton(QString::fromUtf8("ตกลง"), this)),
      Btn_Cancel(new QPushButton(QString::fromUtf8("ยกเลิก"), this)) {
  setObjectName(QStringLiteral("Form_OpenCompany_Edit"));
  setWindowTitle(QStringLiteral("Edit Company"));
  setFont(ui::DesignFont());
  Label2->setObjectName(QStringLiteral("Label2"));
  Edit1->setObjectName(QStringLiteral("Edit1"));
  Edit1->setMaxLength(kCompanyNameLength);
  // QLineEdit has no signal for gaining focus, so eventFilter watches the field for that moment.
  Edit1->installEventFilter(this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Edit2->setObjectName(QStringLiteral("Edit2"));
  Edit2->setMinimumWidth(kFieldWidth);
  cxButton1->setObjectName(QStringLiteral("cxButton1"));
  cxButton1->setEnabled(false);
  Btn_Cancel->setObjectName(QStringLiteral("Btn_Cancel"));

  auto* fields = new QGridLayout;
  fields->addWidget(Label2, 0, 0);
  fields->addWidget(Edit1, 0, 1);
  fields->addWidget(Label1, 1, 0);
  fields->addWidget(Edit2, 1, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(cxButton1);
  buttons->addWidget(Btn_Cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(fields);
  layout->addLayout(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);

  // textEdited comes from the user's typing and not from setText, so Prefill neither proposes a
  // directory nor enables the save button.
  connect(Edit1, &QLineEdit::textEdited, this, [this] { Edit1Change(); });
  connect(cxButton1, &QPushButton::clicked, this, [this] { Guarded([this] { cxButton1Click(); }); });
  connect(Btn_Cancel, &QPushButton::clicked, this, [this] { Btn_CancelClick(); });
  // F10 calls the handler and not the button, so a disabled button does not hold it back.
  AddHiddenItem(*this, "F101", QString::fromUtf8("ตกลง"), {QKeySequence(Qt::Key_F10)}, [this] { cxButton1Click(); });
  AddHiddenItem(*this, "MenuItem11", QString::fromUtf8("ออก"), {QKeySequence(Qt::Key_Escape)},
                [this] { Btn_CancelClick(); });
  adjustSize();
}

void TForm_OpenCompany_Edit::Prefill(const std::string& name, const std::string& directory) {
  // A longer name from the list file is shown whole, never cut.
  Edit1->setMaxLength(std::max<int>(kCompanyNameLength, static_cast<int>(name.size())));
  // The limit has to be raised before this line, because QLineEdit cuts a text longer than its
  // maximum. A 60-byte name raises the limit to 60, a 20-byte name leaves it at
  // kCompanyNameLength.
  Edit1->setText(ui::ToQString(name));
  Edit2->setText(ui::ToQString(directory));
}

std::string TForm_OpenCompany_Edit::CompanyName() const { return FieldText(Edit1->text()); }
std::string TForm_OpenCompany_Edit::Directory() const { return FieldText(Edit2->text()); }

void TForm_OpenCompany_Edit::showEvent(QShowEvent* event) {
  // A spontaneous event comes from the window system, for example on restoring a minimized window.
  // Running FormShow again then would reset the rules and the enabled states in the middle of an
  // edit.
  if (!event->spontaneous()) FormShow();
  ModalDialog::showEvent(event);
}

void TForm_OpenCompany_Edit::FormShow() {
  const CompanyEditRules::Fields fields = Rules.Show(platform::CurrentDirectory(), Directory());
  Edit2->setText(ui::ToQString(fields.directory));
  Edit2->setEnabled(fields.directory_enabled);
  cxButton1->setEnabled(fields.save_enabled);
  Edit1->setFocus();
  ui::PrepareDialog(*this);
}

bool TForm_OpenCompany_Edit::eventFilter(QObject* watched, QEvent* event) {
  // The filter only observes: the event still goes on to the base class. The rules get both fields
  // as they stand before typing starts.
  if (watched == Edit1 && event->type() == QEvent::FocusIn) Edit1Enter();
  return ModalDialog::eventFilter(watched, event);
}

void TForm_OpenCompany_Edit::Edit1Enter() {
  Rules.NameEntered(CompanyName(), Directory());
}

void TForm_OpenCompany_Edit::Edit1Change() {
  std::string directory;
  if (Rules.DirectoryFollowsName(CompanyName(), directory)) Edit2->setText(ui::ToQString(directory));
  cxButton1->setEnabled(true);
  Edit2->setEnabled(true);
}

void TForm_OpenCompany_Edit::cxButton1Click() {
  std::string directory = Directory();
  // Save works on a local copy, so a refused directory stays in the field as the user typed it. An
  // accepted one is written back before accept(), since Directory() reads the field.
  const CompanyEditRules::SaveOutcome outcome = Rules.Save(CompanyName(), directory);
  if (outcome == CompanyEditRules::SaveOutcome::Accepted) {
    Edit2->setText(ui::ToQString(directory));
    accept();
    return;
  }
  // When the program is ending the dialog closes here and focus is left alone. Otherwise focus
  // goes to the field the outcome points at.
  if (CloseIfEndRequested()) return;
  (outcome == CompanyEditRules::SaveOutcome::FocusName ? static_cast<QWidget*>(Edit1) : Edit2)->setFocus();
}

void TForm_OpenCompany_Edit::Btn_CancelClick() { reject(); }

}  // namespace company
