/*
 * Answers the boxes from queues filled beforehand and records them twice: in typed lists, and in
 * one transcript that keeps the order across kinds. Questions and recovery offers share NextAnswer
 * but draw on separate queues.
 */
#include "ui/ScriptedUi.h"

namespace ui {

// The queue is taken by reference so that an answer, once given, is gone; an empty queue is no
// error.
bool ScriptedUi::NextAnswer(std::deque<bool>& queue) {
  if (queue.empty()) return default_answer_;
  const bool answer = queue.front();
  queue.pop_front();
  return answer;
}

void ScriptedUi::ShowMessageBox(std::int32_t kind, const std::string& text) {
  messages_.push_back({kind, text});
  transcript.push_back("message " + std::to_string(kind) + ": " + text);
}

bool ScriptedUi::ShowInformationOffering(const std::string& text, const std::string& action) {
  ShowMessageBox(kInformation, text);
  offered_.push_back(action);
  // The default answer plays no part here: with nothing queued the action is not pressed, even
  // when the default is Yes.
  if (action_answers_.empty()) return false;
  const bool press = action_answers_.front();
  action_answers_.pop_front();
  return press;
}

bool ScriptedUi::AskQuestion(std::int32_t kind, const std::string& text) {
  const bool answer = NextAnswer(answers_);
  questions_.push_back({kind, text, answer});
  transcript.push_back("question " + std::to_string(kind) + ": " + text);
  return answer;
}

bool ScriptedUi::AskRecovery(const RecoveryOffer& offer) {
  const bool answer = NextAnswer(recovery_answers_);
  recoveries_.push_back({offer, answer});
  transcript.push_back("recovery: " + offer.file_name);
  return answer;
}

void ScriptedUi::EndOperation() {
  // Counted and recorded first, since nothing after the throw runs.
  ++end_operation_calls_;
  transcript.push_back("end operation");
  throw OperationEnded{};
}

}  // namespace ui
