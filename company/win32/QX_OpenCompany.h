// The company selection dialog of the Windows program (`TForm_OpenCompany`,
// caption "Select Directory"): the installation's company list in a list
// view, the remembered choice, and the list's upkeep. Everything it decides
// is company::CompanySelectionModel and company/CompanyDialogRules.h; this
// window shows the model's rows and forwards keys, clicks and menu commands.
//
// The list view shows list position k on item k - 1 (virtual: the texts
// come from the model when drawn), the name and directory columns; the
// remembered company is drawn bold, rows in bands. Keys while the list view
// has the focus: the context menu's keys (company::CompanyMenuItems), a
// typed character 32 to 254 starts the name search; Esc closes anywhere,
// Enter elsewhere presses the focused or the default button.
//
// A test or a keyboard-less caller may also send WM_COMMAND with
// kMenuCommandBase + the index of a menu item: the same as choosing it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "company/CompanyDialogRules.h"
#include "company/CompanySelectionModel.h"
#include <windows.h>
#include <commctrl.h>

#include "ui/win32/Form.h"

namespace company::win32 {

inline constexpr wchar_t kCompanyDialogClass[] = L"TForm_OpenCompany";

class TForm_OpenCompany : public ui::win32::Form {
 public:
  // FormCreate: applies the list redirect, reads the settings and offers to
  // start a numbered list file. Throws config::FileError when the redirect
  // file cannot be read.
  TForm_OpenCompany();

  // Set by the caller before SelectCompany: never pick the remembered
  // company without showing the dialog.
  bool NoAutoSelect = false;

  // The automatic choice, else the dialog. True when a company was chosen;
  // its data directory is then SelectedDir(). The current directory is the
  // same afterwards.
  bool SelectCompany();
  // The remembered company without showing anything.
  bool TryAutoSelect();
  // Makes the list folder current and loads the list file into the list
  // view. Throws config::FileError.
  void LoadAndStoreToGrid();

  const CompanySelectionModel& Model() const { return Model_; }

  enum : int {
    kGroupId = 10,
    kGridId,
    kCheckBoxId,
    kSelectId,
    kEditId,
    kExitId,
    kMenuCommandBase = 100,
  };
  static constexpr int kChosenResult = 1;

 protected:
  void FormShow() override;
  void OnCommand(int id, int notification, HWND control) override;
  bool KeyPreview(const MSG& message) override;
  LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) override;

 private:
  int Run();
  void FormClose();
  void RunCommand(CompanyCommand command);
  void Btn_SelectClick();
  void Btn_EditClick();
  void InsertClick();
  void DeleteClick();
  void MoveClick(int direction);
  void SearchClick(char first_char);
  void ReportTemplate1Click();
  void USERDRVINI1Click();
  void PopupMenu1Popup(POINT at);
  void PlaceCurrentRowOnTop();
  bool CloseIfEndRequested();

  LRESULT OnNotify(const NMHDR& header);
  LRESULT DrawRow(NMLVCUSTOMDRAW& draw);
  void SetCurrentRow(std::int32_t row);
  void ShowRows();
  void FillDirectoryColumn();
  void UpdateSelectButton();
  std::int32_t NameColumnWidth() const;
  bool AutoSelectTicked() const;
  static std::function<void(bool)> Busy();

  HWND cxGroupBox1, Grid1, cxCheckBox1, Btn_Select, Btn_Edit, Btn_Exit;
  HIMAGELIST RowHeight_ = nullptr;
  CompanySelectionModel Model_;
  std::wstring CellText_;  // the text handed to the list view last
  std::string SavedDir;
  bool Shown_ = false;
  bool Selected_ = false;
  bool Filling_ = false;
};

}  // namespace company::win32
