/*
 * Runs the two callbacks of a selection in turn, the dialog only when the automatic choice returns
 * false without throwing.
 */
#include "company/SelectionRun.h"

#include <exception>
#include <string>

#include "company/CompanySelectionRules.h"
#include "platform/files.h"
#include "platform/text.h"
#include "ui/Messages.h"

namespace company {

bool RunSelection(const SelectionSteps& steps) {
  ClearSelection();
  const std::string noted = platform::CurrentDirectory();
  bool chosen = false;
  try {
    chosen = steps.try_auto_select();
  } catch (const std::exception& error) {
    // Goes back first, so the message already appears with the starting directory current.
    platform::ChangeDirectory(noted);
    ui::ShowError(platform::Utf8ToCp874(error.what()));
    return false;
  }
  platform::ChangeDirectory(noted);
  if (!chosen) chosen = steps.run_dialog();
  return chosen && !SelectedDir().empty();
}

}  // namespace company
