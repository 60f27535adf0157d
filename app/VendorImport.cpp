#include "app/VendorImport.h"

#include <algorithm>
#include <exception>
#include <optional>

#include "app/ImportTexts.h"
#include "app/SheetDates.h"
#include "datasets/AccountFiles.h"
#include "datasets/Conversions.h"
#include "filer/MyFiler.h"
#include "isam/status.h"
#include "platform/environment.h"
#include "platform/interrupt.h"
#include "app/ImportCancel.h"
#include "platform/text.h"
#include "ui/Ui.h"

namespace app {
namespace {

constexpr std::size_t kMaxCodeLength = 10;

bool IsControlCharacter(char c) { return static_cast<unsigned char>(c) < 0x20 || c == '\x7F'; }

// Why a code skips its row before any lookup, or nullopt for a usable code.
std::optional<RowOutcome> UnusableCode(std::string_view code) {
  if (code.empty()) return RowOutcome::kEmptyCode;
  if (code.size() > kMaxCodeLength) return RowOutcome::kCodeTooLong;
  if (std::any_of(code.begin(), code.end(), IsControlCharacter)) return RowOutcome::kControlCharacter;
  return std::nullopt;
}

constexpr std::uint8_t kDefaultVendorType = 1;
constexpr std::int32_t kMaxVendorType = 60;

FileBlock* VendorFile() { return datasets::AccountFileBlock(datasets::AccountFile::kApFile01); }

std::uint8_t VendorTypeOf(std::string_view cell) {
  if (cell.empty()) return kDefaultVendorType;
  const std::int32_t type = datasets::TextToInt(cell);
  if (type < 1 || type > kMaxVendorType) return kDefaultVendorType;
  return static_cast<std::uint8_t>(type);
}

// The stored form of a date cell, or nothing (app/SheetDates.h).
std::optional<std::string> StoredDateOf(std::string_view cell) { return ReadSheetDate(cell).stored; }

std::string CannotStoreText(std::string_view code, int row) {
  return platform::Say(texts::kCannotStoreVendor, {code, std::to_string(UserRowNumber(row))});
}

// Half the retry pause of a lock: a start that took this long waited.
constexpr std::int64_t kWaitedMs = 32;

std::int64_t SystemClock() { return static_cast<std::int64_t>(platform::MonotonicMilliseconds()); }

// The rows of the batch in hand, told to the log only once the batch's adds
// are stored (or, in a row-by-row run, at once).
class BatchRun {
 public:
  BatchRun(const SheetGrid& grid, VendorStore& store, ImportLog& log, const ImportBatching& batching)
      : grid_(grid), store_(store), log_(log), shared_(batching),
        alone_(batching.alone != nullptr ? *batching.alone : batching), pace_(shared_), alone_pace_(alone_),
        clock_(batching.clock != nullptr ? batching.clock : SystemClock) {}

  // Handles one row; ends the batch when it is full or its time is up.
  void Row(int row) {
    in_hand_ = row;
    const std::string_view code = grid_.Cell(0, row);
    if (!store_.InBatch() && !UnusableCode(code)) {
      // The lookup is the first step that needs the lock: the batch opens
      // here, and its time counts from the lock taken. Taking it costs a few
      // round trips of its own on a file server (the lock, the in-use mark,
      // the news of the others), which belong to the hold: they count too,
      // unless the start waited (for another program's lock, or to leave
      // the others their turn); then the hold counts from the lock taken.
      const std::int64_t asked = clock_();
      store_.BeginBatch(code, row);
      const std::int64_t got = clock_();
      batch_started_ = got - asked < kWaitedMs ? asked : got;
      alone_batch_ = store_.BatchAlone();
    }
    RowResult result = ImportVendorRow(grid_, row, store_);
    in_hand_ = 0;
    pending_.push_back(result);
    if (!store_.InBatch()) return Tell();
    if (static_cast<int>(pending_.size()) >= Pace().RowLimit() || clock_() - batch_started_ >= Limits().ms) End();
  }

  // Ends the open batch (its adds are then stored), lets the pace learn how
  // long it held the lock, and tells its rows.
  void End() {
    if (store_.InBatch()) {
      // A batch opened by a row that then stopped the run (a column-12 stop)
      // has nothing pending: the row in hand names it.
      const auto first = FirstAdd();
      const int row = first != pending_.end() ? first->row : pending_.empty() ? in_hand_ : pending_.back().row;
      store_.EndBatch(grid_.Cell(0, row), row);
      Pace().Ended(static_cast<int>(pending_.size()), clock_() - batch_started_);
    }
    Tell();
  }

  // After ui::OperationEnded (a failure report, or a No): records the stop
  // and every row from it on. The rows of a batch whose adds were not
  // stored are not told as added: the run stops at its first add.
  void Ended(int rows) {
    const int in_hand = in_hand_ != 0 ? in_hand_ : (pending_.empty() ? 0 : pending_.back().row + 1);
    if (LastFilerStop() == FilerStop::kDeclined) {
      Tell();
      log_.Record({in_hand, RowOutcome::kNotReached, 0, 0});
      log_.SetStop({ImportStopReason::kDeclined, in_hand, 0});
      log_.RecordNotReached(in_hand + 1, rows);
      return;
    }
    const std::int32_t code = LastFilerFailureCode();
    int stop = in_hand;
    if (!store_.LastBatchStored()) {
      auto first = FirstAdd();
      if (first == pending_.end() && in_hand_ == 0 && !pending_.empty()) first = pending_.end() - 1;
      if (first != pending_.end()) {
        stop = first->row;
        pending_.erase(first, pending_.end());
      }
    }
    Tell();
    if (stop >= rows) return;
    log_.Record({stop, RowOutcome::kRefused, 0, code});
    log_.SetStop({ImportStopReason::kEngineFailure, stop, code});
    log_.RecordNotReached(stop + 1, rows);
  }

 private:
  // The limits and pace of the batch in hand.
  const ImportBatching& Limits() const { return alone_batch_ ? alone_ : shared_; }
  BatchPace& Pace() { return alone_batch_ ? alone_pace_ : pace_; }

  std::vector<RowResult>::iterator FirstAdd() {
    return std::find_if(pending_.begin(), pending_.end(),
                        [](const RowResult& r) { return r.outcome == RowOutcome::kAdded; });
  }
  void Tell() {
    for (const RowResult& r : pending_) log_.Record(r);
    pending_.clear();
  }

  const SheetGrid& grid_;
  VendorStore& store_;
  ImportLog& log_;
  const ImportBatching& shared_;
  const ImportBatching& alone_;
  BatchPace pace_;
  BatchPace alone_pace_;
  bool alone_batch_ = false;
  std::int64_t (*clock_)();
  std::vector<RowResult> pending_;
  std::int64_t batch_started_ = 0;
  int in_hand_ = 0;  // the row being handled, 0 between rows
};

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

void VendorFileStore::BeginBatch(std::string_view code, int row) {
  if (!batched_) return;
  FilerBeginBatch(VendorFile(), datasets::BuildVendorKey, 2);
  if (!FilerOK) FilerFailure(LastFilerAddCode(), CannotStoreText(code, row));
}

bool VendorFileStore::InBatch() const { return batched_ && FilerInBatch(VendorFile()); }

bool VendorFileStore::BatchAlone() const { return InBatch() && FilerBatchAlone(); }

void VendorFileStore::EndBatch(std::string_view code, int row) {
  if (!InBatch()) return;
  if (!FilerEndBatch(VendorFile())) FilerFailure(LastFilerAddCode(), CannotStoreText(code, row));
}

bool VendorFileStore::LastBatchStored() const { return !batched_ || FilerLastBatchStored(); }

void VendorFileStore::Sync() { FilerSync(VendorFile()); }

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
  if (LastFilerAddCode() == kFilerFileLimit) {
    FilerFailure(kFilerFileLimit, CannotStoreText(code, result.row) + "\n" + FilerFileLimitText("APFILE01"));
  }
  FilerFailure(LastFilerAddCode(), CannotStoreText(code, result.row));
}

RowResult ImportVendorRow(const SheetGrid& grid, int row, VendorStore& store) {
  RowResult result;
  result.row = row;
  const std::string_view code = grid.Cell(0, row);
  if (const std::optional<RowOutcome> skip = UnusableCode(code)) {
    result.outcome = *skip;
  } else if (store.Contains(code)) {
    result.outcome = RowOutcome::kAlreadyStored;
  } else {
    FillVendorRecord(grid, row);
    store.Add(code, result);
  }
  return result;
}

void ImportAllRows(const SheetGrid& grid, VendorStore& store, ImportLog& log, const ImportProgress& progress,
                   const ImportBatching& batching) {
  const int rows = grid.RowCount();
  BatchRun run(grid, store, log, batching);
  int row = 1;
  std::exception_ptr sheet_error;
  try {
    for (; row < rows; ++row) {
      if (platform::InterruptRequested() != platform::InterruptKind::kNone ||
          ImportStopWanted([&run] { run.End(); })) {
        run.End();
        log.RecordNotReached(row, rows);
        log.SetStop({ImportStopReason::kInterrupted, row, 0});
        store.Sync();
        return;
      }
      if (progress) progress(row, rows - 1);
      run.Row(row);
    }
    run.End();
    store.Sync();
    return;
  } catch (const SheetNumberError&) {
    sheet_error = std::current_exception();
  } catch (const ui::OperationEnded&) {
    run.Ended(rows);
    throw;
  }
  // A column-12 stop: the rows before it are stored first.
  try {
    run.End();
    store.Sync();
  } catch (const ui::OperationEnded&) {
    run.Ended(rows);
    throw;
  }
  log.Record({row, RowOutcome::kNotANumber, 0, 0});
  log.RecordNotReached(row + 1, rows);
  log.SetStop({ImportStopReason::kSheetError, row, 0});
  std::rethrow_exception(sheet_error);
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
