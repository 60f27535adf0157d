/*
 * Turns the result of an import job into a box, an exit code and the window's next step.
 * TellImportEnding picks the box by the ending; a failure goes on to the repair offer, and a done
 * import with an undo record may go on to TakeBackFromFinalBox. The boxes take code page 874, so
 * lines that come as UTF-8 are converted here.
 */
#include "app/ImportEnding.h"

#include <cstdio>

#include "app/CompanySession.h"
#include "app/ImportUndo.h"
#include "app/UndoTexts.h"
#include "app/VendorRepair.h"
#include "platform/text.h"
#include "ui/Messages.h"
#include "ui/Ui.h"

namespace app {
namespace {

// After the failure's box: the repair when the vendor file calls for it.
AfterImport AfterFailure(const std::string& company_dir, const RepairWaiting& waiting, int& exit_code) {
  // When the vendor file needs no rebuild, the failure ends the program with the exit code already
  // set.
  if (!VendorFileNeedsRepair()) return AfterImport::kClosed;
  // The failure's close of the window has closed the company's files; the
  // rebuild needs them closed in any case (it holds the vendor file alone).
  CloseCompanySession();
  // Either callback may be empty; the wrappers let the repair call both without asking.
  const auto show = [&waiting] { if (waiting.show) waiting.show(); };
  const auto end = [&waiting] { if (waiting.end) waiting.end(); };
  if (!OfferVendorRepair(company_dir, show, end)) return AfterImport::kClosed;
  ui::CurrentUi().MainWindowOpenedAgain();
  // Replaces the failure's code that TellImportEnding stored before the call.
  exit_code = 0;
  return AfterImport::kReopened;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += (text.empty() ? "" : "\n") + platform::Utf8ToCp874(line);
  return text;
}

}  // namespace

void TakeBackFromFinalBox(const std::string& company_dir, const std::string& undo_record) {
  const ui::cli::Language thai = ui::cli::Language::kThai;
  const UndoQuestion ask = [&](const UndoRecord& record) {
    // The folder goes to UTF-8 for the text to be filled in, and the finished question back to
    // code page 874.
    return ui::AskYesNo(platform::Utf8ToCp874(ui::cli::Say(
        thai, ui::cli::Text::kUndoQuestion, {platform::Cp874ToUtf8(company_dir), std::to_string(record.vendors.size())})));
  };
  const UndoOutcome outcome = TakeBackImport(company_dir, undo_record, false, ask);
  // After a No nothing was taken back, so there is no outcome to tell.
  if (outcome.result == UndoResult::kDeclined) return;
  std::vector<std::string> lines;
  if (outcome.Changed()) lines = UndoVendorLines(outcome, false, thai);
  for (const std::string& line : UndoResultLines(outcome, company_dir, thai)) lines.push_back(line);
  if (outcome.result == UndoResult::kDone) {
    ui::ShowInformation(Joined(lines));
  } else {
    ui::ShowError(Joined(lines));
  }
}

AfterImport TellImportEnding(const ImportJobResult& result, const std::string& company_dir,
                             const RepairWaiting& waiting, int& exit_code) {
  // Set before the switch, because the failure case may put it back to 0.
  exit_code = result.exit_code;
  switch (result.end) {
    case ImportJobResult::End::kNumberError:
      ui::ShowError(result.message);
      return AfterImport::kStay;
    case ImportJobResult::End::kDeclined:
      ui::ShowMessageBox(ui::kWarning, result.message);
      return AfterImport::kClosed;
    case ImportJobResult::End::kFailure:
      ui::ShowError(result.message);
      return AfterFailure(company_dir, waiting, exit_code);
    case ImportJobResult::End::kInterrupted:
      std::fprintf(stderr, "%s\n", platform::Cp874ToUtf8(result.message).c_str());
      std::fflush(stderr);
      return AfterImport::kClose;
    case ImportJobResult::End::kCancelled:
      ui::ShowMessageBox(ui::kWarning, result.message);
      return AfterImport::kClose;
    case ImportJobResult::End::kNotSaved:
      ui::ShowError(result.message);
      return AfterImport::kClose;
    case ImportJobResult::End::kDone:
      // An empty record means there is nothing to take back, so the box has no second button.
      if (result.undo_record.empty()) {
        ui::ShowInformation(result.message);
      } else if (!ui::ApplicationEndRequested() &&
                 ui::CurrentUi().ShowInformationOffering(result.message, kTakeBackCaption)) {
        TakeBackFromFinalBox(company_dir, result.undo_record);
      }
      return AfterImport::kClose;
  }
  return AfterImport::kClose;
}

}  // namespace app
