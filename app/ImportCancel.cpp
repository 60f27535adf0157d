/*
 * Keeps the stop requests of one run in a single shared state that the window sets and the row
 * loop reads through ImportStopWanted.
 */
#include "app/ImportCancel.h"

#include "platform/text.h"
#include "ui/Messages.h"

namespace app {

namespace {

struct StopState {
  bool cancelled = false;
  bool close_asked = false;
};

StopState& State() {
  static StopState state;
  return state;
}

}  // namespace

void ClearImportStop() { State() = {}; }
void RequestImportCancel() { State().cancelled = true; }
void RequestImportClose() { State().close_asked = true; }
bool ImportCancelled() { return State().cancelled; }

bool ImportStopWanted(const std::function<void()>& settle) {
  StopState& state = State();
  // An earlier cancel wins over a pending close, so no question is asked.
  if (state.cancelled) return true;
  if (!state.close_asked) return false;
  // Cleared before the question opens, so that a close asked for while it is open is kept for the
  // next call.
  state.close_asked = false;
  if (settle) settle();
  // A warning question: No, the answer that changes nothing, is the default.
  if (ui::AskQuestion(ui::kQuestionWarning, CloseDuringImportQuestion())) state.cancelled = true;
  return state.cancelled;
}

std::string CloseDuringImportQuestion() {
  return platform::Utf8ToCp874(
      "กำลังนำเข้าข้อมูลอยู่\n"
      "Yes: หยุดก่อนแถวถัดไป แถวที่นำเข้าแล้วยังอยู่ในแฟ้ม แล้วจึงแจ้งผลและปิดโปรแกรม\n"
      "No: นำเข้าต่อไป\n"
      "ต้องการหยุดการนำเข้าและปิดโปรแกรมหรือไม่?");
}

}  // namespace app
