// A Ui for tests: records every message, question and recovery offer, in
// order, and answers from queues.
//
// Questions take the next queued answer, else the default answer; recovery
// offers take the next queued recovery answer, else the default answer.
// EndOperation counts the call and throws OperationEnded. The texts are
// recorded as the Ui received them (after the question mark rule).
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "ui/Ui.h"

namespace ui {

class ScriptedUi : public Ui {
 public:
  struct Message {
    std::int32_t kind;
    std::string text;
  };
  struct Question {
    std::int32_t kind;
    std::string text;
    bool answer;
  };
  struct Recovery {
    RecoveryOffer offer;
    bool answer;
  };
  // One line per call in the order of the calls: "message <kind>: <text>",
  // "question <kind>: <text>", "recovery: <temporary name>", "end operation".
  std::vector<std::string> transcript;

  explicit ScriptedUi(bool default_answer = false) : default_answer_(default_answer) {}

  void QueueAnswer(bool yes) { answers_.push_back(yes); }
  void QueueRecoveryAnswer(bool yes) { recovery_answers_.push_back(yes); }
  // The answer of the next information box offering an action (recorded as
  // a message of kind 1, the action in `offered`): true presses the action.
  void QueueActionAnswer(bool press) { action_answers_.push_back(press); }
  const std::vector<std::string>& offered() const { return offered_; }
  void SetDefaultAnswer(bool yes) { default_answer_ = yes; }
  // As a command line whose answers were given in advance.
  void SetAttended(bool attended) { attended_ = attended; }
  bool Attended() const override { return attended_; }
  // As a window program, which offers the repair itself.
  void SetOffersRepair(bool offers) { offers_repair_ = offers; }
  bool OffersRepair() const override { return offers_repair_; }

  // The lock waits told, in order ("" for each end of one); not in the transcript.
  std::vector<std::string> lock_waits;
  void ShowLockWait(const std::string& file_block) override { lock_waits.push_back(file_block); }

  const std::vector<Message>& messages() const { return messages_; }
  const std::vector<Question>& questions() const { return questions_; }
  const std::vector<Recovery>& recoveries() const { return recoveries_; }
  int end_operation_calls() const { return end_operation_calls_; }
  // Queued answers not used yet.
  std::size_t unused_answers() const { return answers_.size() + recovery_answers_.size(); }

  void ShowMessageBox(std::int32_t kind, const std::string& text) override;
  bool AskQuestion(std::int32_t kind, const std::string& text) override;
  bool AskRecovery(const RecoveryOffer& offer) override;
  bool ShowInformationOffering(const std::string& text, const std::string& action) override;
  void EndOperation() override;

 private:
  bool NextAnswer(std::deque<bool>& queue);

  bool default_answer_;
  std::deque<bool> answers_;
  std::deque<bool> recovery_answers_;
  std::deque<bool> action_answers_;
  std::vector<std::string> offered_;
  std::vector<Message> messages_;
  std::vector<Question> questions_;
  std::vector<Recovery> recoveries_;
  int end_operation_calls_ = 0;
  bool attended_ = true;
  bool offers_repair_ = false;
};

}  // namespace ui
