/*
 * Puts plain procedures between logic code and the installed Ui, and turns failure codes into
 * words. The box procedures fetch CurrentUi() at each call, so a newly installed Ui takes effect
 * at once, and they test its quit flag before forwarding. Lock-wait notices and the two ways of
 * stopping go through without that test. Failure texts come from two switch tables, the OS error's
 * first and the engine code's second, and platform::Say turns the chosen pair into one text.
 */
#include "ui/Messages.h"

#include <iostream>
#include <vector>

#include "config/StartupFolders.h"
#include "config/TextFile.h"
#include "platform/files.h"
#include "platform/language.h"
#include "platform/text.h"

namespace ui {

void ShowMessageBox(std::int32_t kind, const std::string& text) {
  Ui& ui = CurrentUi();
  if (ui.QuitRequested()) return;
  ui.ShowMessageBox(kind, text);
}

void ShowInformation(const std::string& text) { ShowMessageBox(kInformation, text); }
void ShowError(const std::string& text) { ShowMessageBox(kError, text); }

std::string WithQuestionMark(const std::string& text) {
  // The empty test must come first, because back() on an empty string is undefined; empty text
  // becomes "?".
  if (!text.empty() && (text.back() == '?' || text.back() == '.')) return text;
  return text + "?";
}

bool AskQuestion(std::int32_t kind, const std::string& text) {
  Ui& ui = CurrentUi();
  // Refusing before the Ui is reached means that a ScriptedUi neither records the question nor
  // uses up a queued answer.
  if (ui.QuitRequested()) return false;
  return ui.AskQuestion(kind, WithQuestionMark(text));
}

bool AskYesNo(const std::string& text) { return AskQuestion(kQuestion, text); }

// Forwarded even after a quit request, so that the empty name ending a wait still reaches the Ui.
void TellLockWait(const std::string& file_block) { CurrentUi().ShowLockWait(file_block); }

bool AskRecovery(const RecoveryOffer& offer) {
  Ui& ui = CurrentUi();
  if (ui.QuitRequested()) return false;
  return ui.AskRecovery(offer);
}

namespace {

constexpr std::string_view kHeaderPrefix = "%ERROR%";

// Makes the remembered directory current again however the reading ends.
class CurrentDirectoryRestorer {
 public:
  CurrentDirectoryRestorer() : saved_(platform::CurrentDirectory()) {}
  ~CurrentDirectoryRestorer() {
    if (!saved_.empty()) platform::ChangeDirectory(saved_);
  }
  // A copy would change the directory a second time when it was destroyed.
  CurrentDirectoryRestorer(const CurrentDirectoryRestorer&) = delete;
  CurrentDirectoryRestorer& operator=(const CurrentDirectoryRestorer&) = delete;

 private:
  std::string saved_;
};

}  // namespace

void ShowErrorExplanation(std::uint16_t code, std::ostream& out) {
  // The whole directory is remembered: the suite's 60-character field could
  // not restore a longer one.
  CurrentDirectoryRestorer restore;
  const std::string& start_dir = config::paths().StartDir;
  // Must come after `restore` is constructed, which remembers the directory as it was before this
  // change. Its destructor then covers the early return and the throw below as well.
  if (!start_dir.empty()) platform::ChangeDirectory(start_dir);

  constexpr const char* kMessageFile = "QXERROR.MSG";
  std::vector<std::string> lines;
  bool opened = false;
  const std::uint32_t rc = config::ReadTextLines(kMessageFile, lines, 1, &opened);
  if (rc != platform::kOk) {
    // Missing, locked or no access: quietly nothing. A failure after the open is a read error.
    if (opened) throw config::FileError(rc, kMessageFile);
    return;
  }

  // For code 75 this is "%ERROR%75". The whole line is compared, since a prefix test would also
  // accept "%ERROR%750".
  const std::string header = std::string(kHeaderPrefix) + std::to_string(code);
  bool found = false;
  for (const std::string& line : lines) {
    if (!found) {
      found = line == header;
    } else if (line.starts_with(kHeaderPrefix)) {
      // Only the first matching section is written: any later header ends the loop, even one that
      // repeats the same code.
      break;
    } else {
      out << platform::Cp874ToUtf8(line) << '\n';
    }
  }
  out.flush();
}

void ShowErrorExplanation(std::uint16_t code) { ShowErrorExplanation(code, std::cout); }

namespace {

// A null `thai` means that there are no words for the number; FailureInWords tests it before
// turning to the engine code.
platform::TextTwin OsErrorWords(std::uint32_t os_error) {
  switch (os_error) {
    case 39: case platform::kDiskFull:
      return {"ดิสก์เต็ม", "the disk is full"};
    case platform::kAccessDenied: case 65:
      return {"ไม่มีสิทธิ์เข้าถึงแฟ้ม", "access to the file is denied"};
    case platform::kWriteProtect:
      return {"ดิสก์ถูกป้องกันการเขียน", "the disk is write-protected"};
    case platform::kSharingViolation: case platform::kLockViolation:
      return {"แฟ้มถูกโปรแกรมอื่นใช้อยู่", "another program is using the file"};
    case 51: case platform::kBadNetPath: case 59: case 64: case 67: case 121: case 240: case 1231: case 1232:
    case 1236:
      return {"การเชื่อมต่อเครือข่ายกับเครื่องที่เก็บแฟ้มขาดหาย", "the network connection to the computer that holds the files was lost"};
    case 21:
      return {"ไดรฟ์ไม่พร้อมใช้งาน", "the drive is not ready"};
    case 23: case 29: case 30: case platform::kGeneralFailure: case 1117:
      return {"อุปกรณ์อ่าน/เขียนแฟ้มผิดพลาด", "the device failed to read or write the file"};
    case platform::kFileNotFound: case platform::kPathNotFound:
      return {"ไม่พบแฟ้มหรือโฟลเดอร์", "the file or folder was not found"};
    default:
      return {nullptr, nullptr};
  }
}

// Reached only when the OS error gave no words: 10075 with OS error 112 reads as a full disk, and
// with 0 as a file that cannot be written.
platform::TextTwin EngineCodeWords(std::int32_t code) {
  switch (code) {
    case 10065:
      return {"แฟ้มเปิดแบบอ่านอย่างเดียว เขียนไม่ได้", "the file is open read-only and cannot be written"};
    case 10306: case 10330: case 10355: case 10397: case 10398: case 10399:
      return {"แฟ้มถูกโปรแกรมอื่นล็อคอยู่", "another program has the file locked"};
    case 10110:
      return {"ไดรฟ์ไม่พร้อมใช้งาน", "the drive is not ready"};
    case 9903:
      return {"ไม่พบแฟ้ม", "the file was not found"};
    case 10070:
      return {"อ่านแฟ้มไม่ได้", "the file cannot be read"};
    case 10075:
      return {"เขียนแฟ้มไม่ได้", "the file cannot be written"};
    default:
      return {nullptr, nullptr};
  }
}

}  // namespace

std::string FailureInWords(std::int32_t engine_code, std::uint32_t os_error) {
  // An OS error passed in wins over one carried by the code. With 9532 and 0 the number becomes
  // 32, a file in use; the bounds keep the difference within 0 to 399, so the cast never meets a
  // negative.
  if (os_error == 0 && engine_code >= 9500 && engine_code <= 9899) os_error = static_cast<std::uint32_t>(engine_code - 9500);
  platform::TextTwin words = OsErrorWords(os_error);
  if (words.thai == nullptr) words = EngineCodeWords(engine_code);
  return words.thai != nullptr ? platform::Say(words) : std::string();
}

// FailureInWords changes only its own copy of `os_error`, so a number it derived is not listed
// here: 9532 with 0 and no code text gives the words and "(9532)".
std::string FailureNamed(std::int32_t engine_code, const std::string& code_text, std::uint32_t os_error) {
  const std::string words = FailureInWords(engine_code, os_error);
  const std::string code = std::to_string(engine_code);
  if (words.empty()) return code_text.empty() ? code : code + ": " + code_text;
  std::string numbers = code + (code_text.empty() ? "" : ": " + code_text);
  if (os_error != 0) numbers += ", I/O error " + std::to_string(os_error);
  return words + " (" + numbers + ")";
}

// The flag belongs to the Ui object, so after SetUi installs another one, ApplicationEndRequested
// reports that object's flag.
void RequestApplicationEnd() { CurrentUi().RequestQuit(); }
bool ApplicationEndRequested() { return CurrentUi().QuitRequested(); }

// Declared [[noreturn]], so coming back to the caller would be undefined behaviour.
void EndOperation() {
  CurrentUi().EndOperation();
  // A Ui that forgot to unwind must not let the failed operation go on.
  throw OperationEnded{};
}

}  // namespace ui
