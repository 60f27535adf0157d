// The Ui of the command line (and the default when nothing was installed):
// messages go to standard error as UTF-8 lines with a prefix naming their
// kind; questions and recovery offers are answered by a fixed setting given at
// construction (the command-line importer answers "No" unless told "--yes"),
// and the question with its answer is written too.
#pragma once

#include <iosfwd>

#include "ui/Ui.h"

namespace ui {

class ConsoleUi : public Ui {
 public:
  // `out` defaults to standard error. `restore_saved` answers the recovery
  // offers: moving an older saved file over newer data is never implied by
  // a Yes to the other questions.
  explicit ConsoleUi(bool answer_yes, std::ostream* out = nullptr, bool restore_saved = false);

  void ShowMessageBox(std::int32_t kind, const std::string& text) override;
  bool AskQuestion(std::int32_t kind, const std::string& text) override;
  bool AskRecovery(const RecoveryOffer& offer) override;
  // No window to close: unwinds the operation with OperationEnded.
  void EndOperation() override;
  bool Attended() const override { return false; }

 private:
  std::ostream& out_;
  bool answer_yes_;
  bool restore_saved_;
};

}  // namespace ui
