#include "app/VendorImport.h"

#include "datasets/AccountFiles.h"
#include "datasets/Conversions.h"
#include "filer/MyFiler.h"
#include "platform/text.h"
#include "ui/Ui.h"

namespace app {
namespace {

constexpr std::size_t kMaxCodeLength = 10;
constexpr std::uint8_t kDefaultVendorType = 1;
constexpr std::int32_t kMaxVendorType = 60;

FileBlock* VendorFile() { return datasets::AccountFileBlock(datasets::AccountFile::kApFile01); }

std::uint8_t VendorTypeOf(std::string_view cell) {
  if (cell.empty()) return kDefaultVendorType;
  const std::int32_t type = datasets::TextToInt(cell);
  if (type < 1 || type > kMaxVendorType) return kDefaultVendorType;
  return static_cast<std::uint8_t>(type);
}

// A date cell of exactly 8 bytes in its stored form, else nothing.
std::optional<std::string> StoredDateOf(std::string_view cell) {
  if (cell.size() != 8) return std::nullopt;
  return datasets::ToStoredDate(cell);
}

}  // namespace

datasets::VendorRecord& VendorBuffer() {
  static datasets::VendorRecord record;
  return record;
}

void FillVendorRecord(const SheetGrid& grid, int row) {
  datasets::VendorRecord& r = VendorBuffer();
  const auto cell = [&](int col) { return grid.Cell(col, row); };
  r.Clear();
  r.SetVendorCode(datasets::UpperAscii(cell(0)));
  r.SetVendorName(cell(1));
  r.SetCol2Text(cell(2));
  r.SetCol3Text(cell(3));
  r.SetCol4Text(cell(4));
  r.SetCol5Text(cell(5));
  r.SetCol6Text(cell(6));
  r.SetVendorType(VendorTypeOf(cell(7)));
  r.SetCol8Text(cell(8));
  r.SetCol9Number(datasets::TextToInt(cell(9)));
  if (const auto date = StoredDateOf(cell(10))) {
    r.SetCol10Date(*date);
  } else {
    r.SetCol10Date(datasets::ToStoredDate(datasets::TodayText()).value_or(""));
  }
  r.SetCol11Number(datasets::TextToInt(cell(11)));
  r.SetCol12Value(grid.Floats(12, row));
  if (const auto date = StoredDateOf(cell(13))) r.SetCol13Date(*date);
  if (const auto date = StoredDateOf(cell(14))) r.SetCol14Date(*date);
}

void ImportVendorRow(const SheetGrid& grid, int row, ImportCounts& counts) {
  ++counts.rows;
  const std::string_view code = grid.Cell(0, row);
  if (code.empty()) {
    ++counts.empty_code;
    return;
  }
  if (code.size() > kMaxCodeLength) {
    ++counts.code_too_long;
    return;
  }
  std::int32_t record_number = 0;
  FilerFind(VendorFile(), 1, record_number, code);
  if (FilerOK) {
    ++counts.known_code;
    return;
  }
  FillVendorRecord(grid, row);
  FilerAdd(VendorFile(), datasets::BuildVendorKey, 2, record_number, VendorBuffer().bytes());
  if (FilerOK) {
    ++counts.added;
  } else if (LastFilerAddCode() == isam::kDuplicateKey) {
    ++counts.refused;
  } else {
    FilerFailure(LastFilerAddCode(), platform::Utf8ToCp874("ไม่สามารถบันทึกเจ้าหนี้รหัส ") + std::string(code) +
                                         platform::Utf8ToCp874(" ได้ (แถวที่ ") + std::to_string(row) + ")");
  }
}

void ImportAllRows(const SheetGrid& grid, ImportCounts& counts) {
  int row = 1;
  const auto stop = [&](ImportStopReason reason, std::int32_t code) {
    counts.stop = {reason, row, code};
    counts.not_reached = grid.RowCount() - 1 - row;
  };
  try {
    for (; row < grid.RowCount(); ++row) ImportVendorRow(grid, row, counts);
  } catch (const SheetError&) {
    stop(ImportStopReason::kSheetError, 0);
    throw;
  } catch (const ui::OperationEnded&) {
    if (LastFilerStop() == FilerStop::kDeclined) {
      stop(ImportStopReason::kDeclined, 0);
    } else {
      stop(ImportStopReason::kEngineFailure, LastFilerFailureCode());
    }
    throw;
  }
}

}  // namespace app
