// The Win32 company selection dialog and its edit, search and template
// dialogs in a temporary installation, driven as a user would: the
// selection runs on the test's thread while a watcher thread waits for each
// window to appear (a bounded poll) and presses keys, buttons and menu items
// with window messages. The message and question boxes are the scripted Ui's.
// The watcher only records what it sees; the test's thread checks it.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "company/CompanyDialogRules.h"
#include "company/CompanySelectionRules.h"
#include "company/win32/OpenCompanyDialog.h"
#include "company/win32/QX_OpenCompany.h"
#include "company/win32/QX_OpenCompany_Edit.h"
#include "company/win32/QX_OpenCompany_ReportTemplate.h"
#include "company/win32/QX_OpenCompany_Search.h"
#include "config/PathText.h"
#include "platform/text.h"
#include "tests/company/InstallationFixture.h"
#include "ui/win32/WinText.h"
#include "ui/win32/WindowPoll.h"

namespace {

using company::win32::TForm_OpenCompany;
using company::win32::TForm_OpenCompany_Edit;
using company::win32::TForm_OpenCompany_ReportTemplate;
using testing_support::ReadLines;
using ui::win32::WaitForWindow;
using ui::win32::WaitForWindowGone;
using ui::win32::WaitUntil;
namespace fs = std::filesystem;

// Expected Thai text passes through code page 874, the encoding of the names in the saved list,
// before it is widened for comparison with a control's text.
std::wstring Thai(const char* utf8) { return ui::win32::Widen(platform::Utf8ToCp874(utf8)); }

// Looks only among this process's windows, so a dialog of the same class in another running
// program is not picked up. The result can be null, and callers that go on to use the window test
// for that first.
HWND Wait(const wchar_t* window_class) { return WaitForWindow(window_class, nullptr, ::GetCurrentProcessId()); }
HWND Control(HWND form, int id) { return ::GetDlgItem(form, id); }
// Posting returns at once, so the watcher is not held up when the key opens a nested modal dialog.
// The effect is therefore not there yet on return, and a step that depends on it has to poll with
// WaitUntil first.
void Key(HWND control, WPARAM key) { ::PostMessageW(control, WM_KEYDOWN, key, 0); }
// Characters are posted directly as WM_CHAR, without key presses, so Thai letters need no Thai
// keyboard layout. Posted messages keep their order, so the text arrives as written.
void Type(HWND control, const std::wstring& text) {
  for (wchar_t c : text) ::PostMessageW(control, WM_CHAR, c, 0);
}
void Click(HWND form, int id) { ::PostMessageW(Control(form, id), BM_CLICK, 0, 0); }
// Chooses the context-menu item `object_name` of the selection dialog.
void Choose(HWND form, const char* object_name) {
  // The menu itself is never opened: the command number is the base plus the item's index in this
  // table, so the fourth item is base + 3. A name that is not in the table posts nothing.
  const auto& items = company::CompanyMenuItems();
  for (std::size_t k = 0; k < items.size(); ++k)
    if (std::string(items[k].object_name) == object_name)
      ::PostMessageW(form, WM_COMMAND, TForm_OpenCompany::kMenuCommandBase + k, 0);
}
std::wstring Text(HWND control) { return ui::win32::ReadWideText(control); }
bool Enabled(HWND control) { return ::IsWindowEnabled(control) != FALSE; }
// The row the list view shows as current, from 1 (0: none).
int CurrentRow(HWND form) {
  return ListView_GetNextItem(Control(form, TForm_OpenCompany::kGridId), -1, LVNI_SELECTED) + 1;
}
// Rows count from 1 as in CurrentRow, columns from 0. The buffer starts zeroed, so a row that
// yields no text reads as empty, and text beyond 259 characters is cut.
std::wstring Cell(HWND form, int row, int column) {
  wchar_t text[260] = {};
  ListView_GetItemText(Control(form, TForm_OpenCompany::kGridId), row - 1, column, text, 260);
  return text;
}

class CompanyWin32Test : public testing_support::InstallationTest {
 protected:
  std::string In(const std::string& folder, const std::string& name) const { return config::JoinPath(folder, name); }
  // Runs the selection on this thread while `act` drives it from a watcher.
  bool Run(const std::function<void(HWND form)>& act) {
    bool found = false;
    // The watcher has to start before the selection, because RunCompanySelection keeps this thread
    // busy until the dialog closes.
    std::thread watcher([&] {
      HWND form = Wait(company::win32::kCompanyDialogClass);
      if (form == nullptr) return;
      found = true;
      // When the steps end early, the form is still open and the selection would never return.
      // After ten seconds the watcher closes what is left, so the join below is reached and the
      // test fails on its checks instead of hanging.
      act(form);
      // A step that failed leaves windows open: close them, innermost first.
      if (!WaitForWindowGone(form, 10000)) CloseEverything(form);
    });
    const bool chosen = company::win32::RunCompanySelection(nullptr);
    // What the steps recorded through captured references may be read only after this join, which
    // orders the watcher's writes before the test's reads.
    watcher.join();
    EXPECT_TRUE(found) << "the company dialog did not appear";
    return chosen;
  }
  // An inner dialog runs its own modal loop inside the form's, so it has to be gone before closing
  // the form can end the selection.
  static void CloseEverything(HWND form) {
    for (const wchar_t* inner : {company::win32::kSearchBoxClass, company::win32::kEditDialogClass,
                                 company::win32::kTemplateDialogClass}) {
      // A wait of zero looks just once, since usually at most one of these dialogs is open.
      if (HWND window = WaitForWindow(inner, nullptr, ::GetCurrentProcessId(), 0)) {
        ::PostMessageW(window, WM_CLOSE, 0, 0);
        WaitForWindowGone(window);
      }
    }
    ::PostMessageW(form, WM_CLOSE, 0, 0);
    WaitForWindowGone(form);
  }
  // Resizing cuts extra lines and pads missing ones with empty strings. With only Beta left in the
  // file, SavedLines(2) gives Beta's line and "", the same as if the file held an empty second
  // line.
  std::vector<std::string> SavedLines(std::size_t count) const {
    std::vector<std::string> lines = ReadLines(ListFile());
    lines.resize(count);
    return lines;
  }
  std::string a_, b_;
  // Call this before Run, as the list is read by the selection. Alpha becomes row 1 and Beta row
  // 2, each line being name, semicolon, folder.
  void TwoCompanies() {
    a_ = MakeFolder("a");
    b_ = MakeFolder("b");
    WriteList({"Alpha;" + a_, "Beta;" + b_});
  }
};

TEST_F(CompanyWin32Test, ChoosingByEnterDoubleClickOrTheSelectButton) {
  // The text names the way of choosing in failure messages, since all three share the same checks.
  struct Case {
    const char* how;
    std::function<void(HWND)> choose;
  };
  const Case cases[] = {
      {"Enter on the list", [](HWND f) { Key(Control(f, TForm_OpenCompany::kGridId), VK_RETURN); }},
      {"the select button", [](HWND f) { Click(f, TForm_OpenCompany::kSelectId); }},
      {"a double click on the row",
       [](HWND f) {
         HWND grid = Control(f, TForm_OpenCompany::kGridId);
         // Index 1 is the second row, Beta. The rectangle is in the list's client coordinates, as
         // mouse messages expect, and the point lies 4 pixels inside the label at half its height,
         // so it hits the text and not the empty area.
         RECT row{};
         ListView_GetItemRect(grid, 1, &row, LVIR_LABEL);
         const LPARAM at = MAKELPARAM(row.left + 4, (row.top + row.bottom) / 2);
         ::PostMessageW(grid, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
         ::PostMessageW(grid, WM_LBUTTONUP, 0, at);
       }},
  };
  TwoCompanies();
  for (const Case& c : cases) {
    // Written anew for each pass, so every way starts with Beta remembered and none depends on
    // what the pass before it stored. Beta is the second row, so a selection that merely starts at
    // the top would be noticed.
    testing_support::WriteLines(UserFile(), {"OPENCOMPANY_DIR=" + b_, "OPENCOMPANY_COMPANY=Beta"});
    std::wstring caption, group, name;
    int current = 0;
    const bool chosen = Run([&](HWND form) {
      caption = Text(form);
      group = Text(Control(form, TForm_OpenCompany::kGroupId));
      // The window can be found before its remembered row is selected, and Enter sent too early
      // would act on another row.
      WaitUntil([&] { return CurrentRow(form) == 2; });
      current = CurrentRow(form);
      name = Cell(form, 2, 0);
      c.choose(form);
    });
    EXPECT_TRUE(chosen) << c.how;
    EXPECT_EQ(caption, L"Select Directory");
    EXPECT_EQ(group, Thai("เลือกแฟ้มข้อมูลกิจการ"));
    EXPECT_EQ(current, 2) << "the remembered company is current";
    EXPECT_EQ(name, L"Beta");
    EXPECT_EQ(company::SelectedDir(), b_) << c.how;
    EXPECT_EQ(company::SelectedName(), "Beta") << c.how;
  }
}

TEST_F(CompanyWin32Test, EscExitAndTheCloseBoxLeaveWithoutChoosing) {
  const std::function<void(HWND)> ways[] = {
      [](HWND f) { Key(Control(f, TForm_OpenCompany::kGridId), VK_ESCAPE); },
      [](HWND f) { Click(f, TForm_OpenCompany::kExitId); },
      [](HWND f) { ::PostMessageW(f, WM_CLOSE, 0, 0); },
  };
  TwoCompanies();
  // Taken once before the first run, so a directory left changed by one way cannot become the
  // expected value for the next.
  const std::string start = fs::current_path().string();
  for (const auto& leave : ways) {
    EXPECT_FALSE(Run(leave));
    EXPECT_EQ(company::SelectedDir(), "");
    EXPECT_EQ(fs::current_path().string(), start) << "the current directory is put back";
  }
}

TEST_F(CompanyWin32Test, FreshInstallationOpensTheEditDialogOnRowOne) {
  const std::string datafile = In(List(), "DATAFILE");
  std::wstring directory;
  // Both start as the opposite of what is expected, so a step that is never reached fails the
  // test.
  bool save_enabled_at_first = true, save_enabled_after_typing = false;
  // No list is written in this test, so the selection asks about the missing file during Run. The
  // answer has to be queued beforehand.
  ui_.QueueAnswer(true);  // create DATAFILE
  const bool chosen = Run([&](HWND form) {
    HWND edit = Wait(company::win32::kEditDialogClass);
    if (edit == nullptr) return;  // the watcher never asserts: gtest is not thread-safe here
    directory = Text(Control(edit, TForm_OpenCompany_Edit::kDirectoryId));
    HWND save = Control(edit, TForm_OpenCompany_Edit::kSaveId);
    save_enabled_at_first = Enabled(save);
    Type(Control(edit, TForm_OpenCompany_Edit::kNameId), Thai("บริษัท ก"));
    save_enabled_after_typing = WaitUntil([&] { return Enabled(save); });
    Click(edit, TForm_OpenCompany_Edit::kSaveId);
    // Posted keys reach a window even while a modal dialog has disabled it, so the list gets its
    // Enter only after the edit dialog is gone and the select button has become enabled.
    WaitForWindowGone(edit);
    HWND select = Control(form, TForm_OpenCompany::kSelectId);
    WaitUntil([&] { return Enabled(select); });
    Key(Control(form, TForm_OpenCompany::kGridId), VK_RETURN);
  });
  EXPECT_EQ(directory, ui::win32::Widen(datafile));
  EXPECT_FALSE(save_enabled_at_first);
  EXPECT_TRUE(save_enabled_after_typing);
  EXPECT_TRUE(chosen);
  EXPECT_EQ(company::SelectedDir(), datafile);
  EXPECT_EQ(SavedLines(1), std::vector<std::string>{platform::Utf8ToCp874("บริษัท ก") + ";" + datafile});
}

TEST_F(CompanyWin32Test, EditRefusesASemicolonAndTheListFolderThenFollowsTheName) {
  TwoCompanies();
  std::wstring proposed;
  bool directory_enabled_at_first = true;
  const bool chosen = Run([&](HWND form) {
    HWND grid = Control(form, TForm_OpenCompany::kGridId);
    WaitUntil([&] { return CurrentRow(form) == 1; });
    // An empty row below the companies: a new company.
    Key(grid, VK_DOWN);
    // Two steps down from row 1 lead past Beta to row 3, the first row without a company.
    Key(grid, VK_DOWN);
    WaitUntil([&] { return CurrentRow(form) == 3; });
    Key(grid, VK_F5);
    HWND edit = Wait(company::win32::kEditDialogClass);
    if (edit == nullptr) return;  // the watcher never asserts: gtest is not thread-safe here
    HWND name = Control(edit, TForm_OpenCompany_Edit::kNameId);
    HWND directory = Control(edit, TForm_OpenCompany_Edit::kDirectoryId);
    directory_enabled_at_first = Enabled(directory);
    Type(name, L"A;B");
    WaitUntil([&] { return Text(name) == L"A;B"; });
    Key(name, VK_F10);
    WaitUntil([&] { return ui_.messages().size() == 1; });
    ::SendMessageW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
    // The field was emptied by a sent message, which returns only when it is done, so these
    // letters land in an empty field.
    Type(name, L"C/D");
    WaitUntil([&] { return !Text(directory).empty() && Text(name) == L"C/D"; });
    proposed = Text(directory);
    Key(name, VK_ESCAPE);
    WaitForWindowGone(edit);
    Key(grid, VK_ESCAPE);
  });
  EXPECT_FALSE(chosen);
  EXPECT_FALSE(directory_enabled_at_first);
  EXPECT_EQ(Messages(), std::vector<std::string>{"ชื่อกิจการต้องไม่มีเครื่องหมาย \";\""});
  // The slash cannot be part of a folder name and is dropped: "C/D" proposes the folder CD below
  // the list folder.
  EXPECT_EQ(proposed, ui::win32::Widen(In(List(), "CD")));
  // Cancelled: the list is as it was.
  EXPECT_EQ(SavedLines(3), (std::vector<std::string>{"Alpha;" + a_, "Beta;" + b_, ""}));
}

TEST_F(CompanyWin32Test, InsertDeleteAndMoveRewriteTheList) {
  TwoCompanies();
  // One answer is enough for two deletions, because removing the empty row asks nothing.
  ui_.QueueAnswer(true);  // delete Alpha
  const bool chosen = Run([&](HWND form) {
    HWND grid = Control(form, TForm_OpenCompany::kGridId);
    WaitUntil([&] { return CurrentRow(form) == 1; });
    Key(grid, VK_INSERT);  // "", Alpha, Beta
    WaitUntil([&] { return Cell(form, 2, 0) == L"Alpha"; });
    Choose(form, "N7");  // Alpha, "", Beta; row 2 current
    WaitUntil([&] { return CurrentRow(form) == 2; });
    Choose(form, "N7");  // Alpha, Beta, ""; row 3 current
    WaitUntil([&] { return CurrentRow(form) == 3; });
    Choose(form, "N1");  // Alpha, "", Beta; row 2 current
    // The two moves need no wait between them, as the second is handled after the first. Beta is
    // in row 3 after the first move already, so the wait below also needs row 1 to be current.
    Choose(form, "N1");  // "", Alpha, Beta; row 1 current
    WaitUntil([&] { return CurrentRow(form) == 1 && Cell(form, 3, 0) == L"Beta"; });
    Key(grid, VK_DELETE);  // an empty row: no question; Alpha, Beta
    WaitUntil([&] { return Cell(form, 1, 0) == L"Alpha"; });
    Key(grid, VK_DELETE);  // asks; Beta
    WaitUntil([&] { return Cell(form, 1, 0) == L"Beta"; });
    Key(grid, VK_ESCAPE);
  });
  EXPECT_FALSE(chosen);
  EXPECT_EQ(Questions(), std::vector<std::string>{"คุณต้องการลบ?"});
  EXPECT_EQ(SavedLines(2), (std::vector<std::string>{"Beta;" + b_, ""}));
}

TEST_F(CompanyWin32Test, TypedLetterSearchesAndEnterChoosesTheFoundCompany) {
  a_ = MakeFolder("a");
  b_ = MakeFolder("b");
  // The first name has a "b" in the middle and the second row is empty, so the search has to pass
  // both to reach Beta in row 3. The typed letters are lower case, so the match must ignore case.
  WriteList({"Xbx;" + a_, "", "Beta;" + b_});
  std::wstring first_text;
  const bool chosen = Run([&](HWND form) {
    HWND grid = Control(form, TForm_OpenCompany::kGridId);
    WaitUntil([&] { return CurrentRow(form) == 1; });
    Type(grid, L"b");
    HWND search = Wait(company::win32::kSearchBoxClass);
    if (search == nullptr) return;  // the watcher never asserts: gtest is not thread-safe here
    HWND field = Control(search, company::win32::TForm_OpenCompany_Search::kEditId);
    first_text = Text(field);
    // The letter typed on the list is already in the field. Waiting for "be" shows that the next
    // one was added behind it and did not replace it.
    Type(field, L"e");
    WaitUntil([&] { return Text(field) == L"be"; });
    Key(field, VK_RETURN);
    WaitForWindowGone(search);
    WaitUntil([&] { return CurrentRow(form) == 3; });
    Key(grid, VK_RETURN);
  });
  EXPECT_EQ(first_text, L"b");
  EXPECT_TRUE(chosen);
  EXPECT_EQ(company::SelectedName(), "Beta");
}

TEST_F(CompanyWin32Test, ReportTemplateFolderIsCheckedCreatedAndSaved) {
  TwoCompanies();
  const std::string own = In(List(), "own");
  // Answers are used in the order they are queued, one for each folder that does not exist yet.
  ui_.QueueAnswer(true);  // create "_default" (then refused by its name)
  ui_.QueueAnswer(true);  // create the own folder
  std::wstring shown;
  bool folder_enabled_at_first = true;
  Run([&](HWND form) {
    HWND grid = Control(form, TForm_OpenCompany::kGridId);
    WaitUntil([&] { return CurrentRow(form) == 1; });
    Key(grid, VK_F9);
    HWND choice = Wait(company::win32::kTemplateDialogClass);
    if (choice == nullptr) return;  // the watcher never asserts: gtest is not thread-safe here
    HWND folder = Control(choice, TForm_OpenCompany_ReportTemplate::kFolderId);
    shown = Text(folder);
    folder_enabled_at_first = Enabled(folder);
    Click(choice, TForm_OpenCompany_ReportTemplate::kOwnId);
    WaitUntil([&] { return Enabled(folder); });
    ::SendMessageW(folder, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"_default"));
    Key(folder, VK_F10);  // refused
    // A sent message overtakes posted ones. Without this wait the new text could replace
    // "_default" before F10 is handled, and the refusal would not be tested.
    WaitUntil([&] { return ui_.messages().size() == 1; });
    ::SendMessageW(folder, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(ui::win32::Widen(own).c_str()));
    Key(folder, VK_F10);
    WaitForWindowGone(choice);
    Key(grid, VK_ESCAPE);
  });
  EXPECT_EQ(shown, ui::win32::Widen(In(List(), "Template")));
  EXPECT_FALSE(folder_enabled_at_first);
  EXPECT_EQ(Messages(), std::vector<std::string>{"ไม่อนุญาตให้กำหนดชื่อ _Default"});
  EXPECT_TRUE(fs::is_directory(own));
  // The own folder follows the data folder after a bar, on Alpha's line only; Beta's line stays as
  // it was.
  EXPECT_EQ(SavedLines(2), (std::vector<std::string>{"Alpha;" + a_ + "|" + own, "Beta;" + b_}));
}

}  // namespace
