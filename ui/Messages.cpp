#include "ui/Messages.h"

#include <iostream>
#include <vector>

#include "config/StartupFolders.h"
#include "config/TextFile.h"
#include "platform/files.h"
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
  if (!text.empty() && (text.back() == '?' || text.back() == '.')) return text;
  return text + "?";
}

bool AskQuestion(std::int32_t kind, const std::string& text) {
  Ui& ui = CurrentUi();
  if (ui.QuitRequested()) return false;
  return ui.AskQuestion(kind, WithQuestionMark(text));
}

bool AskYesNo(const std::string& text) { return AskQuestion(kQuestion, text); }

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

  const std::string header = std::string(kHeaderPrefix) + std::to_string(code);
  bool found = false;
  for (const std::string& line : lines) {
    if (!found) {
      found = line == header;
    } else if (line.starts_with(kHeaderPrefix)) {
      break;
    } else {
      out << platform::Cp874ToUtf8(line) << '\n';
    }
  }
  out.flush();
}

void ShowErrorExplanation(std::uint16_t code) { ShowErrorExplanation(code, std::cout); }

void RequestApplicationEnd() { CurrentUi().RequestQuit(); }
bool ApplicationEndRequested() { return CurrentUi().QuitRequested(); }

void EndOperation() {
  CurrentUi().EndOperation();
  // A Ui that forgot to unwind must not let the failed operation go on.
  throw OperationEnded{};
}

}  // namespace ui
