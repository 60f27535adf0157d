// The company selection dialog (form Form_OpenCompany): the installation's
// company list in a grid, the remembered choice, and the list's upkeep
// (edit, insert, delete, move, search, report-template folder).
//
// Grid1 shows list position k on table row k - 1; its header row stands for
// the designed fixed row 0, so the grid has ListCapacity + 1 rows counting
// the header. Column 2 (template folder) is hidden.
//
// How the program runs the selection:
//   company::TForm_OpenCompany form(parent);   // FormCreate: settings, list file
//   form.NoAutoSelect = true;                  // this program always shows the list
//   if (form.SelectCompany()) use company::SelectedDir() (and SelectedName(),
//       SelectedTemplateDir(), company/CompanySelectionRules.h)
// or simply RunCompanySelection(parent). The current directory is the same
// afterwards as before.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "company/CompanyDialogRules.h"
#include "company/CompanyList.h"
#include "company/CompanySelectionModel.h"
#include "company/qt/FormSupport.h"

class QAction;
class QCheckBox;
class QGroupBox;
class QKeyEvent;
class QMenu;
class QPushButton;
class QShowEvent;
class QTableWidget;

namespace company {

class TForm_OpenCompany : public ModalDialog {
  Q_OBJECT

 public:
  // FormCreate: applies the list redirect, reads the settings, sizes the grid
  // and offers to start a numbered list file. Throws config::FileError when
  // the redirect file cannot be read.
  explicit TForm_OpenCompany(QWidget* parent = nullptr);

  // Set by the caller before SelectCompany: never pick the remembered
  // company without showing the dialog.
  bool NoAutoSelect = false;
  // Set by the caller: the button "ตกลง" instead of "เลือก".
  bool UseOkButton = false;

  // The automatic choice, else the dialog. True when a company was chosen;
  // its data directory is then SelectedDir(). The current directory is the
  // same afterwards.
  bool SelectCompany();
  // The remembered company without showing anything: true when the list
  // names it, the automatic choice is on and its directory exists.
  bool TryAutoSelect();
  // Makes the list folder current and loads the list file (when there is
  // one) into the grid, finding the remembered company. Throws
  // config::FileError when the folder cannot be entered or the list read.
  void LoadAndStoreToGrid();

  // Row of the remembered company, 0 when it is not in the list.
  std::int32_t RememberedRow() const { return Model_.RememberedRow(); }
  // Loaded positions with a directory.
  std::int32_t RowsWithDirectory() const { return Model_.RowsWithDirectory(); }
  // The list is saved when the dialog closes.
  bool ListModified() const { return Model_.ListModified(); }
  // The current row (list position), from 1.
  std::int32_t CurrentRow() const;
  const std::vector<CompanyEntry>& Rows() const { return Model_.Rows(); }

 protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;
  // The form sees the keys typed into its controls first.
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void CreateControls();
  void CreateMenu();
  void FormCreate();
  void FormShow();
  void FormClose();

  void RunCommand(CompanyCommand command);
  std::function<void(bool)> Busy();
  void Btn_SelectClick();
  void Btn_EditClick();
  void InsertClick();
  void DeleteClick();
  void MoveClick(int direction);
  void SearchClick(char first_char);
  void ReportTemplate1Click();
  void USERDRVINI1Click();
  void PopupMenu1Popup();
  void PlaceCurrentRowOnTop();

  bool FormKeyPress(QKeyEvent& event);
  void SetCurrentRow(std::int32_t row);
  void SizeGrid();
  void ShowRow(std::int32_t row);
  void ShowRows(std::int32_t from, std::int32_t to);
  void UpdateSelectButton();

  QGroupBox* cxGroupBox1;
  QTableWidget* Grid1;
  QCheckBox* cxCheckBox1;
  QPushButton* Btn_Select;
  QPushButton* Btn_Select_OK;
  QPushButton* Btn_Edit;
  QPushButton* Btn_Exit;
  QMenu* PopupMenu1;
  QAction* N9 = nullptr;
  QAction* N2 = nullptr;
  QAction* ReportTemplate1 = nullptr;

  CompanySelectionModel Model_;
  std::string SavedDir;
  bool Shown_ = false;
  bool Closed_ = false;
  bool Selected_ = false;
};

// Runs the selection as this program does (the list always shown): creates
// the dialog, asks, destroys it. True when a company was chosen; read
// SelectedDir() then. A list redirect that cannot be read is reported and
// gives false.
bool RunCompanySelection(QWidget* parent = nullptr);

}  // namespace company
