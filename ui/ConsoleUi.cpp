#include "ui/ConsoleUi.h"

#include <iostream>

#include "platform/text.h"

namespace ui {

namespace {

const char* KindPrefix(std::int32_t kind) {
  switch (kind) {
    case kInformation: return "Information: ";
    case kError: return "Error: ";
    case kWarning: return "Warning: ";
    default: return "Message: ";
  }
}

const char* AnswerText(bool yes) { return yes ? " [Yes]" : " [No]"; }

}  // namespace

ConsoleUi::ConsoleUi(bool answer_yes, std::ostream* out, bool restore_saved)
    : out_(out != nullptr ? *out : std::cerr), answer_yes_(answer_yes), restore_saved_(restore_saved) {}

void ConsoleUi::ShowMessageBox(std::int32_t kind, const std::string& text) {
  out_ << KindPrefix(kind) << platform::Cp874ToUtf8(text) << std::endl;
}

bool ConsoleUi::AskQuestion(std::int32_t kind, const std::string& text) {
  out_ << "Confirm: " << platform::Cp874ToUtf8(text) << AnswerText(answer_yes_) << std::endl;
  return answer_yes_;
}

bool ConsoleUi::AskRecovery(const RecoveryOffer& offer) {
  out_ << "Confirm: a file left by an interrupted repair was found: " << platform::Cp874ToUtf8(offer.file_name)
       << " (" << platform::Cp874ToUtf8(offer.saved_size) << "), the file in use has "
       << platform::Cp874ToUtf8(offer.regular_size) << ". Move it back into place" << AnswerText(restore_saved_)
       << std::endl;
  if (!offer.details.empty()) out_ << platform::Cp874ToUtf8(offer.details) << std::endl;
  return restore_saved_;
}

void ConsoleUi::EndOperation() { throw OperationEnded{}; }

}  // namespace ui
