#include "filer/MyFiler.h"

#include <chrono>
#include <map>
#include <utility>
#include <vector>

#include "company/CompanyChoice.h"
#include "company/CompanySelectionRules.h"
#include "config/TextFile.h"
#include "filer/BatchSchedule.h"
#include "filer/FileBlockRepair.h"
#include "filer/FilerTexts.h"
#include "filer/SavedFileRecovery.h"
#include "isam/checker.h"
#include "isam/engine_file.h"
#include "isam/status.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/language.h"
#include "platform/text.h"
#include "ui/Messages.h"

bool FilerOK = false;
bool FilerSaveMode = false;
bool FilerFlushAfterAdd = false;

namespace {

constexpr std::size_t kMaxKeyLength = 100;
// Creates of a missing fileblock before its failure is reported.
constexpr int kCreateAttempts = 3;
// Engine codes 9500 .. 9899 stand for the operating system's errors 0 .. 399.
constexpr std::int32_t kOsErrorBase = 9500;

// The lock conflicts met one after another by the same operation.
struct ConflictSeries {
  int retries = 0;
  std::int64_t started = 0;  // clock reading at the first conflict
  bool yes_given = false;    // the question was answered Yes during this series
};
ConflictSeries conflicts;

std::int64_t SteadyClock() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
FilerClock filer_clock = SteadyClock;
// The wrapper's flag follows the engine's status here and nowhere else; a
// call whose result the wrapper decides itself sets FilerOK outright.
bool TakeEngineStatus() {
  FilerOK = IsamSuccess;
  return FilerOK;
}

void SystemSleep(std::int64_t milliseconds) { platform::SleepMilliseconds(static_cast<unsigned>(milliseconds)); }
FilerSleep filer_sleep = SystemSleep;

// The batch in progress (one at a time) and how the last one ended.
FileBlock* batch_handle = nullptr;
FilerKeyBuilder batch_key_builder = nullptr;
int batch_key_count = 0;
bool last_batch_published = true;
bool batch_ended_before = false;
filer::BatchSchedule batch_schedule;
std::int64_t batch_lock_requested = 0;
// Whether another workstation has the fileblock of the batches open, asked
// again after kFilerPresenceCheckMs (four lock calls each time).
bool others_present = false;
std::int64_t presence_checked = 0;
// Whether the batch in hand found nobody else with the fileblock open.
bool batch_alone = false;
FilerStop last_stop = FilerStop::kNone;
std::int32_t last_failure_code = 0;
std::uint32_t last_failure_os_error = 0;
std::int32_t last_add_code = 0;

// The fileblock of the operation in progress, for the failure report: the
// name being opened, or the handle being worked on (named at its open).
std::string opening_name;
const FileBlock* operation_handle = nullptr;
std::map<const FileBlock*, std::string> open_names;

std::string OperationFileBlock() {
  if (operation_handle == nullptr) return opening_name;
  const auto it = open_names.find(operation_handle);
  return it == open_names.end() ? std::string() : it->second;
}

// Keys handed to the engine are at most 100 bytes.
std::string CutKey(std::string_view key) { return std::string(key.substr(0, kMaxKeyLength)); }
std::string CutKey(std::string&& key) {
  if (key.size() > kMaxKeyLength) key.resize(kMaxKeyLength);
  return std::move(key);
}

// The company whose files cannot be opened must not be picked on its own at
// the next start. A settings file that cannot be written must not hide the
// failure report that follows, so its error is dropped here.
void DisableAutoSelectQuietly() {
  try {
    company::DisableAutoSelect();
  } catch (const config::FileError&) {
  }
}

// Asks whether another workstation has the fileblock open (four lock calls);
// a failed question counts as yes.
void AskPresence(FileBlock* handle) {
  others_present = IsamOtherWorkstations(handle) || !IsamSuccess;
  presence_checked = filer_clock();
}

// The first failure of an add is the one it reports.
void KeepFirstAddFailure() {
  if (!IsamSuccess && last_add_code == 0) last_add_code = IsamErrorCode;
}

// The flush and the unlock that end an add; the unlock writes the changed
// pages and headers back. False (with the add's code set, unless an earlier
// step failed first) when that write-back failed.
bool FinishAdd(FileBlock* handle) {
  // Inside a batch the lock stays; the batch's end writes everything back.
  if (batch_handle == handle) return last_add_code == 0;
  if (!FilerSaveMode && FilerFlushAfterAdd) {
    IsamFlushFileBlock(handle);
    KeepFirstAddFailure();
  }
  IsamUnlockFileBlock(handle);
  KeepFirstAddFailure();
  return last_add_code == 0;
}

// After a batch whose unlock failed: the rows whose records were never
// written lose their keys and their slots, and the unlock is tried again, so
// that what the batch wrote before goes out whole. (When the failure lay
// elsewhere nothing is held and nothing changes here.)
void TakeBackHeldRows(FileBlock* handle) {
  std::int32_t first = 0, count = 0;
  const std::uint8_t* held = IsamHeldRecords(handle, first, count);
  if (held == nullptr || batch_key_builder == nullptr) return;
  const auto length = static_cast<std::size_t>(IsamRecordLength(handle));
  for (std::int32_t i = 0; i < count; ++i) {
    const std::span<const std::uint8_t> record(held + static_cast<std::size_t>(i) * length, length);
    for (int k = 1; k <= batch_key_count; ++k) {
      IsamDeleteKey(handle, k, first + i, CutKey(batch_key_builder(record, k)));
      if (!IsamSuccess) return;
    }
  }
  IsamDropHeldRecords(handle);
  // status: the batch is told as not stored either way; an unlock that fails
  // again leaves the fileblock failed, its in-use mark kept for the repair.
  if (IsamSuccess) IsamUnlockFileBlock(handle);
}

[[noreturn]] void EndProgram(FilerStop why) {
  last_stop = why;
  ui::EndOperation();
}

// The engine tells a file it may not change apart from a file another program
// holds only by the operating system's error, which it keeps to itself: the
// data file refused reads as a lock (10355 in network use), the index file
// refused as damage (10010). So after a failed open each file of the
// fileblock is opened for writing once more here; one refused with "access
// denied" is reported as what it is, and ends the program.
void ReportAccessDenied(const std::string& name) {
  // Only after a refusal for want of access: the probe holds each file open
  // for a moment, which another program creating or renaming it must not meet.
  if (IsamErrorCode == isam::kFileNotFound || isam::LastOsError() != platform::kAccessDenied) return;
  for (const char* extension : {".DAT", ".IX", ".DIA"}) {
    const std::string file = name + extension;
    platform::FileHandle probe = platform::kNoHandle;
    const std::uint32_t e = platform::files().Open(file, platform::Access::kReadWrite, platform::Share::kShared, probe);
    if (e == platform::kOk) platform::files().Close(probe);
    if (e != platform::kAccessDenied) continue;
    DisableAutoSelectQuietly();
    FilerFailure(kOsErrorBase + platform::kAccessDenied,
                 platform::Say(filer_texts::kCannotOpen, {name}) + "\n" + FilerAccessDeniedText(file));
  }
}

// Removes keys 1 .. last of a record whose key `last + 1` was refused, then
// the record itself.
void WithdrawRecord(FileBlock* handle, FilerKeyBuilder build_key, int last, std::int32_t record_number,
                    std::span<const std::uint8_t> record) {
  for (int k = 1; k <= last; ++k) {
    IsamDeleteKey(handle, k, record_number, CutKey(build_key(record, k)));
    if (!IsamSuccess) FilerFailure(IsamErrorCode, "");
  }
  // status: read by the caller, for which a record left behind is a failure of its own.
  IsamDeleteRecord(handle, record_number);
}

// The fileblock holds records of exactly the length this program hands the
// engine, with the keys it builds. A header that claims another record length
// (longer ones would make the engine read past the program's record, shorter
// ones cut every record) or another number of keys is damage: the fileblock is
// closed again, unchanged, and the status says 10010.
//
// The same for each key's descriptor: the program knows the length of every
// key it builds and whether the key may repeat. An index whose header claims
// another length, or duplicates where the program keeps keys unique (or the
// other way round), would store a code twice or refuse every new one.
bool KeysAsBuilt(const FileBlock* handle, std::uint16_t key_count, const KeySpecification& keys) {
  for (int k = 1; k <= key_count; ++k) {
    const std::size_t at = static_cast<std::size_t>(2 * (k - 1));
    if (IsamKeyLength(handle, k) != keys.bytes[at] || IsamKeyAllowsDuplicates(handle, k) != (keys.bytes[at + 1] != 0))
      return false;
  }
  return true;
}

bool FitsTheRecord(FileBlock*& handle, std::int32_t record_length, std::uint16_t key_count,
                   const KeySpecification& keys) {
  if (IsamRecordLength(handle) == record_length && IsamKeyCount(handle) == key_count &&
      KeysAsBuilt(handle, key_count, keys))
    return true;
  // status: the shape is the refusal; the close of a fileblock that took no change writes nothing.
  IsamCloseFileBlock(handle);
  handle = nullptr;
  isam::Fail(isam::kNeedsReindex);
  return false;
}

// A saved file moved back may be older than the other file of its pair: an
// index naming records the restored data file does not hold would have new
// records written over the old ones its keys point at. So a restored pair is
// checked (read only, before the open) in both directions and refused as
// damage unless every entry names a live record and every live record has
// its entries; the failure report names the command that rebuilds it. (The
// recovery checks the same before it puts anything back; this is the check
// of what is really there afterwards.)
void RefuseUnfitPair(const std::string& name) {
  const isam::CheckReport report = isam::CheckFileBlock(name, isam::kKeysNotKnown);
  // A missing or unreadable file, and damage within a pair that belongs
  // together (an interrupted repair's copies), are the open's to report.
  if (!report.readable || report.misfit_count == 0) return;
  DisableAutoSelectQuietly();
  const std::string fault = report.faults.empty() ? std::string() : " (" + report.faults.front() + ")";
  FilerFailure(isam::kNeedsReindex, platform::Say(filer_texts::kRestoredMisfit, {name, fault}));
}

// A "Yes" to the recovery question that was refused or did not finish: the
// report says what was (not) changed, why and the next step, and for the
// vendor file names the command of the repair.
void RefuseRestore(const std::string&, const std::string& why) {
  DisableAutoSelectQuietly();
  FilerFailure(isam::kNeedsReindex, why);
}

// Whether the add about to be made would write over a live record: the
// number the engine hands out next is a freed record, or a slot the data file
// held beyond its count, and an index still names it with the key its bytes
// give. Then a header (the free chain's head or a link, or the slots in use)
// is damaged; the add stops with 10010 before it writes anything.
// REQUIRES: the fileblock lock held.
bool WouldOverwriteLiveRecord(FileBlock* handle, FilerKeyBuilder build_key, int key_count,
                              std::span<const std::uint8_t> record) {
  // The pages each key's insert will descend through are read (and judged,
  // see isam/page_pool.cpp) before the record is written: a damaged page
  // stops the add here instead of after the record went out. The insert
  // finds the same pages in the pool afterwards.
  for (int k = 1; k <= key_count; ++k) {
    std::int32_t none = 0;
    SearchKeyPath(handle, k, CutKey(build_key(record, k)), none);
    if (IsamErrorCode == isam::kReadError || IsamErrorCode == isam::kWriteError) return true;  // told as it is
    if (!IsamSuccess && !isam::FoundNothing()) {
      isam::ReportDamage(isam::kNeedsReindex, OperationFileBlock(), -1, "index page damaged");
      return true;
    }
  }
  std::int32_t next = 0;
  std::vector<std::uint8_t> bytes;
  IsamNextRecordSlot(handle, next, bytes);
  if (!IsamSuccess) return true;
  if (bytes.empty()) return false;
  for (int k = 1; k <= key_count; ++k) {
    std::int32_t named = next;
    const bool found = SearchKeyPath(handle, k, CutKey(build_key(bytes, k)), named);
    if (!IsamSuccess && !isam::FoundNothing()) return true;
    if (found && named == next) {
      isam::ReportDamage(isam::kNeedsReindex, OperationFileBlock(), next, "next record number names a live record");
      return true;
    }
  }
  isam::ResetStatus();  // the last search may have found nothing, which is no failure
  return false;
}

}  // namespace

std::string LockQuestionText(std::int32_t code) {
  const std::string& company = company::SelectedName();
  const std::string number = std::to_string(code), file = OperationFileBlock(),
                    name = company.empty() ? "" : company + " ", folder = platform::CurrentDirectory(),
                    seconds = std::to_string(kFilerLockWaitMs / 1000);
  std::string text;
  for (const platform::TextTwin* line : {&filer_texts::kLockQuestion, &filer_texts::kLockHeldBy, &filer_texts::kLockYes,
                                         &filer_texts::kLockNo, &filer_texts::kLockWaitMore})
    text += (text.empty() ? "" : "\n") + platform::Say(*line, {number, file, name, folder, seconds});
  return text;
}

FilerStop LastFilerStop() { return last_stop; }
std::string FilerOperationFileBlock() { return OperationFileBlock(); }
std::int32_t LastFilerFailureCode() { return last_failure_code; }
std::uint32_t LastFilerFailureOsError() { return last_failure_os_error; }
std::int32_t LastFilerAddCode() { return last_add_code; }

void FilerFailure(std::int32_t code, const std::string& message) {
  // A batch in progress is ended first, so that its adds before the failure
  // are written back, and whether they were is known (FilerEndBatch), before
  // the program ends.
  // status: whether the batch went out is kept (FilerLastBatchStored); the report ends the program.
  if (batch_handle != nullptr) FilerEndBatch(batch_handle);
  last_failure_code = code;
  const bool io_failure = code == isam::kWriteError || code == isam::kReadError;
  last_failure_os_error = io_failure ? isam::LastOsError() : 0;
  ui::ShowError(std::to_string(code) + ": " + IsamErrorText(code));
  std::string text = message;
  // A vendor file that needs a rebuild: the report names the way to repair
  // it (the window offers the repair itself in the box that follows).
  if (code == isam::kNeedsReindex && OperationFileBlock() == kRepairableFileBlock) {
    text += (text.empty() ? "" : "\n") +
            (ui::CurrentUi().OffersRepair()
                 ? platform::Say(filer_texts::kRepairOffered)
                 : RepairCommandLine(platform::CurrentDirectory()));
  }
  // An input/output failure names the file it met, and what went wrong in words.
  if (io_failure && !isam::LastIoErrorFile().empty()) {
    const std::string words = ui::FailureInWords(code, last_failure_os_error);
    text += (text.empty() ? "" : "\n") + platform::Say(filer_texts::kIoFailed,
                                                        {isam::LastIoErrorFile(), words.empty() ? "" : ": " + words,
                                                         std::to_string(last_failure_os_error)});
  }
  // A vendor file whose write failed keeps its in-use mark: the repair is
  // the way back, and the ending says so.
  if (code != isam::kNeedsReindex && IsamFailedCode(operation_handle) != 0 &&
      OperationFileBlock() == kRepairableFileBlock && text.find(RepairCommandLine(platform::CurrentDirectory())) == std::string::npos) {
    text += (text.empty() ? "" : "\n") + RepairCommandLine(platform::CurrentDirectory());
  }
  if (!text.empty()) ui::ShowError(text);
  ui::ShowErrorExplanation(static_cast<std::uint16_t>(code));
  EndProgram(FilerStop::kFailure);
}

std::string FilerFileLimitText(const std::string& file_block) {
  return platform::Say(filer_texts::kFileLimit, {file_block});
}

void FilerSync(FileBlock* handle) {
  operation_handle = handle;
  IsamSyncFileBlock(handle);
  if (TakeEngineStatus()) return;
  const std::int32_t code = IsamErrorCode;
  FilerFailure(code, platform::Say(filer_texts::kSyncFailed, {IsamFailedFile(handle)}));
}

FilerClock SetFilerClock(FilerClock clock) {
  const FilerClock previous = filer_clock;
  filer_clock = clock != nullptr ? clock : SteadyClock;
  return previous;
}

std::string FilerAccessDeniedText(const std::string& file_name) {
  return platform::Say(filer_texts::kNoRightToChange, {file_name});
}

bool RetryAfterLockConflict(bool may_ask) {
  // The window names the file waited for while the conflict lasts.
  static bool wait_told = false;
  if (IsamSuccess || IsamErrorGroup() != 2) {
    conflicts = {};
    if (wait_told) ui::TellLockWait("");
    wait_told = false;
    return false;
  }
  const std::int64_t now = filer_clock();
  if (conflicts.retries == 0 && !wait_told) {
    ui::TellLockWait(OperationFileBlock());
    wait_told = true;
  }
  if (conflicts.retries++ == 0) conflicts.started = now;
  if (conflicts.retries <= kFilerLockRetries && now - conflicts.started < kFilerLockWaitMs) return true;
  const bool yes_given = conflicts.yes_given;
  conflicts = {};
  if (!may_ask) return false;
  if (yes_given && !ui::CurrentUi().Attended()) {
    FilerFailure(IsamErrorCode, platform::Say(filer_texts::kLockedTooLong));
  }
  if (ui::AskYesNo(LockQuestionText(IsamErrorCode))) {
    conflicts.yes_given = true;
    return true;
  }
  EndProgram(FilerStop::kDeclined);
}

void FilerOpen(FileBlock*& handle, const std::string& name, std::int32_t record_length, std::uint16_t key_count,
               const KeySpecification& keys) {
  if (record_length > kFilerMaxRecordLength) {
    ui::ShowError(name + ": Record size too big.! (Size = " + std::to_string(record_length) +
                  ", Max = " + std::to_string(kFilerMaxRecordLength) + ")");
    EndProgram(FilerStop::kFailure);
  }
  opening_name = name;
  operation_handle = nullptr;
  const int restores_before = SavedFileRestores();
  TakeSavedFileRefusal();
  // A repair running now holds the files its copies came from: nothing is asked or moved under it.
  if (const std::string running = RepairRunningText(name); !running.empty()) FilerFailure(isam::kLockFailed, running);
  CheckSavedDataFile(name);
  CheckSavedIndexFile(name);
  if (const std::string why = TakeSavedFileRefusal(); !why.empty()) RefuseRestore(name, why);
  if (SavedFileRestores() != restores_before) RefuseUnfitPair(name);
  FilerOK = false;
  // Several programs of the suite may find the files missing at the same
  // moment and all create them: a create then finds the files busy (another
  // program has just made and opened them), or an open finds them half-made
  // or deleted again by a concurrent create. So a failed create is followed
  // by another open, and only the last of a few creates is reported. The
  // bound also stops the loop when files are still missing after a create.
  for (int creates = 0;;) {
    do {
      IsamOpenFileBlock(handle, name, false, false, FilerSaveMode, true);
      if (!IsamSuccess) ReportAccessDenied(name);
    } while (RetryAfterLockConflict(true));
    if (IsamSuccess) {
      if (!FitsTheRecord(handle, record_length, key_count, keys)) break;
      open_names[handle] = name;
      FilerOK = true;
      return;
    }
    if (IsamErrorCode != isam::kFileNotFound || creates == kCreateAttempts) break;
    ++creates;
    IsamCreateFileBlock(name, record_length, key_count, keys);
    // A create that another program's create got in the way of is tried
    // again; one whose write failed is not: the disk or the share is failing.
    const bool write_failed = IsamErrorCode == isam::kWriteError || IsamErrorCode == isam::kReadError;
    if (!IsamSuccess && (creates == kCreateAttempts || write_failed)) {
      const std::int32_t code = IsamErrorCode;
      DisableAutoSelectQuietly();
      FilerFailure(code, platform::Say(filer_texts::kCannotCreate, {name}));
    }
  }
  const std::int32_t code = IsamErrorCode;
  DisableAutoSelectQuietly();
  FilerFailure(code, platform::Say(filer_texts::kCannotOpen, {name}));
}

bool FilerOpenReadOnly(FileBlock*& handle, const std::string& name, std::int32_t record_length,
                       std::uint16_t key_count, const KeySpecification& keys) {
  opening_name = name;
  operation_handle = nullptr;
  FilerOK = false;
  handle = nullptr;
  do {
    IsamOpenFileBlock(handle, name, true, false, false, true);
    // No workstation table to join: nobody uses the fileblock in network
    // mode. Read it without network locks, which writes nothing either.
    if (!IsamSuccess && IsamErrorCode == isam::kNoDialogReadOnly) IsamOpenFileBlock(handle, name, true, true, false, false);
  } while (RetryAfterLockConflict(false));
  if (!IsamSuccess) {
    handle = nullptr;
    if (IsamErrorCode != isam::kFileNotFound) return false;
    isam::ResetStatus();
    FilerOK = true;
    return true;
  }
  if (!FitsTheRecord(handle, record_length, key_count, keys)) return false;
  const bool marked = IsamInUseMark(handle);
  if (!IsamSuccess || marked) {
    const std::int32_t code = IsamSuccess ? isam::kNeedsReindex : IsamErrorCode;
    // status: the refusal is `code`; a read-only close writes nothing.
    IsamCloseFileBlock(handle);
    handle = nullptr;
    isam::Fail(code);
    return false;
  }
  open_names[handle] = name;
  FilerOK = true;
  return true;
}

void FilerClose(FileBlock*& handle) {
  open_names.erase(handle);
  // A batch still open is not known to be written back.
  if (batch_handle == handle) {
    batch_handle = nullptr;
    last_batch_published = false;
  }
  IsamCloseFileBlock(handle);
  TakeEngineStatus();
}

FilerSleep SetFilerSleep(FilerSleep sleep) {
  const FilerSleep previous = filer_sleep;
  filer_sleep = sleep != nullptr ? sleep : SystemSleep;
  return previous;
}

bool FilerInBatch(const FileBlock* handle) { return handle != nullptr && batch_handle == handle; }
bool FilerBatchAlone() { return batch_handle != nullptr && batch_alone; }
bool FilerLastBatchStored() { return last_batch_published; }

void FilerBeginBatch(FileBlock* handle, FilerKeyBuilder build_key, int key_count) {
  batch_key_builder = build_key;
  batch_key_count = key_count;
  operation_handle = handle;
  FilerOK = false;
  last_add_code = 0;
  // Beside others: whether they are still there, asked at most every
  // kFilerPresenceCheckMs before the lock (the wait depends on it).
  if (batch_ended_before && others_present && filer_clock() - presence_checked >= kFilerPresenceCheckMs) {
    AskPresence(handle);
  }
  const std::int64_t wait = batch_schedule.WaitBefore(filer_clock(), others_present);
  if (wait > 0) filer_sleep(wait);
  batch_lock_requested = filer_clock();
  do {
    IsamLockFileBlock(handle);
  } while (RetryAfterLockConflict(true));
  if (!IsamSuccess) {
    last_add_code = IsamErrorCode;
    return;
  }
  // Alone as far as known: asked again under the lock, where the answer holds
  // for the whole batch (a program that opens the fileblock needs its open
  // guard, which this lock keeps from it).
  if (!others_present) {
    AskPresence(handle);  // a failed question counts as yes: the status is not the batch's
    isam::ResetStatus();
  }
  batch_alone = !others_present;
  IsamBeginBatch(handle);
  batch_handle = handle;
  last_batch_published = false;
  FilerOK = true;
}

bool FilerEndBatch(FileBlock* handle) {
  if (batch_handle == nullptr || batch_handle != handle) return last_batch_published;
  operation_handle = handle;
  batch_handle = nullptr;
  last_add_code = 0;
  last_batch_published = FinishAdd(handle);
  if (!last_batch_published) TakeBackHeldRows(handle);
  batch_schedule.Held(batch_lock_requested, filer_clock(), !batch_alone);
  batch_ended_before = true;
  FilerOK = last_batch_published;
  return last_batch_published;
}

void FilerAdd(FileBlock* handle, FilerKeyBuilder build_key, int key_count, std::int32_t& record_number,
              std::span<const std::uint8_t> record) {
  operation_handle = handle;
  FilerOK = false;
  last_add_code = 0;
  if (batch_handle != handle) {
    do {
      IsamLockFileBlock(handle);
    } while (RetryAfterLockConflict(true));
    // Without the lock the engine would refuse the change anyway ("must be
    // locked"); the lock's own code tells the caller what really went wrong.
    if (!IsamSuccess) {
      last_add_code = IsamErrorCode;
      return;
    }
  }
  if (!IsamAddFits(handle)) {
    last_add_code = kFilerFileLimit;
    FinishAdd(handle);
    return;
  }
  if (WouldOverwriteLiveRecord(handle, build_key, key_count, record)) {
    last_add_code = IsamErrorCode;
    FinishAdd(handle);
    return;
  }
  IsamAddRecord(handle, record_number, record.data(), record.size());
  if (!IsamSuccess) {
    last_add_code = IsamErrorCode;
    FinishAdd(handle);
    return;
  }
  for (int k = 1; k <= key_count; ++k) {
    IsamAddKey(handle, k, record_number, CutKey(build_key(record, k)));
    if (!IsamSuccess) {
      last_add_code = IsamErrorCode;
      WithdrawRecord(handle, build_key, k - 1, record_number, record);
      // A record that stays behind is a failure of its own, worse than the
      // refused key.
      if (!IsamSuccess) last_add_code = IsamErrorCode;
      FinishAdd(handle);
      return;
    }
  }
  FilerOK = FinishAdd(handle);
}

namespace {

void FindWithRetries(FileBlock* handle, int key_number, std::int32_t& record_number, std::string_view key,
                     bool may_ask) {
  operation_handle = handle;
  const std::string cut = CutKey(key);
  FilerOK = false;
  if (batch_handle == handle) {  // under the held lock: no conflict to retry
    IsamFindKey(handle, key_number, record_number, cut);
    TakeEngineStatus();
    return;
  }
  do {
    IsamFindKey(handle, key_number, record_number, cut);
  } while (RetryAfterLockConflict(may_ask));
  TakeEngineStatus();
}

}  // namespace

void FilerFindWithoutQuestion(FileBlock* handle, int key_number, std::int32_t& record_number, std::string_view key) {
  FindWithRetries(handle, key_number, record_number, key, false);
}

void FilerFind(FileBlock* handle, int key_number, std::int32_t& record_number, std::string_view key) {
  FindWithRetries(handle, key_number, record_number, key, true);
}
