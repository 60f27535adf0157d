// The close of the accounting files: a fileblock whose close could not write
// back the changes of a lock it still held is told as not written back.
#include "datasets/AccountFiles.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "datasets/AccountFileOrder.h"
#include "datasets/ApFile.h"
#include "isam/isam.h"
#include "platform/files.h"
#include "tests/datasets/company_folder.h"
#include "ui/ScriptedUi.h"

namespace {

using datasets::AccountFile;
using datasets_test::CompanyFolder;

class AccountFilesCloseTest : public CompanyFolder {
 protected:
  void SetUp() override {
    CompanyFolder::SetUp();
    faults_.emplace();  // before the open: it names files by their opens
    ASSERT_GT(IsamInit(2, 64), 0);
    const datasets::FileBlockLayout& layout = datasets::FileBlockOf(AccountFile::kApFile01);
    IsamCreateFileBlock(std::string(layout.name), layout.record_length, layout.key_count(), layout.KeyLayout());
    ASSERT_TRUE(IsamSuccess) << IsamErrorCode;
    IsamOpenFileBlock(vendors(), std::string(layout.name), false, false, false, true);
    ASSERT_TRUE(IsamSuccess) << IsamErrorCode;
    record_.assign(static_cast<std::size_t>(layout.record_length), 0);
  }
  void TearDown() override {
    IsamExit();
    faults_.reset();
    CompanyFolder::TearDown();
  }
  FileBlock*& vendors() { return datasets::AccountFileBlock(AccountFile::kApFile01); }
  // A record added under a lock that the close finds still held.
  void AddUnderHeldLock() {
    IsamLockFileBlock(vendors());
    ASSERT_TRUE(IsamSuccess) << IsamErrorCode;
    std::int32_t number = 0;
    IsamAddRecord(vendors(), number, record_.data(), record_.size());
    ASSERT_TRUE(IsamSuccess) << IsamErrorCode;
  }

  std::optional<datasets_test::FaultyFiles> faults_;
  ui::ScriptedUi ui_;
  ui::ScopedUi scope_{ui_};
  std::vector<std::uint8_t> record_;
};

// The close publishes the held lock's changes; when the dialog file refuses
// the write, the vendor file is named as not written back and told, instead
// of a close that looks sound.
TEST_F(AccountFilesCloseTest, ALockedCloseWhosePublishFailsIsNotWrittenBack) {
  AddUnderHeldLock();
  faults_->FailWrites("APFILE01.DIA", platform::kDiskFull);

  EXPECT_EQ(datasets::CloseAccountFiles(), std::vector<std::string>{"APFILE01"});
  EXPECT_EQ(vendors(), nullptr);
  ASSERT_EQ(ui_.messages().size(), 1u);
  EXPECT_NE(ui_.messages()[0].text.find("APFILE01"), std::string::npos);
  EXPECT_NE(ui_.messages()[0].text.find("10322"), std::string::npos);
}

// Held or not, a close whose writes go out is no failure.
TEST_F(AccountFilesCloseTest, ClosesThatWriteEverythingAreSound) {
  AddUnderHeldLock();
  EXPECT_TRUE(datasets::CloseAccountFiles().empty());
  EXPECT_EQ(vendors(), nullptr);
  EXPECT_TRUE(ui_.messages().empty());
}

}  // namespace
