#include "app/DryRun.h"

#include "app/CompanySession.h"
#include "datasets/VendorRecord.h"
#include "filer/MyFiler.h"
#include "isam/status.h"
#include "platform/files.h"
#include "platform/text.h"
#include "ui/Messages.h"

namespace app {
namespace {

constexpr const char* kVendorFile = "APFILE01";
constexpr std::size_t kMaxKeyLength = 100;

std::string CutKey(std::string_view key) { return std::string(key.substr(0, kMaxKeyLength)); }

}  // namespace

DryRunStart PredictedVendorStore::Open(const std::string& directory) {
  if (platform::ChangeDirectory(directory) != platform::kOk) return DryRunStart::kCannotEnter;
  if (!platform::FileExists("APINFO.DAT")) {
    ui::ShowError(platform::Utf8ToCp874("ไม่พบแฟ้มข้อมูลของโปรแกรมเจ้าหนี้และค่าใช้จ่าย"));
    return DryRunStart::kNoApInfo;
  }
  if (IsamInit(2, kPageBuffers) == 0) {
    failure_code_ = IsamErrorCode;
    return DryRunStart::kFailed;
  }
  engine_started_ = true;
  // Shared, read-only, with network locks: the lookups lock as the import's do.
  IsamOpenFileBlock(vendor_file_, kVendorFile, true, false, false, true);
  if (IsamSuccess) return DryRunStart::kReady;
  if (IsamErrorCode == isam::kNoDialogReadOnly) {
    // No workstation table to join: nobody uses the fileblock in network
    // mode. Read it without network locks, which writes nothing either.
    IsamOpenFileBlock(vendor_file_, kVendorFile, true, true, false, false);
    if (IsamSuccess) return DryRunStart::kReady;
  }
  if (IsamErrorCode == isam::kFileNotFound) {
    vendor_file_ = nullptr;  // the import would create it empty
    return DryRunStart::kReady;
  }
  failure_code_ = IsamErrorCode;
  vendor_file_ = nullptr;
  return DryRunStart::kFailed;
}

void PredictedVendorStore::Close() {
  if (vendor_file_ != nullptr) IsamCloseFileBlock(vendor_file_);
  vendor_file_ = nullptr;
  if (engine_started_) IsamExit();
  engine_started_ = false;
}

bool PredictedVendorStore::StoredInFile(const std::string& key) {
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
