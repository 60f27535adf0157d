// Files left by an interrupted repair: what is asked, and what a Yes or a No
// does to the four files of a fileblock.
#include <gtest/gtest.h>

#include <filesystem>

#include "../datasets/company_folder.h"
#include "filer/SavedFileRecovery.h"
#include "ui/Messages.h"
#include "ui/ScriptedUi.h"

namespace {

using datasets_test::ByteString;
using datasets_test::CompanyFolder;
using datasets_test::Pattern;

TEST(FormatByteCountTest, GroupsOfThreeFromTheRight) {
  const std::pair<std::int64_t, const char*> cases[] = {
      {0, "0"},           {999, "999"},           {1000, "1,000"},
      {50000, "50,000"},  {100000, "100,000"},    {1000000, "1,000,000"},
      {2147483647, "2,147,483,647"}, {5000000000, "5,000,000,000"}, {-1234, "-1,234"}};
  for (const auto& [count, text] : cases) EXPECT_EQ(FormatByteCount(count), text) << count;
}

class RecoveryTest : public CompanyFolder {
 protected:
  void SetUp() override {
    CompanyFolder::SetUp();
    scoped_ = std::make_unique<ui::ScopedUi>(ui_);
  }
  void TearDown() override {
    scoped_.reset();
    CompanyFolder::TearDown();
  }
  void Check(const std::string& name) {
    CheckSavedDataFile(name);
    CheckSavedIndexFile(name);
  }
  ui::ScriptedUi ui_;
  std::unique_ptr<ui::ScopedUi> scoped_;
};

TEST_F(RecoveryTest, NothingIsAskedWithoutSavedFiles) {
  Write("GLFILE01.DAT", Pattern(300, 1));
  Write("GLFILE01.IX", Pattern(200, 2));
  Check("GLFILE01");
  EXPECT_TRUE(ui_.transcript.empty());
  EXPECT_EQ(Read("GLFILE01.DAT"), Pattern(300, 1));
}

TEST_F(RecoveryTest, YesToTheDataFileRestoresBothPairsWithOneQuestion) {
  Write("GLFILE01.SAV", Pattern(100000, 1));
  Write("GLFILE01.DAT", Pattern(50000, 2));
  Write("GLFILE01.IX~", Pattern(4096, 3));
  Write("GLFILE01.IX", Pattern(1024, 4));
  ui_.QueueRecoveryAnswer(true);
  Check("GLFILE01");
  ASSERT_EQ(ui_.recoveries().size(), 1u);
  const ui::RecoveryOffer& offer = ui_.recoveries()[0].offer;
  EXPECT_EQ(offer.file_name, "GLFILE01.SAV");
  EXPECT_EQ(offer.saved_size, "100,000 byte(s)");
  EXPECT_EQ(offer.regular_size, "50,000 byte(s)");
  EXPECT_EQ(Read("GLFILE01.DAT"), Pattern(100000, 1));
  EXPECT_EQ(Read("GLFILE01.IX"), Pattern(4096, 3));
  EXPECT_FALSE(Exists("GLFILE01.SAV"));
  EXPECT_FALSE(Exists("GLFILE01.IX~"));
  EXPECT_FALSE(ui::ApplicationEndRequested());
}

TEST_F(RecoveryTest, SavedIndexAloneShowsBareNumbers) {
  Write("APFILE01.IX~", Pattern(100000, 3));
  Write("APFILE01.IX", Pattern(4096, 4));
  ui_.QueueRecoveryAnswer(true);
  Check("APFILE01");
  ASSERT_EQ(ui_.recoveries().size(), 1u);
  EXPECT_EQ(ui_.recoveries()[0].offer.file_name, "APFILE01.IX~");
  EXPECT_EQ(ui_.recoveries()[0].offer.saved_size, "100,000");
  EXPECT_EQ(ui_.recoveries()[0].offer.regular_size, "4,096");
  EXPECT_EQ(Read("APFILE01.IX"), Pattern(100000, 3));
  EXPECT_FALSE(Exists("APFILE01.IX~"));
}

TEST_F(RecoveryTest, SavedIndexWithoutIndexFileIsStillOffered) {
  Write("APFILE01.IX~", Pattern(10, 3));
  ui_.QueueRecoveryAnswer(true);
  Check("APFILE01");
  ASSERT_EQ(ui_.recoveries().size(), 1u);
  EXPECT_EQ(ui_.recoveries()[0].offer.regular_size, "0");
  EXPECT_EQ(Read("APFILE01.IX"), Pattern(10, 3));
}

TEST_F(RecoveryTest, SavedDataFileWithoutDataFileIsLeftAlone) {
  Write("APFILE01.SAV", Pattern(10, 1));
  Check("APFILE01");
  EXPECT_TRUE(ui_.transcript.empty());
  EXPECT_TRUE(Exists("APFILE01.SAV"));
  EXPECT_FALSE(Exists("APFILE01.DAT"));
}

TEST_F(RecoveryTest, NoTouchesNothingAndLaterQuestionsCloseAtOnce) {
  Write("APFILE01.SAV", Pattern(10, 1));
  Write("APFILE01.DAT", Pattern(20, 2));
  Write("APFILE01.IX~", Pattern(30, 3));
  Write("APFILE02.IX~", Pattern(40, 4));
  ui_.QueueRecoveryAnswer(false);
  Check("APFILE01");
  Check("APFILE02");
  EXPECT_EQ(ui_.recoveries().size(), 1u);  // the rest answered "No" without being shown
  EXPECT_TRUE(ui::ApplicationEndRequested());
  EXPECT_EQ(Read("APFILE01.DAT"), Pattern(20, 2));
  EXPECT_TRUE(Exists("APFILE01.SAV"));
  EXPECT_TRUE(Exists("APFILE01.IX~"));
  EXPECT_TRUE(Exists("APFILE02.IX~"));
  EXPECT_FALSE(Exists("APFILE02.IX"));
}

// The data file cannot be deleted at the moment of the Yes: the saved data
// file keeps its name, the index pair is still restored.
TEST_F(RecoveryTest, UndeletableDataFileKeepsTheDataPair) {
  Write("APFILE01.SAV", Pattern(10, 1));
  Write("APFILE01.DAT", Pattern(20, 2));
  Write("APFILE01.IX~", Pattern(30, 3));
  ui_.QueueRecoveryAnswer(true);
  platform::FileHandle holder = platform::kNoHandle;
  ASSERT_EQ(platform::files().Open("APFILE01.DAT", platform::Access::kReadWrite, platform::Share::kShared, holder),
            platform::kOk);  // a file open elsewhere cannot be deleted
  Check("APFILE01");
  platform::files().Close(holder);
  EXPECT_EQ(Read("APFILE01.DAT"), Pattern(20, 2));
  EXPECT_EQ(Read("APFILE01.SAV"), Pattern(10, 1));
  EXPECT_EQ(Read("APFILE01.IX"), Pattern(30, 3));
}

// A saved file held without sharing by another program counts as absent.
TEST_F(RecoveryTest, SavedFileHeldExclusivelyCountsAsAbsent) {
  Write("APFILE01.SAV", Pattern(10, 1));
  Write("APFILE01.DAT", Pattern(20, 2));
  platform::FileHandle holder = platform::kNoHandle;
  ASSERT_EQ(platform::RealFiles().Open("APFILE01.SAV", platform::Access::kReadWrite, platform::Share::kExclusive,
                                       holder),
            platform::kOk);
  Check("APFILE01");
  platform::RealFiles().Close(holder);
  EXPECT_TRUE(ui_.transcript.empty());
}

}  // namespace
