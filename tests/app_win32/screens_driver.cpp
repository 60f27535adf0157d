// impvnd_screens_driver.exe: walks impvnd.exe through every window it shows
// so that scripts/windows-screens.sh can photograph each one.
//
//   impvnd_screens_driver.exe PROGRAM INSTALL_DIR COMPANY_DIR SHEET NARROW_SHEET STOP_SHEET DAMAGE_SHEET
//                             MORE_SHEET
//
// SHEET and MORE_SHEET are large sheets of codes not stored yet: the import of
// the first is asked to close (Alt+F4) and goes on after No, that of the
// second is stopped by Esc ("Cancel").
// DAMAGE_SHEET holds codes below every stored one, then codes above: the
// import meets the vendor index damaged on purpose (the page right of the
// root emptied) at the first code above.
//
// For every window it prints "shot NAME LEFT TOP WIDTH HEIGHT" (the window's
// outer rectangle on the screen) on standard output and waits for a line on
// standard input (the picture has been taken) before it goes on. Before a
// window is announced, the program has handled every message sent before
// (so it is painted). A window that does not appear ends the walk with
// exit code 1.
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <iostream>
#include <string>

#include "app/win32/impvndmain.h"
#include "company/win32/QX_OpenCompany.h"
#include "filer/win32/QX_FixRecov.h"
#include "ui/win32/QX_AnswerYes.h"
#include "ui/win32/QX_DisplayMessage.h"
#include "ui/win32/QX_Wait.h"
#include "ui/win32/WinText.h"
#include "ui/win32/WindowPoll.h"
#include "isam/isam.h"
#include "tests/support/vendor_index_damage.h"

namespace {

using namespace ui::win32;
using app::win32::TForm1;
using company::win32::TForm_OpenCompany;

struct Walk {
  std::wstring program, install, company, sheet, narrow, stop, damage, more;
  PROCESS_INFORMATION process{};
};

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "screens driver: %s did not appear\n", what);
  std::exit(1);
}

void Start(Walk& walk) {
  std::wstring command = L"\"" + walk.program + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  if (!::CreateProcessW(walk.program.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        walk.install.c_str(), &startup, &walk.process)) {
    Fail("the program");
  }
}

void Finish(Walk& walk) {
  if (::WaitForSingleObject(walk.process.hProcess, 30000) != WAIT_OBJECT_0) ::TerminateProcess(walk.process.hProcess, 1);
  ::CloseHandle(walk.process.hProcess);
  ::CloseHandle(walk.process.hThread);
  walk.process = {};
}

HWND Wait(const Walk& walk, const wchar_t* window_class, const char* what) {
  HWND window = WaitForWindow(window_class, nullptr, walk.process.dwProcessId, 60000);
  if (window == nullptr) Fail(what);
  return window;
}

// Announces `window` once the program has handled what was sent before.
void Shot(HWND window, const char* name) {
  DWORD_PTR ignored = 0;
  // Twice: what the first round of painting posts is handled by the second.
  for (int round = 0; round < 2; ++round) {
    ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME);
    ::SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_BLOCK, 5000, &ignored);
  }
  RECT rect{};
  ::GetWindowRect(window, &rect);
  std::printf("shot %s %ld %ld %ld %ld\n", name, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
  std::fflush(stdout);
  std::string done;
  std::getline(std::cin, done);
}

void Key(HWND control, WPARAM key) { ::PostMessageW(control, WM_KEYDOWN, key, 0); }
void Click(HWND form, int id) { ::PostMessageW(::GetDlgItem(form, id), BM_CLICK, 0, 0); }
void CloseAndWait(HWND window) {
  ::PostMessageW(window, WM_CLOSE, 0, 0);
  WaitForWindowGone(window);
}

HWND FocusOf(HWND form) {
  HWND focused = FocusInThreadOf(form);
  return focused != nullptr ? focused : form;
}

// The company dialog (its own pictures: scripts/windows-company-screens.sh),
// the question box asked from it, then the company chosen.
void CompanyDialogs(const Walk& walk, bool photograph) {
  HWND dialog = Wait(walk, company::win32::kCompanyDialogClass, "the company dialog");
  HWND grid = ::GetDlgItem(dialog, TForm_OpenCompany::kGridId);
  if (photograph) {
    Key(grid, VK_DELETE);
    HWND question = Wait(walk, kQuestionBoxClass, "the question box");
    Shot(question, "question_box");
    Key(FocusOf(question), VK_ESCAPE);
    WaitForWindowGone(question);
  }
  Click(dialog, TForm_OpenCompany::kSelectId);
}

HWND MainWindowWithSheet(const Walk& walk, const std::wstring& sheet) {
  HWND main = Wait(walk, app::win32::kMainWindowClass, "the main window");
  HWND field = ::GetDlgItem(main, TForm1::kFieldId);
  ::SendMessageW(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(sheet.c_str()));
  Key(field, VK_RETURN);
  return main;
}

// The program started, the company chosen (its dialogs photographed when
// asked) and `sheet` loaded: the main window once "Import" is enabled.
HWND ReadyToImport(Walk& walk, const std::wstring& sheet, bool photograph_company = false) {
  Start(walk);
  CompanyDialogs(walk, photograph_company);
  HWND main = MainWindowWithSheet(walk, sheet);
  HWND import = ::GetDlgItem(main, TForm1::kImportId);
  if (!WaitUntil([import] { return ::IsWindowEnabled(import) != FALSE; }, 60000)) Fail("an enabled Import");
  return main;
}

// "Import" pressed and the question before writing answered Yes.
void ImportAnsweredYes(const Walk& walk, HWND main) {
  Click(main, TForm1::kImportId);
  HWND question = Wait(walk, kQuestionBoxClass, "the question before writing");
  Key(::GetDlgItem(question, TForm_AskForYesNo::kYesId), VK_RETURN);
  WaitForWindowGone(question);
}

void ImportRun(Walk& walk) {
  HWND main = ReadyToImport(walk, walk.sheet, true);
  Shot(main, "main_window");
  Click(main, TForm1::kEllipsisId);
  HWND open = Wait(walk, L"#32770", "the file dialog");
  // The dialog fills its file list after it is shown.
  WaitUntil([open] {
    for (HWND list : ChildrenOfClass(open, L"SysListView32")) {
      if (::IsWindowVisible(list) && ::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) > 0) return true;
    }
    return false;
  }, 5000);
  Shot(open, "open_dialog");
  CloseAndWait(open);
  Click(main, TForm1::kImportId);
  HWND question = Wait(walk, kQuestionBoxClass, "the question before writing");
  Shot(question, "question_before_import");
  Key(::GetDlgItem(question, TForm_AskForYesNo::kYesId), VK_RETURN);
  HWND wait = Wait(walk, kWaitWindowClass, "the wait window");
  Shot(wait, "wait_window");
  // Alt+F4 during the run: the question first; No lets it go on.
  ::PostMessageW(FocusOf(main), WM_SYSKEYDOWN, VK_F4, 1 << 29);
  HWND asked = Wait(walk, kQuestionBoxClass, "the question after Alt+F4");
  Shot(asked, "close_during_import");
  Click(asked, TForm_AskForYesNo::kNoId);
  WaitForWindowGone(asked);
  HWND done = Wait(walk, kMessageBoxClass, "the final message");
  Shot(done, "final_message");
  Key(::GetDlgItem(done, TForm_DisplayMessage::kOkId), VK_RETURN);
  Finish(walk);
}

// Esc during a large import presses the wait window's "Cancel": the ending
// tells what was stored and what was not reached.
void CancelledImport(Walk& walk) {
  HWND main = ReadyToImport(walk, walk.more);
  ImportAnsweredYes(walk, main);
  Wait(walk, kWaitWindowClass, "the wait window");
  Key(FocusOf(main), VK_ESCAPE);
  HWND ended = Wait(walk, kMessageBoxClass, "the ending after Cancel");
  Shot(ended, "cancelled");
  Key(::GetDlgItem(ended, TForm_DisplayMessage::kOkId), VK_RETURN);
  Finish(walk);
}

void RefusedSheet(Walk& walk) {
  Start(walk);
  CompanyDialogs(walk, false);
  HWND main = MainWindowWithSheet(walk, walk.narrow);
  HWND refused = Wait(walk, kMessageBoxClass, "the refused sheet's message");
  Shot(refused, "refused_sheet");
  Key(::GetDlgItem(refused, TForm_DisplayMessage::kOkId), VK_RETURN);
  WaitForWindowGone(refused);
  Click(main, TForm1::kExitId);
  Finish(walk);
}

void RecoveryQuestion(Walk& walk) {
  const std::wstring data = walk.company + L"\\APFILE01.DAT";
  const std::wstring saved = walk.company + L"\\APFILE01.SAV";
  ::CopyFileW(data.c_str(), saved.c_str(), FALSE);
  Start(walk);
  CompanyDialogs(walk, false);
  HWND question = Wait(walk, filer::win32::kRecoveryDialogClass, "the recovery dialog");
  Shot(question, "recovery_dialog");
  ::PostMessageW(FindControl(question, L"Button", L"&No"), BM_CLICK, 0, 0);
  HWND told = Wait(walk, kMessageBoxClass, "the box after No");
  Shot(told, "recovery_no");
  Key(::GetDlgItem(told, TForm_DisplayMessage::kOkId), VK_RETURN);
  Finish(walk);
  ::DeleteFileW(saved.c_str());
}

// A sheet that stops at column 12: the question, then the stop's message.
void ColumnTwelveStop(Walk& walk) {
  HWND main = ReadyToImport(walk, walk.stop);
  ImportAnsweredYes(walk, main);
  HWND stopped = Wait(walk, kMessageBoxClass, "the column-12 stop");
  Shot(stopped, "column12_stop");
  Key(::GetDlgItem(stopped, TForm_DisplayMessage::kOkId), VK_RETURN);
  WaitForWindowGone(stopped);
  Click(main, TForm1::kExitId);
  Finish(walk);
}

// The vendor file left with the in-use mark: the failure report, the repair
// offered, what it did, and the main window ready again.
void MarkedVendorFile(Walk& walk) {
  const std::wstring data = walk.company + L"\\APFILE01.DAT";
  HANDLE file = ::CreateFileW(data.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) Fail("the vendor file to mark");
  ::SetFilePointer(file, 20, nullptr, FILE_BEGIN);
  const BYTE mark = 1;
  DWORD written = 0;
  ::WriteFile(file, &mark, 1, &written, nullptr);
  ::CloseHandle(file);
  Start(walk);
  CompanyDialogs(walk, false);
  // The failure report's boxes, each confirmed, until the repair is offered.
  for (;;) {
    HWND question = nullptr;
    HWND error = nullptr;
    const DWORD id = walk.process.dwProcessId;
    if (!WaitUntil([&] {
          question = WaitForWindow(kQuestionBoxClass, nullptr, id, 0);
          error = WaitForWindow(kMessageBoxClass, nullptr, id, 0);
          return question != nullptr || error != nullptr;
        }, 60000)) {
      Fail("the repair question");
    }
    if (question != nullptr) {
      Shot(question, "repair_question");
      Key(::GetDlgItem(question, TForm_AskForYesNo::kYesId), VK_RETURN);
      break;
    }
    Key(::GetDlgItem(error, TForm_DisplayMessage::kOkId), VK_RETURN);
    WaitForWindowGone(error);
  }
  HWND done = Wait(walk, kMessageBoxClass, "what the repair did");
  Shot(done, "repair_done");
  Key(::GetDlgItem(done, TForm_DisplayMessage::kOkId), VK_RETURN);
  HWND main = Wait(walk, app::win32::kMainWindowClass, "the main window after the repair");
  Click(main, TForm1::kExitId);
  Finish(walk);
}

// A sheet held open without sharing by another program (a spreadsheet).
void HeldSheet(Walk& walk) {
  HANDLE held = ::CreateFileW(walk.stop.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (held == INVALID_HANDLE_VALUE) Fail("the sheet to hold");
  Start(walk);
  CompanyDialogs(walk, false);
  HWND main = MainWindowWithSheet(walk, walk.stop);
  HWND box = Wait(walk, kMessageBoxClass, "the held sheet's message");
  Shot(box, "held_sheet");
  Key(::GetDlgItem(box, TForm_DisplayMessage::kOkId), VK_RETURN);
  WaitForWindowGone(box);
  ::CloseHandle(held);
  Click(main, TForm1::kExitId);
  Finish(walk);
}

// Another workstation holds the vendor file's lock (this process, through
// the engine): after the wait the lock question comes over the hidden wait
// window; No ends the import with its counts.
void LockQuestion(Walk& walk) {
  HWND main = ReadyToImport(walk, walk.stop);
  // Taken once the program has opened the company (an open waits for it too).
  ::SetCurrentDirectoryW(walk.company.c_str());
  FileBlock* file = nullptr;
  if (IsamInit(2, 64) <= 0) Fail("the engine");
  IsamOpenFileBlock(file, "APFILE01", false, false, false, true);
  if (IsamSuccess) IsamLockFileBlock(file);
  if (!IsamSuccess) Fail("the vendor file's lock");
  ImportAnsweredYes(walk, main);
  // During the wait the wait window names the file it waits for.
  HWND waiting = Wait(walk, kWaitWindowClass, "the wait window during the lock wait");
  // The engine's own pause comes first, a few seconds at most.
  WaitUntil(
      [waiting] {
        const std::vector<HWND> panels = ChildrenOfClass(waiting, L"Static");
        return !panels.empty() && ReadWideText(panels.front()).find(L"APFILE01") != std::wstring::npos;
      },
      15000);
  Shot(waiting, "lock_wait");
  HWND lock = Wait(walk, kQuestionBoxClass, "the lock question");
  Shot(lock, "lock_question");
  Click(lock, TForm_AskForYesNo::kNoId);
  HWND ended = Wait(walk, kMessageBoxClass, "the ending after No");
  Shot(ended, "lock_no");
  Key(::GetDlgItem(ended, TForm_DisplayMessage::kOkId), VK_RETURN);
  Finish(walk);
  IsamUnlockFileBlock(file);
  IsamCloseFileBlock(file);
  IsamExit();
}

// The vendor index damaged where the start-up does not look: the import adds
// the first rows, meets 10010, tells what it stored, offers the repair; Yes
// repairs and the main window comes back ready to import.
void ImportMeetsDamage(Walk& walk) {
  if (!test_support::EmptyLastLeafOfKey1(std::filesystem::path(walk.company) / L"APFILE01.IX")) Fail("the damage");
  HWND main = ReadyToImport(walk, walk.damage);
  ImportAnsweredYes(walk, main);
  // The failure report's two boxes, then the ending.
  for (int box = 0; box < 3; ++box) {
    HWND error = Wait(walk, kMessageBoxClass, "the failure's boxes");
    if (box == 2) Shot(error, "import_failure_ending");
    Key(::GetDlgItem(error, TForm_DisplayMessage::kOkId), VK_RETURN);
    WaitForWindowGone(error);
  }
  HWND repair = Wait(walk, kQuestionBoxClass, "the repair question after the import");
  Shot(repair, "repair_question_after_import");
  Key(::GetDlgItem(repair, TForm_AskForYesNo::kYesId), VK_RETURN);
  HWND done = Wait(walk, kMessageBoxClass, "what the repair did");
  Shot(done, "repair_done_after_import");
  Key(::GetDlgItem(done, TForm_DisplayMessage::kOkId), VK_RETURN);
  WaitForWindowGone(done);
  if (!WaitUntil([main] { return ::IsWindowVisible(main) != FALSE; }, 60000)) Fail("the main window again");
  Shot(main, "main_window_after_repair");
  Click(main, TForm1::kExitId);
  Finish(walk);
}

void HeldGuard(Walk& walk) {
  const std::wstring guard = walk.install + L"\\scpbat32.dat";
  HANDLE held = ::CreateFileW(guard.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  Start(walk);
  HWND box = Wait(walk, kMessageBoxClass, "the single-run guard's message");
  Shot(box, "single_run_guard");
  Key(::GetDlgItem(box, TForm_DisplayMessage::kOkId), VK_RETURN);
  Finish(walk);
  ::CloseHandle(held);
  ::DeleteFileW(guard.c_str());
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 9) {
    std::fprintf(stderr,
                 "usage: impvnd_screens_driver PROGRAM INSTALL_DIR COMPANY_DIR SHEET NARROW_SHEET STOP_SHEET "
                 "DAMAGE_SHEET MORE_SHEET\n");
    return 2;
  }
  Walk walk{argv[1], argv[2], argv[3], argv[4], argv[5], argv[6], argv[7], argv[8]};
  ImportRun(walk);
  CancelledImport(walk);
  RefusedSheet(walk);
  HeldSheet(walk);
  ColumnTwelveStop(walk);
  LockQuestion(walk);
  MarkedVendorFile(walk);
  ImportMeetsDamage(walk);
  RecoveryQuestion(walk);
  HeldGuard(walk);
  std::printf("done\n");
  return 0;
}
