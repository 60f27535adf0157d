/*
 * Tallies the results of single rows and puts them into words: the report's fixed word, the Thai
 * detail sentence and the count lines of the final box. Results come in through Record in sheet
 * order, and RecordNotReached sends the rows left after a stop the same way, so the row list and
 * the counts grow together. The text functions change nothing; they only read a result or the
 * counts. Thai literals are UTF-8 in the source and are converted to code page 874 before other
 * text is joined to them.
 */
#include "app/ImportOutcome.h"

#include "app/ImportTexts.h"
#include "isam/status.h"
#include "platform/text.h"

namespace app {
namespace {

std::string Thai(const char* utf8) { return platform::Utf8ToCp874(utf8); }

}  // namespace

std::string GroupedCount(std::int64_t n) {
  // Negating the lowest 64-bit value directly would overflow, so n + 1 is negated and the missing
  // 1 added as unsigned: -1500 gives 1499, then 1500.
  const std::string digits = std::to_string(n < 0 ? -(n + 1) + 1ull : static_cast<unsigned long long>(n));
  std::string text;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in where the digits still to come are a multiple of three: in "42978" that is i
    // = 2, with three left. The test on i keeps "978" from starting with a comma.
    if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
    text += digits[i];
  }
  return n < 0 ? "-" + text : text;
}

const char* RowOutcomeWord(RowOutcome outcome) {
  switch (outcome) {
    case RowOutcome::kAdded:
      return "added";
    case RowOutcome::kEmptyCode:
      return "empty-code";
    case RowOutcome::kCodeTooLong:
      return "code-too-long";
    case RowOutcome::kControlCharacter:
      return "control-character";
    case RowOutcome::kAlreadyStored:
      return "already-stored";
    case RowOutcome::kOtherCaseStored:
      return "other-case-stored";
    case RowOutcome::kNotANumber:
      return "not-a-number";
    case RowOutcome::kNotReached:
      return "not-reached";
    case RowOutcome::kRefused:
      return "refused";
  }
  // Only a value outside the enumeration gets here; each listed outcome returns above.
  return "refused";
}

void ImportLog::Record(const RowResult& result) {
  rows_.push_back(result);
  ImportCounts& c = counts_;
  // Rows not reached stay out of `rows`, so SheetRows(), the sum of the two, counts each recorded
  // row once.
  if (result.outcome == RowOutcome::kNotReached) {
    ++c.not_reached;
    return;
  }
  ++c.rows;
  switch (result.outcome) {
    case RowOutcome::kAdded:
      ++c.added;
      break;
    case RowOutcome::kEmptyCode:
      ++c.empty_code;
      break;
    case RowOutcome::kCodeTooLong:
      ++c.code_too_long;
      break;
    case RowOutcome::kControlCharacter:
      ++c.control_character;
      break;
    case RowOutcome::kAlreadyStored:
      ++c.known_code;
      break;
    case RowOutcome::kOtherCaseStored:
      ++c.other_case;
      break;
    case RowOutcome::kNotANumber:
      ++c.not_a_number;
      break;
    case RowOutcome::kRefused:
      ++c.refused;
      break;
    // Already handled by the early return; the case only keeps the switch complete.
    case RowOutcome::kNotReached:
      break;
  }
}

void ImportLog::RecordNotReached(std::int32_t first, std::int32_t end) {
  // `end` is exclusive: 5 and 8 record rows 5, 6 and 7, and `first` at or past `end` records
  // nothing.
  for (std::int32_t row = first; row < end; ++row) Record({row, RowOutcome::kNotReached, 0, 0});
}

std::string RowOutcomeDetail(const RowResult& r, bool predicted, std::string_view column12, std::int64_t stop_row) {
  switch (r.outcome) {
    case RowOutcome::kAdded:
      if (predicted) return Thai("จะเพิ่มเป็นเจ้าหนี้รายใหม่ (ทดลองนำเข้า ยังไม่ได้บันทึก)");
      return Thai("เพิ่มเป็นเจ้าหนี้รายใหม่แล้ว ระเบียนที่ ") + std::to_string(r.record);
    case RowOutcome::kEmptyCode:
      return Thai("ไม่มีรหัสเจ้าหนี้ ข้ามแถวนี้");
    case RowOutcome::kCodeTooLong:
      return Thai("รหัสเจ้าหนี้ยาวเกิน 10 ไบต์ ข้ามแถวนี้");
    case RowOutcome::kControlCharacter:
      return Thai("รหัสเจ้าหนี้มีอักขระควบคุม (เช่น NUL) ข้ามแถวนี้");
    case RowOutcome::kAlreadyStored:
      return Thai("มีรหัสเจ้าหนี้นี้อยู่แล้ว ข้ามแถวนี้");
    case RowOutcome::kOtherCaseStored:
      return Thai("มีรหัสเจ้าหนี้เดียวกันที่เขียนด้วยตัวพิมพ์ใหญ่/เล็กต่างกันอยู่แล้ว ไม่ได้เพิ่ม");
    case RowOutcome::kNotANumber:
      // The cell text is joined unconverted because the grid already holds code page 874.
      return Thai("คอลัมน์ M \"") + std::string(column12) + Thai("\" ไม่ใช่ตัวเลข การนำเข้าหยุดที่แถวนี้");
    case RowOutcome::kNotReached:
      // The stop row is a grid row, so 1233 is told as "1,234".
      if (stop_row > 0) return Thai("ไม่ได้นำเข้า เพราะการนำเข้าหยุดที่แถว ") + GroupedCount(UserRowNumber(stop_row));
      return Thai("ไม่ได้นำเข้า เพราะการนำเข้าหยุดก่อนถึงแถวนี้");
    case RowOutcome::kRefused:
      return Thai("ฐานข้อมูลไม่รับแถวนี้: ") + std::to_string(r.engine_code) + ": " + IsamErrorText(r.engine_code);
  }
  return {};
}

std::string ImportCountsText(const ImportCounts& c, bool predicted) {
  namespace t = texts;
  const auto line = [](const platform::TextTwin& twin, std::int64_t n) { return platform::Say(twin, {GroupedCount(n)}); };
  std::string text = line(t::kSheetRows, c.SheetRows());
  // Zero added vendors get a sentence of their own instead of a count of 0.
  if (c.added == 0) {
    text += "\n" + platform::Say(predicted ? t::kNoneWouldBeAdded : t::kNoneAdded);
  } else {
    text += "\n" + line(predicted ? t::kWouldBeAdded : t::kAdded, c.added);
  }
  text += "\n" + line(t::kSkippedEmptyCode, c.empty_code);
  text += "\n" + line(t::kSkippedCodeTooLong, c.code_too_long);
  // This line and the last three appear only when their count is above zero; the other reasons for
  // skipping are listed even at 0.
  if (c.control_character > 0) text += "\n" + line(t::kSkippedControlCharacter, c.control_character);
  text += "\n" + line(t::kSkippedKnownCode, c.known_code);
  text += "\n" + line(t::kSkippedOtherCase, c.other_case);
  if (c.refused > 0) text += "\n" + line(t::kRefusedRows, c.refused);
  if (c.not_a_number > 0) text += "\n" + line(t::kStoppedNotANumber, c.not_a_number);
  if (c.not_reached > 0) text += "\n" + line(t::kNotReachedRows, c.not_reached);
  return text;
}

}  // namespace app
