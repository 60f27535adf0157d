// Files left by an interrupted repair: what is asked, and what a Yes or a No
// does to the four files of a fileblock.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>

#include "../datasets/company_folder.h"
#include "filer/SavedFileRecovery.h"
#include "isam/isam.h"
#include "ui/Messages.h"
#include "ui/ScriptedUi.h"
#include "tests/support/sound_fileblock.h"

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

// The data and index file of a sound fileblock of `records` records (length
// 40, one unique key: the record number as text), made by the engine.
class SoundFileBlocks : public CompanyFolder {
 public:
  using CompanyFolder::Path;
  using CompanyFolder::Read;
  using CompanyFolder::Write;
};

std::pair<ByteString, ByteString> SoundFileBlock(SoundFileBlocks& folder, int records) {
  test_support::MakeSoundFileBlock(records);
  std::pair<ByteString, ByteString> files{folder.Read("MADE.DAT"), folder.Read("MADE.IX")};
  for (const char* ext : {".DAT", ".IX", ".DIA"}) std::filesystem::remove(folder.Path(std::string("MADE") + ext));
  return files;
}

class RecoveryTest : public SoundFileBlocks {
 protected:
  void SetUp() override {
    CompanyFolder::SetUp();
    scoped_ = std::make_unique<ui::ScopedUi>(ui_);
  }
  void TearDown() override {
    scoped_.reset();
    CompanyFolder::TearDown();
  }
 public:
  // The saved pair of `saved` records and the pair in use of `in_use`.
  void MakePairs(const std::string& name, int saved, int in_use, bool index_in_use = true) {
    const auto [sav, ixs] = SoundFileBlock(*this, saved);
    const auto [dat, ix] = SoundFileBlock(*this, in_use);
    Write(name + ".SAV", sav);
    Write(name + ".IX~", ixs);
    Write(name + ".DAT", dat);
    if (index_in_use) Write(name + ".IX", ix);
    saved_ = {sav, ixs};
    in_use_ = {dat, ix};
  }
  std::pair<ByteString, ByteString> saved_, in_use_;

 protected:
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
  MakePairs("GLFILE01", 2500, 1250);  // 100,040 and 50,040 bytes
  ui_.QueueRecoveryAnswer(true);
  Check("GLFILE01");
  ASSERT_EQ(ui_.recoveries().size(), 1u);
  const ui::RecoveryOffer& offer = ui_.recoveries()[0].offer;
  EXPECT_EQ(offer.file_name, "GLFILE01.SAV");
  EXPECT_EQ(offer.saved_size, "100,040 byte(s)");
  EXPECT_EQ(offer.regular_size, "50,040 byte(s)");
  EXPECT_NE(offer.details.find("GLFILE01.SAV: 2500 records, last changed "), std::string::npos) << offer.details;
  EXPECT_NE(offer.details.find("GLFILE01.DAT: 1250 records, last changed "), std::string::npos) << offer.details;
  EXPECT_EQ(Read("GLFILE01.DAT"), saved_.first);
  EXPECT_EQ(Read("GLFILE01.IX"), saved_.second);
  EXPECT_FALSE(Exists("GLFILE01.SAV"));
  EXPECT_FALSE(Exists("GLFILE01.IX~"));
  EXPECT_FALSE(ui::ApplicationEndRequested());
}

TEST_F(RecoveryTest, SavedIndexAloneShowsBareNumbers) {
  const auto [dat, ix] = SoundFileBlock(*this, 100);
  Write("APFILE01.DAT", dat);
  Write("APFILE01.IX~", ix);
  Write("APFILE01.IX", Pattern(4096, 4));
  ui_.QueueRecoveryAnswer(true);
  Check("APFILE01");
  ASSERT_EQ(ui_.recoveries().size(), 1u);
  EXPECT_EQ(ui_.recoveries()[0].offer.file_name, "APFILE01.IX~");
  EXPECT_EQ(ui_.recoveries()[0].offer.saved_size, FormatByteCount(static_cast<std::int64_t>(ix.size())));
  EXPECT_EQ(ui_.recoveries()[0].offer.regular_size, "4,096");
  EXPECT_EQ(Read("APFILE01.IX"), ix);
  EXPECT_FALSE(Exists("APFILE01.IX~"));
}

TEST_F(RecoveryTest, SavedIndexWithoutIndexFileIsStillOffered) {
  const auto [dat, ix] = SoundFileBlock(*this, 10);
  Write("APFILE01.DAT", dat);
  Write("APFILE01.IX~", ix);
  ui_.QueueRecoveryAnswer(true);
  Check("APFILE01");
  ASSERT_EQ(ui_.recoveries().size(), 1u);
  EXPECT_EQ(ui_.recoveries()[0].offer.regular_size, "0");
  EXPECT_EQ(Read("APFILE01.IX"), ix);
}

// A saved file older than the one in use (a stale .SAV with its .IX~, or a
// lone stale .IX~): the Yes is refused before anything is replaced, and why
// is told; every file stays as it was.
TEST_F(RecoveryTest, APairThatDoesNotFitIsRefusedWithNothingChanged) {
  struct Case {
    const char* label;
    std::function<void(RecoveryTest&)> make;
  };
  const std::vector<Case> cases = {
      {"stale .SAV beside a newer index", [](RecoveryTest& t) {
         t.MakePairs("APFILE01", 30, 50);
         std::filesystem::remove(t.Path("APFILE01.IX~"));
       }},
      {"lone stale .IX~", [](RecoveryTest& t) {
         t.MakePairs("APFILE01", 30, 50);
         std::filesystem::remove(t.Path("APFILE01.SAV"));
       }},
      {"stale pair with a damaged saved index", [](RecoveryTest& t) {
         t.MakePairs("APFILE01", 30, 50);
         t.Write("APFILE01.IX~", t.in_use_.second);  // the newer index beside the older data
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    for (const char* ext : {".SAV", ".DAT", ".IX~", ".IX"}) std::filesystem::remove(Path(std::string("APFILE01") + ext));
    c.make(*this);
    std::map<std::string, ByteString> before;
    for (const char* ext : {".SAV", ".DAT", ".IX~", ".IX"})
      if (Exists(std::string("APFILE01") + ext)) before[ext] = Read(std::string("APFILE01") + ext);
    ui_.QueueRecoveryAnswer(true);
    ui_.QueueRecoveryAnswer(true);
    TakeSavedFileRefusal();
    const int restores = SavedFileRestores();
    Check("APFILE01");
    EXPECT_FALSE(TakeSavedFileRefusal().empty());
    EXPECT_EQ(SavedFileRestores(), restores);
    for (const auto& [ext, bytes] : before) EXPECT_EQ(Read(std::string("APFILE01") + ext), bytes) << ext;
  }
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
// file keeps its name and so does the saved index, which belongs to it (the
// index question that follows is refused: it does not fit the data file).
TEST_F(RecoveryTest, UndeletableDataFileKeepsBothPairs) {
  MakePairs("APFILE01", 20, 10, false);
  ui_.QueueRecoveryAnswer(true);
  ui_.QueueRecoveryAnswer(true);
  platform::FileHandle holder = platform::kNoHandle;
  ASSERT_EQ(platform::files().Open("APFILE01.DAT", platform::Access::kReadWrite, platform::Share::kShared, holder),
            platform::kOk);  // a file open elsewhere cannot be deleted
  Check("APFILE01");
  platform::files().Close(holder);
  EXPECT_EQ(Read("APFILE01.DAT"), in_use_.first);
  EXPECT_EQ(Read("APFILE01.SAV"), saved_.first);
  EXPECT_EQ(Read("APFILE01.IX~"), saved_.second);
  EXPECT_FALSE(Exists("APFILE01.IX"));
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
