#include "datasets/AccountFiles.h"

#include <array>
#include <stdexcept>
#include <string>

#include "filer/MyFiler.h"
#include "isam/isam.h"
#include "ui/Messages.h"

namespace datasets {
namespace {

std::array<FileBlock*, static_cast<std::size_t>(AccountFile::kIcWarehouses) + 1> handles{};

void RunStep(const AccountFileStep& step) {
  switch (step.action) {
    case StepAction::kLoadPlainFile:
      LoadPlainFile(AccountSets(), step.file);
      break;
    case StepAction::kOpenFileBlock: {
      const FileBlockSpec& key_spec = FileBlockOf(step.file);
      FilerOpen(AccountFileBlock(step.file), std::string(key_spec.name), key_spec.record_length, key_spec.key_count(),
                key_spec.KeyLayout());
      break;
    }
    case StepAction::kCloseByEngine:
      if (AccountFileBlock(step.file) != nullptr) IsamCloseFileBlock(AccountFileBlock(step.file));
      break;
    case StepAction::kCloseByWrapper:
      if (AccountFileBlock(step.file) != nullptr) FilerClose(AccountFileBlock(step.file));
      break;
    case StepAction::kWriteBackPlainFile:
      if (const auto failure = WriteBackPlainFile(AccountSets(), step.file)) ui::ShowError(*failure);
      break;
    case StepAction::kReleasePlainFiles:
      ReleasePlainFiles(AccountSets());
      break;
  }
}

}  // namespace

FileBlock*& AccountFileBlock(AccountFile file) {
  if (!IsFileBlock(file)) throw std::invalid_argument(std::string(FileName(file)) + " is not a fileblock");
  return handles[static_cast<std::size_t>(file)];
}

void OpenAccountFiles() {
  for (const AccountFileStep& step : OpenOrder()) RunStep(step);
}

void CloseAccountFiles() {
  for (const AccountFileStep& step : CloseOrder()) RunStep(step);
}

}  // namespace datasets
