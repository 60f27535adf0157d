#include "datasets/AccountFiles.h"

#include <array>
#include <optional>
#include <stdexcept>
#include <string>

#include "datasets/VendorRecord.h"
#include "filer/MyFiler.h"
#include "filer/SavedFileRecovery.h"
#include "isam/isam.h"
#include "platform/text.h"
#include "ui/Messages.h"

namespace datasets {
namespace {

std::array<FileBlock*, static_cast<std::size_t>(AccountFile::kIcWarehouses) + 1> handles{};

// The vendor file's keys as the import builds them.
std::optional<std::string> VendorRecordKey(std::string_view record, int key_number) {
  if (record.size() != VendorRecord::kLength) return std::nullopt;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(record.data());
  return BuildVendorKey(ConstBytes(bytes, record.size()), key_number);
}

// What the program keeps in the fileblock: the recovery of an interrupted
// repair's copies puts back only a pair of this shape.
SavedFileShape ShapeOf(AccountFile file, const FileBlockLayout& layout) {
  SavedFileShape shape{layout.record_length, layout.key_count(), layout.KeyLayout(), {}};
  if (file == AccountFile::kApFile01) shape.record_keys = VendorRecordKey;
  return shape;
}

// Why a close of `file` that just failed lost changes, or nothing when it did
// not. A close writes nothing that matters when it fails, but for one: in
// shared use every change went out at its unlock, and the clear of this
// program's slot in the dialog file is made again by the next program that
// locks. The one is a close that still held the fileblock lock (an operation
// ended between its lock and its unlock): it publishes what the lock changed,
// and when that fails (10322) those changes never reached the files; the
// fileblock keeps its in-use mark for the repair.
std::optional<std::string> CloseFailure(AccountFile file) {
  if (IsamSuccess || IsamErrorCode != isam::kCloseLocked) return std::nullopt;
  static const std::string cannot_save = platform::Utf8ToCp874("ไม่สามารถบันทึกแฟ้มข้อมูล ");
  static const std::string at_end = platform::Utf8ToCp874(" ได้");
  return cannot_save + std::string(FileName(file)) + at_end + " (" + std::to_string(IsamErrorCode) + ": " +
         IsamErrorText(IsamErrorCode) + ")";
}

// The step; for a write-back or a close that lost changes, the text of its failure.
std::optional<std::string> RunStep(const AccountFileStep& step) {
  switch (step.action) {
    case StepAction::kLoadPlainFile:
      LoadPlainFile(AccountSets(), step.file);
      break;
    case StepAction::kOpenFileBlock: {
      const FileBlockLayout& block = FileBlockOf(step.file);
      ExpectSavedFileShape(std::string(block.name), ShapeOf(step.file, block));
      FilerOpen(AccountFileBlock(step.file), std::string(block.name), block.record_length, block.key_count(),
                block.KeyLayout());
      break;
    }
    case StepAction::kCloseByEngine:
      if (AccountFileBlock(step.file) == nullptr) break;
      IsamCloseFileBlock(AccountFileBlock(step.file));  // status: read by CloseFailure
      return CloseFailure(step.file);
    case StepAction::kCloseByWrapper:
      if (AccountFileBlock(step.file) == nullptr) break;
      FilerClose(AccountFileBlock(step.file));  // status: read by CloseFailure
      return CloseFailure(step.file);
    case StepAction::kWriteBackPlainFile:
      return WriteBackPlainFile(AccountSets(), step.file);
    case StepAction::kReleasePlainFiles:
      ReleasePlainFiles(AccountSets());
      break;
  }
  return std::nullopt;
}

}  // namespace

FileBlock*& AccountFileBlock(AccountFile file) {
  if (!IsFileBlock(file)) throw std::invalid_argument(std::string(FileName(file)) + " is not a fileblock");
  return handles[static_cast<std::size_t>(file)];
}

void OpenAccountFiles() {
  for (const AccountFileStep& step : OpenOrder()) RunStep(step);
}

std::vector<std::string> CloseAccountFiles() {
  std::vector<std::string> failed;
  for (const AccountFileStep& step : CloseOrder()) {
    if (const auto failure = RunStep(step)) {
      ui::ShowError(*failure);
      failed.emplace_back(FileName(step.file));
    }
  }
  return failed;
}

}  // namespace datasets
