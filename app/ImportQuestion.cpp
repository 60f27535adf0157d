/*
 * Prepares an import up to the user's answer, without writing. PrepareImport loads the sheet into
 * the grid, looks for warnings with LookUpInVendorFile as the lookup, counts the rows with
 * SummariseSheet and asks the question built by ImportQuestionText. A sheet that is not accepted
 * ends this before any lookup or question. The lookup relies on the engine's status left by the
 * find just before it, so no other engine call may come between them.
 */
#include "app/ImportQuestion.h"

#include <string_view>
#include <unordered_set>

#include "app/ImportOutcome.h"
#include "datasets/AccountFiles.h"
#include "datasets/Conversions.h"
#include "filer/MyFiler.h"
#include "isam/isam.h"
#include "isam/status.h"
#include "platform/text.h"
#include "ui/Messages.h"

namespace app {
namespace {

std::string Thai(const char* utf8) { return platform::Utf8ToCp874(utf8); }

constexpr std::size_t kLongestCode = 10;
// Limits how much of a bad column-12 cell is quoted, so that a long text cannot swell the question
// box.
constexpr std::size_t kShownTextBytes = 40;

std::string CountLine(const char* before, std::int64_t n, const char* after) {
  return Thai(before) + GroupedCount(n) + Thai(after);
}

}  // namespace

CodeLookup LookUpInVendorFile(std::string_view upper_code) {
  FileBlock* vendors = datasets::AccountFileBlock(datasets::AccountFile::kApFile01);
  // With no file block there is nothing to search, and the code counts as not stored rather than
  // unknown.
  if (vendors == nullptr) return CodeLookup::kNotStored;
  std::int32_t record_number = 0;
  const std::string key(upper_code);
  // No lock question here: a lock held past the wait leaves the count
  // incomplete, and the import that follows asks when it meets it.
  FilerFindWithoutQuestion(vendors, 1, record_number, key);
  if (FilerOK) return CodeLookup::kStored;
  // Error group 2 is the one failure answered with kUnknown; any other unsuccessful find counts as
  // not stored.
  return IsamErrorGroup() == 2 ? CodeLookup::kUnknown : CodeLookup::kNotStored;
}

SheetSummary SummariseSheet(const SheetGrid& grid) {
  SheetSummary s;
  std::unordered_set<std::string> codes;
  // Row 0 is the header, so the data starts at 1; this also leaves 0 free to mean "none" in
  // first_not_a_number.
  for (int row = 1; row < grid.RowCount(); ++row) {
    ++s.rows;
    const std::string_view code = grid.Cell(0, row);
    if (code.empty()) {
      ++s.empty_code;
    } else if (code.size() > kLongestCode) {
      ++s.code_too_long;
    } else if (!codes.insert(datasets::UpperAscii(code)).second) {
      ++s.repeated_code;
    }
    // Once a bad number is found, column 12 is not read again, but the loop goes on for the code
    // counts.
    if (s.first_not_a_number == 0) {
      const NumberReading reading = ReadSheetNumberChecked(grid.Cell(12, row), config::UserLocale());
      if (!reading.ok()) {
        s.first_not_a_number = row;
        s.not_a_number_text = std::string(grid.Cell(12, row).substr(0, kShownTextBytes));
        s.not_a_number_reason = NumberProblemText(reading.problem);
      }
    }
  }
  return s;
}

std::int64_t VendorsHeldNow() {
  return IsamSlotsInUse(datasets::AccountFileBlock(datasets::AccountFile::kApFile01));
}

std::string ImportQuestionText(const ImportTarget& t, const SheetSummary& s, const SheetQuestionParts& parts) {
  std::string text = Thai("นำเข้าเจ้าหนี้จากแฟ้ม ") + t.sheet_path + "\n";
  // The name brings its own trailing space, so an unnamed company leaves just the folder in
  // brackets.
  text += Thai("เข้าบริษัท ") + (t.company_name.empty() ? "" : t.company_name + " ") + "(" + t.company_dir + ")\n";
  text += CountLine("ขณะนี้บริษัทนี้มีเจ้าหนี้ ", t.vendors_now, " ราย\n");
  text += CountLine("แฟ้มมีแถวข้อมูล ", s.rows, " แถว (ไม่นับแถวหัวตาราง)\n");
  text += CountLine("  ไม่มีรหัสเจ้าหนี้ ", s.empty_code, " แถว (จะข้าม)\n");
  text += CountLine("  รหัสยาวเกิน 10 ไบต์ ", s.code_too_long, " แถว (จะข้าม)\n");
  text += CountLine("  รหัสซ้ำกับแถวก่อนหน้าในแฟ้ม ", s.repeated_code, " แถว (จะไม่เพิ่มซ้ำ)\n");
  if (s.first_not_a_number != 0) {
    text += Thai("  คอลัมน์ M ของแถว ") + GroupedCount(UserRowNumber(s.first_not_a_number)) + " \"" +
            s.not_a_number_text + Thai("\" ไม่ใช่ตัวเลข") +
            (s.not_a_number_reason.empty() ? "" : " (" + s.not_a_number_reason + ")") +
            Thai(": การนำเข้าจะหยุดที่แถวนี้ ถ้ารหัสของแถวนี้ยังไม่มีอยู่\n");
  }
  // The preview and the warnings are joined as they come, so each must end with its own line break
  // or the next line runs into it.
  text += parts.preview;
  if (!parts.warnings.empty()) {
    text += Thai("ข้อควรตรวจ:\n") + parts.warnings;
    // This sentence stands inside the warnings block: a doubtful layout without any warning text
    // would not show it.
    if (parts.layout_doubtful)
      text += Thai("หัวตารางไม่เหมือนแม่แบบ: ตรวจตัวอย่างข้างบนว่าข้อมูลตรงช่อง ก่อนตอบ Yes (ปุ่มเริ่มต้นคือ No)\n");
  }
  text += Thai("Yes: เริ่มนำเข้า    No: กลับไปหน้าต่างหลักโดยไม่บันทึกอะไรเลย\n");
  text += Thai("ต้องการนำเข้าหรือไม่?");
  return text;
}

BeforeImport PrepareImport(SheetGrid& grid, const ImportTarget& target) {
  BeforeImport before;
  before.load = LoadVendorSheet(grid, target.sheet_path);
  if (before.load.kind != SheetLoadResult::Kind::kAccepted) {
    before.gate = BeforeImport::Gate::kSheetProblem;
    return before;
  }
  // The lookups for the warnings run before the box opens, on the grid just loaded, so the
  // question describes the rows that would be imported.
  const SheetWarnings warnings = FindSheetWarnings(grid, LookUpInVendorFile);
  const SheetQuestionParts parts{PreviewRowsText(grid), WarningLines(warnings), warnings.LayoutDoubtful()};
  const std::int32_t kind = parts.layout_doubtful ? ui::kQuestionWarning : ui::kQuestion;
  // The gate starts as kGo, and only a No changes it here.
  if (!ui::AskQuestion(kind, ImportQuestionText(target, SummariseSheet(grid), parts)))
    before.gate = BeforeImport::Gate::kDeclined;
  return before;
}

}  // namespace app
