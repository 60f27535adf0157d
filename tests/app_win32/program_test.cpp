// impvnd.exe as its user meets it: started in an installation folder, driven
// through window messages from this test process (every wait a bounded poll
// for a window of the program's process), from the company dialog to the
// final message on a real company folder; a refused sheet; the recovery
// question; the single-run guard.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/win32/impvndmain.h"
#include "company/win32/QX_OpenCompany.h"
#include "filer/win32/QX_FixRecov.h"
#include "platform/text.h"
#include "tests/support/vendor_index_damage.h"
#include "ui/win32/QX_AnswerYes.h"
#include "ui/win32/QX_DisplayMessage.h"
#include "ui/win32/WinText.h"
#include "ui/win32/WindowPoll.h"

namespace {

namespace fs = std::filesystem;
using app::win32::TForm1;
using namespace ui::win32;

// In milliseconds, as WaitForSingleObject takes it: the longest ExitCode waits for the program to
// end.
constexpr DWORD kProgramEnd = 30000;

// Takes a UTF-8 literal to wide text by way of code page 874, the bytes in which the tests write
// their Thai sheets and the company list.
std::wstring Thai(const char* utf8) { return Widen(platform::Utf8ToCp874(utf8)); }

// A window's text read through the window itself (also an edit control of
// another process).
std::wstring TextOf(HWND window) {
  // WM_GETTEXT counts the closing null, so at most 4095 characters come back. The zeroed buffer
  // turns a failed send into an empty string.
  wchar_t text[4096] = {};
  ::SendMessageW(window, WM_GETTEXT, 4096, reinterpret_cast<LPARAM>(text));
  return text;
}

// The label of a box: its one static control that is not an icon.
std::wstring LabelOf(HWND box) {
  // A box that is not yet shown gives an empty string, because IsWindowVisible also asks for
  // visible parents.
  for (HWND label : ChildrenOfClass(box, L"Static")) {
    // The static types are values within SS_TYPEMASK, not separate flags, so the masked style is
    // compared with SS_ICON instead of tested for a bit.
    if ((::GetWindowLongPtrW(label, GWL_STYLE) & SS_TYPEMASK) != SS_ICON && ::IsWindowVisible(label)) {
      return TextOf(label);
    }
  }
  return {};
}

// Posted, not sent: the key passes through the program's message loop like a typed one, and the
// test is not held up while the program handles it. It goes to the given control, whether or not
// that has the focus.
void Enter(HWND target) { ::PostMessageW(target, WM_KEYDOWN, VK_RETURN, 0); }

// Gives each test its own folder tree and its own run of the program. The usual order is
// WriteSheet, Start, ChooseCompany, LoadTypedSheet, the boxes and then ExitCode; Wait and ExitCode
// depend on the process_ that Start fills.
class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static int counter = 0;
    // The process id keeps test programs running side by side apart, and the counter keeps the
    // tests of one program apart, as in ivprog-<pid>-1 and ivprog-<pid>-2.
    root_ = fs::temp_directory_path() /
            ("ivprog-" + std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(++counter));
    // Three folders under one root: "install" is the program's current folder, "appdata" becomes
    // its APPDATA and "co" is the company. Sheets lie in the root itself.
    fs::create_directories(root_ / "install");
    fs::create_directories(root_ / "appdata");
    fs::create_directories(root_ / "co");
    std::ofstream(root_ / "co" / "APINFO.DAT", std::ios::binary) << std::string(1487, '\0');
    // The installation's company list: one company.
    std::ofstream(root_ / "install" / "USERDRV.INI", std::ios::binary)
        << platform::Utf8ToCp874("บริษัทตัวอย่าง จำกัด;") << Narrow((root_ / "co").wstring()) << "\r\n";
  }
  void TearDown() override {
    // The handle is null when no process was created, or after a test has closed it and cleared
    // process_.
    if (process_.hProcess != nullptr) {
      // A wait of 0 just asks whether the program still runs, as it does when a test stops at a
      // failed assertion. It has to end before the folder is removed, since files it holds open
      // could not be deleted.
      if (::WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) ::TerminateProcess(process_.hProcess, 99);
      ::CloseHandle(process_.hProcess);
      ::CloseHandle(process_.hThread);
    }
    // With an error code, remove_all reports a failure there instead of throwing out of the
    // teardown.
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  // The lines must already be in the sheet's code page. Binary mode writes them unchanged and
  // keeps "\r\n" from becoming "\r\r\n".
  void WriteSheet(const std::string& name, const std::vector<std::string>& lines) {
    std::ofstream out(root_ / name, std::ios::binary);
    for (const std::string& line : lines) out << line << "\r\n";
  }
  // Fifteen columns counted from 0: the code is column 0, the name column 1 and the vendor type
  // column 7. The plain figures are fillers that give their own position.
  static std::string Header() {
    return platform::Utf8ToCp874("รหัสเจ้าหนี้,ชื่อเจ้าหนี้/ร้านค้า,2,3,4,5,6,ประเภทเจ้าหนี้,8,9,10,11,12,13,14");
  }

  // APPDATA is set in this test process before CreateProcessW, which hands the environment on
  // because its environment argument is null.
  void Start() {
    ::SetEnvironmentVariableW(L"APPDATA", (root_ / "appdata").wstring().c_str());
    const std::wstring program = Widen(IMPVND_BIN_DIR "/impvnd.exe");
    // The quotes keep a path with spaces in one piece. The string is not const because
    // CreateProcessW may write into the command line it is given.
    std::wstring command = L"\"" + program + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    ASSERT_TRUE(::CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                 (root_ / "install").wstring().c_str(), &startup, &process_))
        << ::GetLastError();
  }
  // Looks only at windows of the started process, so a window of the same class elsewhere on the
  // desktop does not match. Callers check for null, which means that no such window came in time.
  HWND Wait(const wchar_t* window_class) { return WaitForWindow(window_class, nullptr, process_.dwProcessId); }
  // The program's exit code once it has ended; -1 when it is still running.
  long ExitCode() {
    // A failed wait gives -1 too, so a test that expects 0 fails in either case.
    if (::WaitForSingleObject(process_.hProcess, kProgramEnd) != WAIT_OBJECT_0) return -1;
    DWORD code = 0;
    ::GetExitCodeProcess(process_.hProcess, &code);
    return static_cast<long>(code);
  }
  // Chooses the one company of the list.
  void ChooseCompany() {
    // No row is picked first: the click relies on what the dialog itself has selected in its list
    // of one.
    HWND dialog = Wait(company::win32::kCompanyDialogClass);
    ASSERT_NE(dialog, nullptr);
    ::PostMessageW(::GetDlgItem(dialog, company::win32::TForm_OpenCompany::kSelectId), BM_CLICK, 0, 0);
  }
  // The main window with `sheet` typed into its field and loaded by Enter,
  // as a user types it: once the window is up with the focus in the field.
  HWND LoadTypedSheet(const std::string& sheet) {
    // Returns as soon as Enter is posted, not when the sheet is loaded. The caller must then wait
    // for "Import" to be enabled or for a box. The sheet need not exist, which is how a refusal is
    // provoked.
    HWND main = Wait(app::win32::kMainWindowClass);
    if (main == nullptr) return nullptr;
    HWND field = ::GetDlgItem(main, TForm1::kFieldId);
    if (!WaitUntil([&] { return FocusInThreadOf(main) == field; })) {
      // ADD_FAILURE and a null result, because the ASSERT macros can stand only in functions that
      // return void.
      ADD_FAILURE() << "the sheet's field never had the keyboard focus";
      return nullptr;
    }
    // Kept in a variable because the message passes a pointer to it. The text is sent, not posted,
    // so it is in the field before Enter arrives.
    const std::wstring path = (root_ / sheet).wstring();
    ::SendMessageW(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()));
    Enter(field);
    return main;
  }

  fs::path root_;
  // Zeroed, so that a null hProcess tells TearDown there is nothing to end or close.
  PROCESS_INFORMATION process_{};
};

TEST_F(ProgramTest, WholeJobFromTheCompanyDialogToTheFinalMessage) {
  // Three data rows with two codes: the second V001 is the one repeated row that the question
  // counts below.
  WriteSheet("vendors.csv", {Header(), platform::Utf8ToCp874("V001,ร้านหนึ่ง,,,,,,1,,,,,0,,"),
                             platform::Utf8ToCp874("V002,ร้านสอง,,,,,,1,,,,,0,,"), "V001,Again,,,,,,1,,,,,0,,"});
  Start();
  ChooseCompany();
  HWND main = LoadTypedSheet("vendors.csv");
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(TextOf(main), (root_ / "co").wstring());
  HWND import = ::GetDlgItem(main, TForm1::kImportId);
  // The enabled button is the sign that the sheet has been loaded; a click before that would come
  // too early.
  ASSERT_TRUE(WaitUntil([import] { return ::IsWindowEnabled(import) != FALSE; }));
  ::PostMessageW(import, BM_CLICK, 0, 0);

  // The question before writing: the company, what the sheet holds.
  HWND question = Wait(kQuestionBoxClass);
  ASSERT_NE(question, nullptr);
  const std::wstring asked = LabelOf(question);
  // The text looked for stops at the opening bracket, so what the program puts inside it is left
  // open.
  EXPECT_NE(asked.find(Thai("เข้าบริษัท บริษัทตัวอย่าง จำกัด (")), std::wstring::npos) << Narrow(asked);
  EXPECT_NE(asked.find(Thai("แฟ้มมีแถวข้อมูล 3 แถว")), std::wstring::npos);
  EXPECT_NE(asked.find(Thai("รหัสซ้ำกับแถวก่อนหน้าในแฟ้ม 1 แถว")), std::wstring::npos);
  Enter(::GetDlgItem(question, TForm_AskForYesNo::kYesId));

  HWND done = Wait(kMessageBoxClass);
  ASSERT_NE(done, nullptr);
  EXPECT_EQ(TextOf(done), L"Information");
  const std::wstring text = LabelOf(done);
  // rfind from position 0 with the result 0 means "starts with". The line break is part of the
  // comparison, so the first line must hold this sentence and no more.
  EXPECT_EQ(text.rfind(Thai("การทำงานเสร็จเรียบร้อยแล้ว") + L"\r\n", 0), 0u) << Narrow(text);
  EXPECT_NE(text.find(L"vendors-result-"), std::wstring::npos);
  Enter(::GetDlgItem(done, TForm_DisplayMessage::kOkId));
  EXPECT_EQ(ExitCode(), 0);

  // SetUp put only APINFO.DAT into the company folder, so this file was made by the program.
  EXPECT_TRUE(fs::exists(root_ / "co" / "APFILE01.DAT"));
  int reports = 0, undo_records = 0;
  for (const auto& entry : fs::directory_iterator(root_)) {
    // The report and its undo record share this prefix and lie beside the sheet; the sheet itself
    // and the three folders are passed over here.
    if (entry.path().filename().wstring().rfind(L"vendors-result-", 0) != 0) continue;
    // The import's undo record beside its report (the box named it).
    if (entry.path().extension() == L".undo") {
      ++undo_records;
      EXPECT_NE(text.find(entry.path().filename().wstring()), std::wstring::npos) << Narrow(text);
      continue;
    }
    ++reports;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    EXPECT_NE(content.str().find("V002"), std::string::npos);
    EXPECT_NE(content.str().find("already-stored"), std::string::npos);
  }
  EXPECT_EQ(reports, 1);
  EXPECT_EQ(undo_records, 1);
}

// "Take back this import" in the done box: the question names the company
// and the count, and the vendor file comes back as it was before the import.
TEST_F(ProgramTest, TakeBackThisImportFromTheDoneBox) {
  WriteSheet("vendors.csv", {Header(), "V001,one,,,,,,1,,,,,0,,", "V002,two,,,,,,1,,,,,0,,"});
  Start();
  ChooseCompany();
  HWND main = LoadTypedSheet("vendors.csv");
  ASSERT_NE(main, nullptr);
  // Reads the bytes as they are; a file that cannot be opened gives an empty string.
  const auto read = [](const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
  };
  // Taken before "Import" is clicked: this is the state that taking the import back has to
  // restore, byte for byte, in both the data and the index file.
  const std::string data = read(root_ / "co" / "APFILE01.DAT"), index = read(root_ / "co" / "APFILE01.IX");
  HWND import = ::GetDlgItem(main, TForm1::kImportId);
  ASSERT_TRUE(WaitUntil([import] { return ::IsWindowEnabled(import) != FALSE; }));
  ::PostMessageW(import, BM_CLICK, 0, 0);
  HWND question = Wait(kQuestionBoxClass);
  ASSERT_NE(question, nullptr);
  Enter(::GetDlgItem(question, TForm_AskForYesNo::kYesId));

  HWND done = Wait(kMessageBoxClass);
  ASSERT_NE(done, nullptr);
  // GetDlgItem gives null when the box has no such button, so this also proves that the done box
  // offers the action.
  HWND take_back = ::GetDlgItem(done, TForm_DisplayMessage::kActionId);
  ASSERT_NE(take_back, nullptr);
  EXPECT_EQ(TextOf(take_back), L"Take back this import");
  ::PostMessageW(take_back, BM_CLICK, 0, 0);
  HWND sure = Wait(kQuestionBoxClass);
  ASSERT_NE(sure, nullptr);
  const std::wstring asked = LabelOf(sure);
  // Two vendors, one for each data row of the sheet.
  EXPECT_NE(asked.find(Thai("ลบเจ้าหนี้ 2 ราย")), std::wstring::npos) << Narrow(asked);
  Enter(::GetDlgItem(sure, TForm_AskForYesNo::kYesId));
  HWND told = Wait(kMessageBoxClass);
  ASSERT_NE(told, nullptr);
  EXPECT_NE(LabelOf(told).find(Thai("ยกเลิกแล้ว: ระเบียน 1 เจ้าหนี้ V001")), std::wstring::npos) << Narrow(LabelOf(told));
  Enter(::GetDlgItem(told, TForm_DisplayMessage::kOkId));
  EXPECT_EQ(ExitCode(), 0);
  EXPECT_EQ(read(root_ / "co" / "APFILE01.DAT"), data);
  EXPECT_EQ(read(root_ / "co" / "APFILE01.IX"), index);
}

TEST_F(ProgramTest, RefusedSheetSaysWhyAndImportStaysDisabled) {
  // Eleven columns, against the fifteen of Header().
  WriteSheet("narrow.csv", {"a,b,c,d,e,f,g,h,i,j,k", "1,2,3,4,5,6,7,8,9,10,11"});
  Start();
  ChooseCompany();
  HWND main = LoadTypedSheet("narrow.csv");
  ASSERT_NE(main, nullptr);
  HWND refused = Wait(kMessageBoxClass);
  ASSERT_NE(refused, nullptr);
  EXPECT_EQ(TextOf(refused), L"Error");
  EXPECT_EQ(LabelOf(refused).rfind(L"Can not load file.\r\n", 0), 0u) << Narrow(LabelOf(refused));
  Enter(::GetDlgItem(refused, TForm_DisplayMessage::kOkId));
  // The button is looked at after the box has closed, so the check sees the state the user is left
  // with.
  ASSERT_TRUE(WaitForWindowGone(refused));
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(main, TForm1::kImportId)));
  ::PostMessageW(::GetDlgItem(main, TForm1::kExitId), BM_CLICK, 0, 0);
  EXPECT_EQ(ExitCode(), 0);
}

TEST_F(ProgramTest, AfterABoxTheKeyboardFocusIsWhereItWas) {
  // The row stops after the name, and the sheet is still expected to load: "Import" becomes
  // enabled further down.
  WriteSheet("vendors.csv", {Header(), "V001,one"});
  Start();
  ChooseCompany();
  // No such file was written, so loading it brings up a box while the focus is in the field.
  HWND main = LoadTypedSheet("missing.csv");
  ASSERT_NE(main, nullptr);
  HWND field = ::GetDlgItem(main, TForm1::kFieldId);
  HWND refused = Wait(kMessageBoxClass);
  ASSERT_NE(refused, nullptr);
  Enter(::GetDlgItem(refused, TForm_DisplayMessage::kOkId));
  ASSERT_TRUE(WaitForWindowGone(refused));
  ASSERT_TRUE(WaitUntil([&] { return FocusInThreadOf(main) == field; })) << "the field had the focus before the box";

  // The question before writing answered No: back on "Import", nothing written.
  LoadTypedSheet("vendors.csv");
  HWND import = ::GetDlgItem(main, TForm1::kImportId);
  ASSERT_TRUE(WaitUntil([import] { return ::IsWindowEnabled(import) != FALSE; }));
  // Loading a sheet is expected to move the focus from the field to "Import", so that Enter there
  // is the next step.
  ASSERT_TRUE(WaitUntil([&] { return FocusInThreadOf(main) == import; }));
  Enter(import);
  HWND question = Wait(kQuestionBoxClass);
  ASSERT_NE(question, nullptr);
  ::PostMessageW(::GetDlgItem(question, TForm_AskForYesNo::kNoId), BM_CLICK, 0, 0);
  // The first question must be gone before the next one is awaited, or the search by class could
  // find the old box again.
  ASSERT_TRUE(WaitForWindowGone(question));
  ASSERT_TRUE(WaitUntil([&] { return FocusInThreadOf(main) == import; }));
  // Up/Down and Enter work at once: Enter on "Import" asks again.
  Enter(import);
  question = Wait(kQuestionBoxClass);
  ASSERT_NE(question, nullptr);
  ::PostMessageW(::GetDlgItem(question, TForm_AskForYesNo::kNoId), BM_CLICK, 0, 0);
  ASSERT_TRUE(WaitForWindowGone(question));
  // The size in units of 2322 bytes: one unit is there before any vendor is, so a vendor written
  // by mistake would give 2.
  EXPECT_EQ(fs::file_size(root_ / "co" / "APFILE01.DAT") / 2322, 1u) << "no vendor written";
  ::PostMessageW(::GetDlgItem(main, TForm1::kExitId), BM_CLICK, 0, 0);
  EXPECT_EQ(ExitCode(), 0);
  // An undo record would be caught as well, since its name also holds "-result-".
  for (const auto& entry : fs::directory_iterator(root_)) {
    EXPECT_EQ(entry.path().filename().wstring().find(L"-result-"), std::wstring::npos) << "no report";
  }
}

TEST_F(ProgramTest, AHeldSheetSaysWhy) {
  WriteSheet("vendors.csv", {Header(), "V001,one"});
  // Share mode 0 makes other attempts to open the sheet fail for as long as this handle is open,
  // as when another program has it locked.
  HANDLE held = ::CreateFileW((root_ / "vendors.csv").wstring().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  // CreateFileW reports failure with INVALID_HANDLE_VALUE, not with null.
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  Start();
  ChooseCompany();
  HWND main = LoadTypedSheet("vendors.csv");
  ASSERT_NE(main, nullptr);
  HWND box = Wait(kMessageBoxClass);
  ASSERT_NE(box, nullptr);
  const std::wstring text = LabelOf(box);
  EXPECT_EQ(text.rfind(L"Cannot open file ", 0), 0u) << Narrow(text);
  EXPECT_NE(text.find(Thai("แฟ้มนี้เปิดอยู่ในโปรแกรมอื่น")), std::wstring::npos) << Narrow(text);
  EXPECT_NE(text.find(Thai("ปิดแฟ้มในโปรแกรมนั้นแล้วลองใหม่อีกครั้ง")), std::wstring::npos);
  ::CloseHandle(held);
  Enter(::GetDlgItem(box, TForm_DisplayMessage::kOkId));
  ASSERT_TRUE(WaitForWindowGone(box));
  // The field had the keyboard focus before the box and has it again.
  HWND field = ::GetDlgItem(main, TForm1::kFieldId);
  EXPECT_TRUE(WaitUntil([&] { return FocusInThreadOf(main) == field; }));
  ::PostMessageW(::GetDlgItem(main, TForm1::kExitId), BM_CLICK, 0, 0);
  EXPECT_EQ(ExitCode(), 0);
}

TEST_F(ProgramTest, RecoveryQuestionAnsweredNoEndsTheProgramWithTheFilesAsTheyWere) {
  // Plain filler, not real vendor files. The different sizes, 3000 and 2000, tell the two apart in
  // the dialog and in the checks at the end.
  std::ofstream(root_ / "co" / "APFILE01.SAV", std::ios::binary) << std::string(3000, 'S');
  std::ofstream(root_ / "co" / "APFILE01.DAT", std::ios::binary) << std::string(2000, 'D');
  Start();
  ChooseCompany();
  // The question comes after the company is chosen, since the files it asks about lie in that
  // company's folder.
  HWND question = Wait(filer::win32::kRecoveryDialogClass);
  ASSERT_NE(question, nullptr);
  EXPECT_EQ(TextOf(question), L"Attention!");
  EXPECT_NE(FindControl(question, L"Static", L"APFILE01.SAV"), nullptr);
  EXPECT_NE(FindControl(question, L"Static", L"3,000 byte(s)"), nullptr);
  ::PostMessageW(FindControl(question, L"Button", L"&No"), BM_CLICK, 0, 0);
  // What was left as it was, and that the next start asks again.
  HWND told = Wait(kMessageBoxClass);
  ASSERT_NE(told, nullptr);
  const std::wstring text = LabelOf(told);
  EXPECT_NE(text.find(Thai("ท่านเลือก No: ไม่ได้เปลี่ยนแฟ้มใดเลย")), std::wstring::npos) << Narrow(text);
  EXPECT_NE(text.find(L"APFILE01.SAV"), std::wstring::npos);
  EXPECT_NE(text.find(Thai("โปรแกรมจะถามเรื่องแฟ้มนี้อีกครั้ง")), std::wstring::npos);
  Enter(::GetDlgItem(told, TForm_DisplayMessage::kOkId));
  EXPECT_EQ(ExitCode(), 0);
  // Both sizes are as written above: answering No neither restored the saved file nor removed it.
  EXPECT_EQ(fs::file_size(root_ / "co" / "APFILE01.SAV"), 3000u);
  EXPECT_EQ(fs::file_size(root_ / "co" / "APFILE01.DAT"), 2000u);
  EXPECT_EQ(WaitForWindow(app::win32::kMainWindowClass, nullptr, process_.dwProcessId, 0), nullptr);
}

// Waits for the next box of `box_class`, presses the button `button` and
// waits until the box is gone; returns its text (empty when none came).
std::wstring AnswerBox(DWORD process, const wchar_t* box_class, int button) {
  // The text is read before the button is pressed, because the window is gone afterwards. Waiting
  // for it to go matters when several boxes of one class follow each other: the next call could
  // otherwise read the same box again.
  HWND box = WaitForWindow(box_class, nullptr, process);
  if (box == nullptr) return {};
  const std::wstring text = LabelOf(box);
  Enter(::GetDlgItem(box, button));
  // A box that does not close counts as no answer, so callers can test for an empty string alone.
  if (!WaitForWindowGone(box)) return {};
  return text;
}

// The vendor file meets a damaged index page in the middle of an import
// (test_support::EmptyLastLeafOfKey1): the failure's boxes, the ending with
// what was stored, then the repair's question; Yes repairs, and the window
// comes back ready to import the rest.
TEST_F(ProgramTest, AVendorFileThatFailsInTheMiddleOfAnImportIsRepairedFromTheBox) {
  std::vector<std::string> first{Header()};
  // D1000 to D1299: with four digits throughout, the codes sort as text in the order of their
  // numbers.
  for (int n = 1000; n < 1300; ++n) first.push_back("D" + std::to_string(n) + ",vendor");
  WriteSheet("first.csv", first);
  // The codes are chosen by where they sort. A001 to A003 come before the D codes and are stored;
  // Z001 comes after them and meets the emptied last leaf. Counting the header as row 1, Z001 is
  // row 5, and only Z002 in row 6 is not reached.
  WriteSheet("more.csv", {Header(), "A001,one", "A002,two", "A003,three", "Z001,four", "Z002,five"});
  // 300 vendors first: key 1 of two levels.
  Start();
  ChooseCompany();
  HWND main = LoadTypedSheet("first.csv");
  ASSERT_NE(main, nullptr);
  HWND import = ::GetDlgItem(main, TForm1::kImportId);
  ASSERT_TRUE(WaitUntil([import] { return ::IsWindowEnabled(import) != FALSE; }));
  ::PostMessageW(import, BM_CLICK, 0, 0);
  ASSERT_FALSE(AnswerBox(process_.dwProcessId, kQuestionBoxClass, TForm_AskForYesNo::kYesId).empty());
  ASSERT_FALSE(AnswerBox(process_.dwProcessId, kMessageBoxClass, TForm_DisplayMessage::kOkId).empty());
  // The program must have ended before its index file is changed from outside.
  ASSERT_EQ(ExitCode(), 0);
  ::CloseHandle(process_.hProcess);
  ::CloseHandle(process_.hThread);
  // Cleared after the handles are closed, so that TearDown does not close them a second time if
  // the next start fails.
  process_ = {};
  ASSERT_TRUE(test_support::EmptyLastLeafOfKey1(root_ / "co" / "APFILE01.IX"));

  Start();
  ChooseCompany();
  main = LoadTypedSheet("more.csv");
  ASSERT_NE(main, nullptr);
  import = ::GetDlgItem(main, TForm1::kImportId);
  ASSERT_TRUE(WaitUntil([import] { return ::IsWindowEnabled(import) != FALSE; }));
  ::PostMessageW(import, BM_CLICK, 0, 0);
  // Taken after the second Start, which gave process_ a new process id.
  const DWORD process = process_.dwProcessId;
  ASSERT_FALSE(AnswerBox(process, kQuestionBoxClass, TForm_AskForYesNo::kYesId).empty());
  // The failure report: the engine's code, then the row and the repair.
  EXPECT_EQ(AnswerBox(process, kMessageBoxClass, TForm_DisplayMessage::kOkId),
            L"10010: File defect, that can be corrected by reindexing");
  const std::wstring report = AnswerBox(process, kMessageBoxClass, TForm_DisplayMessage::kOkId);
  EXPECT_NE(report.find(Thai("ไม่สามารถบันทึกเจ้าหนี้รหัส Z001 ได้ (แถวที่ 5)")), std::wstring::npos) << Narrow(report);
  // The ending: what was stored, the report, what comes next.
  const std::wstring ending = AnswerBox(process, kMessageBoxClass, TForm_DisplayMessage::kOkId);
  EXPECT_NE(ending.find(Thai("การนำเข้าหยุดที่แถว 5 เพราะเกิดข้อผิดพลาด 10010")), std::wstring::npos) << Narrow(ending);
  // A001, A002 and A003; the failed Z001 is counted neither here nor among the rows not reached.
  EXPECT_NE(ending.find(Thai("เพิ่มเจ้าหนี้ 3 ราย")), std::wstring::npos);
  EXPECT_NE(ending.find(Thai("ไม่ได้นำเข้า เพราะหยุดก่อนถึง 1 แถว")), std::wstring::npos);
  EXPECT_NE(ending.find(L"more-result-"), std::wstring::npos);
  EXPECT_NE(ending.find(Thai("ทำต่อ: ซ่อมแฟ้มเจ้าหนี้ APFILE01 (คำถามถัดไป)")), std::wstring::npos);
  const std::wstring question = AnswerBox(process, kQuestionBoxClass, TForm_AskForYesNo::kYesId);
  EXPECT_NE(question.find(Thai("Yes: ซ่อมตอนนี้")), std::wstring::npos) << Narrow(question);
  const std::wstring outcome = AnswerBox(process, kMessageBoxClass, TForm_DisplayMessage::kOkId);
  EXPECT_NE(outcome.find(Thai("ซ่อมแฟ้มเจ้าหนี้ APFILE01 เรียบร้อยแล้ว")), std::wstring::npos) << Narrow(outcome);
  // The 300 vendors of the first sheet and the 3 stored before the failure.
  EXPECT_NE(outcome.find(Thai("เจ้าหนี้ในแฟ้มหลังซ่อม 303 ราย")), std::wstring::npos);

  // The same window again, ready: Import reads the sheet again and adds the rest.
  ASSERT_TRUE(WaitUntil([main] { return ::IsWindowVisible(main) != FALSE; }));
  ASSERT_TRUE(WaitUntil([import] { return ::IsWindowEnabled(import) != FALSE; }));
  ::PostMessageW(import, BM_CLICK, 0, 0);
  ASSERT_FALSE(AnswerBox(process, kQuestionBoxClass, TForm_AskForYesNo::kYesId).empty());
  const std::wstring done = AnswerBox(process, kMessageBoxClass, TForm_DisplayMessage::kOkId);
  EXPECT_EQ(done.rfind(Thai("การทำงานเสร็จเรียบร้อยแล้ว"), 0), 0u) << Narrow(done);
  // All five rows are read again: Z001 and Z002 are added, and the three A codes are skipped as
  // already stored.
  EXPECT_NE(done.find(Thai("เพิ่มเจ้าหนี้ 2 ราย")), std::wstring::npos);
  EXPECT_NE(done.find(Thai("ข้าม เพราะมีรหัสนี้อยู่แล้ว 3 แถว")), std::wstring::npos);
  EXPECT_EQ(ExitCode(), 0);
  // 300 + 3 + 2 = 305 vendors, and the one unit that a file without vendors already has.
  EXPECT_EQ(fs::file_size(root_ / "co" / "APFILE01.DAT") / 2322, 306u);
  // A saved copy left behind would make the next start ask the recovery question.
  EXPECT_FALSE(fs::exists(root_ / "co" / "APFILE01.SAV"));
}

TEST_F(ProgramTest, HeldSingleRunGuardSaysWhyAndEnds) {
  // The guard file lies in the installation folder, which is the program's current folder. It is
  // created and held without sharing before the program starts.
  const std::wstring guard = (root_ / "install" / "scpbat32.dat").wstring();
  HANDLE held = ::CreateFileW(guard.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  Start();
  HWND box = Wait(kMessageBoxClass);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(TextOf(box), L"Error");
  EXPECT_NE(LabelOf(box).find(L"scpbat32.dat"), std::wstring::npos);
  // A last argument of 0 looks once without waiting. The error box is still open here, so the
  // guard is seen to stop the program before the company dialog.
  EXPECT_EQ(WaitForWindow(company::win32::kCompanyDialogClass, nullptr, process_.dwProcessId, 0), nullptr);
  Enter(::GetDlgItem(box, TForm_DisplayMessage::kOkId));
  // Being turned away by the guard is still an ordinary end with code 0. The file stays held until
  // the program has ended.
  EXPECT_EQ(ExitCode(), 0);
  ::CloseHandle(held);
}

}  // namespace
