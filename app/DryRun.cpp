/*
 * Predicts an import by answering its row questions from read-only files and a set of keys in
 * memory. Open must come first and return kReady; Contains and Add then look in both places, so a
 * key predicted as added is seen by later rows. Close lets go of the handles and the engine, and
 * the destructor calls it too.
 */
#include "app/DryRun.h"

#include "app/CompanySession.h"
#include "app/ImportTexts.h"
#include "datasets/AccountFileOrder.h"
#include "datasets/VendorRecord.h"
#include "filer/MyFiler.h"
#include "isam/status.h"
#include "platform/files.h"
#include "platform/text.h"
#include "ui/Messages.h"

namespace app {
namespace {

constexpr std::size_t kMaxKeyLength = 100;

// Lookup and insert cut keys the same way, so two keys that differ only after byte 100 count as
// one.
std::string CutKey(std::string_view key) { return std::string(key.substr(0, kMaxKeyLength)); }

}  // namespace

DryRunStart PredictedVendorStore::Open(const std::string& directory) {
  if (platform::ChangeDirectory(directory) != platform::kOk) return DryRunStart::kCannotEnter;
  if (!platform::FileExists("APINFO.DAT")) {
    ui::ShowError(platform::Say(texts::kNoApFiles));
    return DryRunStart::kNoApInfo;
  }
  if (IsamInit(2, kPageBuffers) == 0) {
    failure_code_ = IsamErrorCode;
    return DryRunStart::kFailed;
  }
  engine_started_ = true;
  for (const datasets::AccountFileStep& step : datasets::OpenOrder()) {
    if (step.action != datasets::StepAction::kOpenFileBlock) continue;
    const datasets::FileBlockLayout& block = datasets::FileBlockOf(step.file);
    FileBlock* handle = nullptr;
    if (!FilerOpenReadOnly(handle, std::string(block.name), block.record_length, block.key_count(), block.KeyLayout())) {
      // Fileblocks opened before the refusal stay in `open_` until Close.
      failure_code_ = IsamErrorCode;
      failure_name_ = std::string(block.name);
      return DryRunStart::kFailed;
    }
    if (handle == nullptr) continue;  // the import would create it empty
    open_.push_back(handle);
    if (step.file == datasets::AccountFile::kApFile01) vendor_file_ = handle;
  }
  return DryRunStart::kReady;
}

void PredictedVendorStore::Close() {
  // status: every fileblock was opened read-only, so no close or exit here writes anything.
  for (FileBlock*& handle : open_) IsamCloseFileBlock(handle);
  // Emptying the list and resetting the flag below makes a second Close do nothing.
  open_.clear();
  vendor_file_ = nullptr;
  if (engine_started_) IsamExit();  // status: as the closes above
  engine_started_ = false;
}

bool PredictedVendorStore::StoredInFile(const std::string& key) {
  // Without a vendor file nothing is stored yet, so only the sheet's earlier rows can match.
  if (vendor_file_ == nullptr) return false;
  std::int32_t record_number = 0;
  FilerFind(vendor_file_, 1, record_number, key);
  return FilerOK;
}

bool PredictedVendorStore::Contains(std::string_view code) {
  const std::string key = CutKey(code);
  return added_.count(key) > 0 || StoredInFile(key);
}

void PredictedVendorStore::Add(std::string_view, RowResult& result) {
  // The key comes from the vendor buffer, not from the code passed in, so the caller must have
  // filled the buffer for this row.
  const std::string key1 = CutKey(datasets::BuildVendorKey(VendorBuffer().bytes(), 1));
  if (added_.count(key1) > 0 || StoredInFile(key1)) {
    result.outcome = RowOutcome::kOtherCaseStored;
    result.engine_code = isam::kDuplicateKey;
    return;
  }
  added_.insert(key1);
  result.outcome = RowOutcome::kAdded;
}

}  // namespace app
