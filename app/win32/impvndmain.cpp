#include "app/win32/impvndmain.h"

#include <commdlg.h>

#include "app/CompanySession.h"
#include "app/ImportCancel.h"
#include "app/ImportEnding.h"
#include "app/ImportJob.h"
#include "app/ImportQuestion.h"
#include "app/VendorRepair.h"
#include "app/SheetLoading.h"
#include "config/LastSheetFolder.h"
#include "config/StartupFolders.h"
#include "platform/files.h"
#include "platform/interrupt.h"
#include "platform/text.h"
#include "ui/Messages.h"
#include "ui/win32/Design.h"
#include "ui/win32/QX_Wait.h"
#include "ui/win32/WinText.h"

namespace app::win32 {

namespace {

using ui::win32::DesignFont;
using ui::win32::Widen;

constexpr int kClientWidth = 459;
constexpr int kClientHeight = 118;
constexpr int kFieldWidth = 441;
constexpr int kEllipsisWidth = 21;
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr UINT_PTR kInterruptTimer = 1;
// How often the main loop looks for a request to end the program.
constexpr UINT kInterruptWatchMs = 200;
constexpr wchar_t kIncludeFix[] = L"**INCLUDE FIX**";

bool KeyHeld(int key) { return ::GetKeyState(key) < 0; }

// The folder of the sheet loaded last in this session (code page 874), where
// the file dialog opens; empty before the first.
std::string open_dialog_folder;

}  // namespace

TForm1::TForm1() {
  CreateForm(kMainWindowClass, L"Form1", kStyle, 0, kClientWidth, kClientHeight);
  BuildControls();
  choose_sheet_ = ShowOpenDialog1;
  // The open dialog starts in the folder of the sheet loaded last, also at
  // the first load after a new start.
  if (open_dialog_folder.empty()) open_dialog_folder = config::RememberedSheetFolder();
  clock_ = platform::LocalTimeNow;
}

void TForm1::BuildControls() {
  Label1 = AddLabel(L"*** WARNING: FOR TECHNICAL SUPPORT ONLY! ***", 70, 97, 101, DesignFont(12, true));
  Label3 = AddLabel(L"V 1.02", 418, 97, 103, DesignFont(11, false));
  Label2 = AddControl(L"STATIC", kIncludeFix, SS_RIGHT | SS_NOPREFIX, 346, 13, 107, 14, 102, DesignFont(12, true));
  cxLabel2 = AddLabel(L"File to import (.csv):", 8, 13, 104);
  Inp_2 = AddControl(L"EDIT", L"", ES_AUTOHSCROLL | WS_TABSTOP, 8, 32, kFieldWidth - kEllipsisWidth, 23, kFieldId,
                     nullptr, WS_EX_CLIENTEDGE);
  Inp_2Button = AddButton(L"...", 8 + kFieldWidth - kEllipsisWidth, 32, kEllipsisWidth, 23, kEllipsisId);
  cxButton1 = AddButton(L"Import", 141, 65, 85, 25, kImportId);
  cxButton2 = AddButton(L"Exit", 233, 65, 85, 25, kExitId);
  SetDefaultButton(kImportId);
  ::EnableWindow(cxButton1, FALSE);
}

// The vendor file found needing a rebuild at the start: the box asks; Yes
// rebuilds it (the wait window while it runs), tells what was found and
// done, and opens the company again. True when the window is then ready.
bool TForm1::RepairOffered(const std::string& directory) {
  if (!OfferVendorRepair(directory, [] { ui::win32::ShowWaitWindow(); }, [] { ui::win32::CloseWaitWindow(); })) return false;
  closed_ = false;
  return true;
}

TForm1::Start TForm1::FormCreate(const CompanyChooser& choose_company) {
  const std::optional<std::string> directory = choose_company();
  if (!directory || directory->empty()) return Start::kExit;
  switch (OpenCompanySession(*directory)) {
    case SessionStart::kReady:
      break;
    case SessionStart::kCannotEnter:
      ui::ShowError("I/O error: cannot change to the directory " + *directory);
      return Start::kExit;
    case SessionStart::kNoApInfo:
    case SessionStart::kRecoveryDeclined:
      return Start::kExit;
    case SessionStart::kEnded:
      closed_ = true;
      if (!RepairOffered(*directory)) return Start::kClosed;
      break;
  }
  ::SetWindowTextW(Handle(), Widen(*directory).c_str());
  company_dir_ = *directory;
  ::SetWindowTextW(Label2, L"");
  return Start::kReady;
}

void TForm1::Show() {
  ui::win32::CentreOnScreen(Handle());
  SetInitialFocus(Inp_2);
  ::ShowWindow(Handle(), SW_SHOW);
  ::SetForegroundWindow(Handle());
  ::SetFocus(Inp_2);
  ::SetTimer(Handle(), kInterruptTimer, kInterruptWatchMs, nullptr);
}

void TForm1::Close() {
  FormClose();
  // During the import's handler the window is only hidden: its last boxes
  // come first, and a repair from the box may bring it back
  // (EndImportHandler destroys it when it stays closed).
  if (in_import_handler_) {
    ::ShowWindow(Handle(), SW_HIDE);
    return;
  }
  // A window never shown (a start-up that a failure report ended) stays
  // until the program ends: its going would end the main loop before the
  // boxes that may still follow (the repair offered at the start).
  if (Handle() != nullptr && ::IsWindowVisible(Handle())) ::DestroyWindow(Handle());
}

void TForm1::FormClose() {
  if (closed_) return;
  closed_ = true;
  CloseCompanySession();
}

void TForm1::OnCloseBox() {
  // During the import a close (Alt+F4, the close box, "End task") is put to
  // the user at the next row (app/ImportCancel.h); Yes stops the run there,
  // and its ending closes the window.
  if (importing_) {
    RequestImportClose();
    return;
  }
  Close();
}

LRESULT TForm1::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_TIMER:
      if (wparam == kInterruptTimer && platform::InterruptRequested() != platform::InterruptKind::kNone) {
        CloseOnInterrupt();
      }
      return 0;
    case WM_ENDSESSION:
      // The session ends (log-off, shut-down): the files are written back now.
      if (wparam != FALSE) FormClose();
      return 0;
    case WM_DESTROY:
      ::KillTimer(Handle(), kInterruptTimer);
      ::PostQuitMessage(0);
      return 0;
    default:
      return Form::HandleMessage(message, wparam, lparam);
  }
}

COLORREF TForm1::LabelColour(HWND control) {
  if (control == Label1 || control == Label2) return RGB(255, 0, 0);
  return CLR_INVALID;
}

void TForm1::OnCommand(int id, int notification, HWND control) {
  switch (id) {
    case kFieldId:
      // A typed path is not the sheet loaded: "Import" waits until it is.
      if (notification == EN_CHANGE && !setting_field_) {
        field_edited_ = true;
        ::EnableWindow(cxButton1, FALSE);
      }
      return;
    case kEllipsisId:
      if (notification == BN_CLICKED) cxButtonEdit1PropertiesButtonClick();
      return;
    case kImportId:
      if (notification == BN_CLICKED && ::IsWindowEnabled(cxButton1)) cxButton1Click();
      return;
    case kExitId:
      if (notification == BN_CLICKED) Close();
      return;
    default:
      return;
  }
}

bool TForm1::KeyPreview(const MSG& message) {
  if (message.message != WM_KEYDOWN && message.message != WM_SYSKEYDOWN) return false;
  const bool ctrl = KeyHeld(VK_CONTROL);
  const bool alt = KeyHeld(VK_MENU);
  const bool shift = KeyHeld(VK_SHIFT);
  // The hidden marker: exactly Ctrl+Alt with F12.
  if (message.wParam == VK_F12 && ctrl && alt && !shift) {
    ::SetWindowTextW(Label2, ui::win32::ReadWideText(Label2).empty() ? kIncludeFix : L"");
    return true;
  }
  if (message.wParam == VK_RETURN && message.message == WM_KEYDOWN) return EnterKeyDown(ctrl, message.hwnd);
  return false;
}

MainWindowFocus TForm1::FocusOn(HWND focused) const {
  if (focused == Inp_2) return MainWindowFocus::kFileField;
  if (focused == Inp_2Button) return MainWindowFocus::kEllipsisButton;
  if (focused == cxButton1) return MainWindowFocus::kImportButton;
  if (focused == cxButton2) return MainWindowFocus::kExitButton;
  return MainWindowFocus::kOther;
}

bool TForm1::EnterKeyDown(bool ctrl, HWND target) {
  const MainWindowState state{FocusOn(target), field_edited_, ::IsWindowEnabled(cxButton1) != FALSE};
  switch (EnterKeyAction(state, ctrl)) {
    case EnterAction::kNothing:
      return true;  // no beep, no default button: nothing to do here
    case EnterAction::kChooseSheet:
      cxButtonEdit1PropertiesButtonClick();
      return true;
    case EnterAction::kLoadTypedPath:
      LoadTypedPath();
      return true;
    case EnterAction::kImport:
      cxButton1Click();
      return true;
    case EnterAction::kExit:
      Close();
      return true;
  }
  return true;
}

void TForm1::SetField(const std::string& text) {
  setting_field_ = true;
  ::SetWindowTextW(Inp_2, Widen(text).c_str());
  setting_field_ = false;
}

void TForm1::LoadTypedPath() {
  const std::string path = TypedSheetPath(ui::win32::ReadText(Inp_2), platform::CurrentDirectory());
  if (const std::optional<std::string> problem = TypedPathProblem(path)) {
    field_edited_ = false;
    ::EnableWindow(cxButton1, FALSE);
    ui::ShowError(CannotLoadMessage(*problem));
    ::SetFocus(Inp_2);
    return;
  }
  SetField(path);
  LoadSheet(path);
}

void TForm1::cxButtonEdit1PropertiesButtonClick() {
  const std::optional<std::string> chosen = choose_sheet_(Handle());
  if (!chosen) return;
  SetField(*chosen);
  LoadSheet(*chosen);
}

void TForm1::LoadSheet(const std::string& path) {
  field_edited_ = false;
  open_dialog_folder = SheetDialogFolder(path);
  const SheetLoadResult loaded = LoadVendorSheet(AdvStringGrid1, path);
  if (loaded.kind == SheetLoadResult::Kind::kAccepted) {
    loaded_sheet_ = path;
    config::RememberSheetFolder(open_dialog_folder);  // a convenience: a failed write is passed over
  }
  ApplyLoad(loaded);
}

void TForm1::ApplyLoad(const SheetLoadResult& loaded) {
  const AfterSheetLoad after = AfterLoading(loaded.kind);
  ::EnableWindow(cxButton1, after.import_enabled ? TRUE : FALSE);
  if (!loaded.message.empty()) ui::ShowError(loaded.message);
  if (after.clear_field) SetField("");
  field_edited_ = after.reload_by_enter;
  switch (after.focus) {
    case AfterSheetLoad::Focus::kImportButton: ::SetFocus(cxButton1); break;
    case AfterSheetLoad::Focus::kFileField: ::SetFocus(Inp_2); break;
    case AfterSheetLoad::Focus::kUnchanged: break;
  }
}

// The run (app/ImportJob.h) lets only paint messages through, and the wait
// window's "Cancel" (Esc, Alt+F4: ui/win32/QX_Wait.h): the windows take no
// other keys or clicks until it ends, and those typed meanwhile are
// discarded. The wait window and the hourglass go before the final box is
// shown.
void TForm1::cxButton1Click() {
  in_import_handler_ = true;
  const ImportTarget target{loaded_sheet_, company_name_, company_dir_, VendorsHeldNow()};
  const BeforeImport before = PrepareImport(AdvStringGrid1, target);
  switch (before.gate) {
    case BeforeImport::Gate::kSheetProblem:
      ApplyLoad(before.load);
      return EndImportHandler();
    case BeforeImport::Gate::kDeclined:
      ::SetFocus(cxButton1);
      return EndImportHandler();
    case BeforeImport::Gate::kGo:
      break;
  }
  ui::win32::ShowWaitWindow();
  ui::win32::OfferWaitCancel([] { RequestImportCancel(); });
  HCURSOR previous = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
  importing_ = true;
  ImportJobSetup setup;
  setup.sheet_path = loaded_sheet_;
  setup.temp_dir = config::paths().TempDir;
  setup.clock = clock_;
  setup.progress_clock = progress_clock_;
  setup.show_progress = [](int row, int rows) { ui::win32::SetWaitProgress(row, rows); };
  setup.end_waiting = [this, previous] {
    importing_ = false;
    ui::win32::CloseWaitWindow();
    ::SetCursor(previous);
  };
  const ImportJobResult result = RunImportJob(AdvStringGrid1, setup);
  const RepairWaiting waiting{[] { ui::win32::ShowWaitWindow(); }, [] { ui::win32::CloseWaitWindow(); }};
  switch (TellImportEnding(result, company_dir_, waiting, exit_code_)) {
    case AfterImport::kStay:
      ::SetFocus(cxButton1);
      break;
    case AfterImport::kClose:
      Close();
      break;
    case AfterImport::kClosed:
      break;
    case AfterImport::kReopened:
      // The failure's close hid the window; the company is open again.
      closed_ = false;
      ::ShowWindow(Handle(), SW_SHOW);
      ::SetForegroundWindow(Handle());
      ::SetFocus(cxButton1);
      break;
  }
  EndImportHandler();
}

void TForm1::EndImportHandler() {
  in_import_handler_ = false;
  // Closed during the handler (hidden until now): the main loop ends.
  if (closed_ && Handle() != nullptr) ::DestroyWindow(Handle());
}

std::optional<std::string> ShowOpenDialog1(HWND owner) {
  wchar_t file[32768] = {};
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof(dialog);
  dialog.hwndOwner = owner;
  dialog.lpstrFilter = L"*.txt; *.csv\0*.txt;*.csv\0*.*\0*.*\0";
  dialog.nFilterIndex = 1;
  const std::wstring folder = Widen(open_dialog_folder);
  if (!folder.empty()) dialog.lpstrInitialDir = folder.c_str();
  dialog.lpstrFile = file;
  dialog.nMaxFile = static_cast<DWORD>(sizeof(file) / sizeof(file[0]));
  dialog.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY;
  if (!::GetOpenFileNameW(&dialog)) return std::nullopt;
  return ui::win32::Narrow(file);
}

}  // namespace app::win32
