/*
 * Writes each box to one stream as a prefix in the user's language, the text converted from code
 * page 874 to UTF-8 and, for questions, the answer fixed at construction. Nothing is read from
 * input, so no call waits for a reply.
 */
#include "ui/ConsoleUi.h"

#include <iostream>

#include "platform/text.h"
#include "ui/CommandLineTexts.h"

namespace ui {

namespace {

using cli::Say;
using cli::Text;

std::string KindPrefix(std::int32_t kind) {
  switch (kind) {
    case kInformation: return Say(Text::kPrefixInformation);
    case kError: return Say(Text::kPrefixError);
    case kWarning: return Say(Text::kPrefixWarning);
    default: return Say(Text::kPrefixMessage);
  }
}

std::string AnswerText(bool yes) { return Say(yes ? Text::kAnswerYes : Text::kAnswerNo); }

}  // namespace

// A stream passed in is held by reference and must outlive this object.
ConsoleUi::ConsoleUi(bool answer_yes, std::ostream* out, bool restore_saved)
    : out_(out != nullptr ? *out : std::cerr), answer_yes_(answer_yes), restore_saved_(restore_saved) {}

void ConsoleUi::ShowMessageBox(std::int32_t kind, const std::string& text) {
  out_ << KindPrefix(kind) << platform::Cp874ToUtf8(text) << std::endl;
}

bool ConsoleUi::AskQuestion(std::int32_t kind, const std::string& text) {
  out_ << Say(Text::kPrefixConfirm) << platform::Cp874ToUtf8(text) << AnswerText(answer_yes_) << std::endl;
  return answer_yes_;
}

bool ConsoleUi::AskRecovery(const RecoveryOffer& offer) {
  // The converted strings live until the end of this statement, so the views passed to Say stay
  // valid.
  out_ << Say(Text::kPrefixConfirm)
       << Say(Text::kRecoveryQuestion, {platform::Cp874ToUtf8(offer.file_name), platform::Cp874ToUtf8(offer.saved_size),
                                         platform::Cp874ToUtf8(offer.regular_size)})
       << AnswerText(restore_saved_) << std::endl;
  if (!offer.details.empty()) out_ << platform::Cp874ToUtf8(offer.details) << std::endl;
  return restore_saved_;
}

void ConsoleUi::EndOperation() { throw OperationEnded{}; }

}  // namespace ui
