#include "app/VendorImport.h"

#include "datasets/AccountFiles.h"
#include "datasets/Conversions.h"
#include "filer/MyFiler.h"
#include "isam/status.h"
#include "platform/interrupt.h"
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

bool VendorFileStore::Contains(std::string_view code) {
  std::int32_t record_number = 0;
  FilerFind(VendorFile(), 1, record_number, code);
  return FilerOK;
}

void VendorFileStore::Add(std::string_view code, RowResult& result) {
  std::int32_t record_number = 0;
  FilerAdd(VendorFile(), datasets::BuildVendorKey, 2, record_number, VendorBuffer().bytes());
  if (FilerOK) {
    result.outcome = RowOutcome::kAdded;
    result.record = record_number;
    return;
  }
  // Key 2 allows duplicates: a duplicate can only be key 1, the code stored
  // in other letter case.
  if (LastFilerAddCode() == isam::kDuplicateKey) {
    result.outcome = RowOutcome::kOtherCaseStored;
    result.engine_code = isam::kDuplicateKey;
    return;
  }
  FilerFailure(LastFilerAddCode(), platform::Utf8ToCp874("ไม่สามารถบันทึกเจ้าหนี้รหัส ") + std::string(code) +
                                       platform::Utf8ToCp874(" ได้ (แถวที่ ") + std::to_string(result.row) + ")");
}

RowResult ImportVendorRow(const SheetGrid& grid, int row, VendorStore& store) {
  RowResult result;
  result.row = row;
  const std::string_view code = grid.Cell(0, row);
  if (code.empty()) {
    result.outcome = RowOutcome::kEmptyCode;
  } else if (code.size() > kMaxCodeLength) {
    result.outcome = RowOutcome::kCodeTooLong;
  } else if (store.Contains(code)) {
    result.outcome = RowOutcome::kAlreadyStored;
  } else {
    FillVendorRecord(grid, row);
    store.Add(code, result);
  }
  return result;
}

void ImportAllRows(const SheetGrid& grid, VendorStore& store, ImportLog& log, const ImportProgress& progress) {
  const int rows = grid.RowCount();
  int row = 1;
  try {
    for (; row < rows; ++row) {
      if (platform::InterruptRequested() != platform::InterruptKind::kNone) {
        log.RecordNotReached(row, rows);
        log.SetStop({ImportStopReason::kInterrupted, row, 0});
        return;
      }
      if (progress) progress(row, rows - 1);
      log.Record(ImportVendorRow(grid, row, store));
    }
  } catch (const SheetNumberError&) {
    log.Record({row, RowOutcome::kNotANumber, 0, 0});
    log.RecordNotReached(row + 1, rows);
    log.SetStop({ImportStopReason::kSheetError, row, 0});
    throw;
  } catch (const ui::OperationEnded&) {
    if (LastFilerStop() == FilerStop::kDeclined) {
      log.Record({row, RowOutcome::kNotReached, 0, 0});
      log.SetStop({ImportStopReason::kDeclined, row, 0});
    } else {
      log.Record({row, RowOutcome::kRefused, 0, LastFilerFailureCode()});
      log.SetStop({ImportStopReason::kEngineFailure, row, LastFilerFailureCode()});
    }
    log.RecordNotReached(row + 1, rows);
    throw;
  }
}

void ImportAllRows(const SheetGrid& grid, ImportCounts& counts) {
  VendorFileStore store;
  ImportLog log;
  try {
    ImportAllRows(grid, store, log);
  } catch (...) {
    counts = log.counts();
    throw;
  }
  counts = log.counts();
}

}  // namespace app
