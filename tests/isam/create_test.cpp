// A create never removes or replaces files that are there: it finds a
// fileblock made a moment ago and leaves it to the open, keeps the empty index
// of a create that stopped between its moves, refuses an index with content
// that lost its data file, and clears what a dead create left behind.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/isam/engine_fixture.h"

namespace isam_test {
namespace {

namespace fs = std::filesystem;

class CreateTest : public EngineTest, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    if (GetParam() == 2) {  // the network engine: the create holds the open guard
      IsamExit();
      ASSERT_GT(IsamInit(2, 64), 0);
    }
  }

  void Create() {
    KeySpecification key_spec;
    key_spec.Set(1, 10, false);
    key_spec.Set(2, 30, true);
    IsamCreateFileBlock(Base(), 40, 2, key_spec);
  }

  // A fileblock holding one record with its first key, closed.
  void MakeWithOneRecord() {
    Create();
    ASSERT_TRUE(IsamSuccess) << IsamErrorCode;
    FileBlock* fb = nullptr;
    IsamOpenFileBlock(fb, Base(), false, false, false, true);
    ASSERT_TRUE(IsamSuccess) << IsamErrorCode;
    IsamLockFileBlock(fb);
    std::vector<std::uint8_t> record(40, 7);
    record[0] = record[1] = record[2] = record[3] = 0;
    std::int32_t n = 0;
    IsamAddRecord(fb, n, record.data(), record.size());
    IsamAddKey(fb, 1, n, "ONE");
    IsamUnlockFileBlock(fb);
    IsamCloseFileBlock(fb);
    ASSERT_TRUE(IsamSuccess) << IsamErrorCode;
  }

  bool Opens() {
    FileBlock* fb = nullptr;
    IsamOpenFileBlock(fb, Base(), false, false, false, true);
    if (!IsamSuccess) return false;
    IsamCloseFileBlock(fb);
    return IsamSuccess;
  }

  std::string Dat() const { return Base() + ".DAT"; }
  std::string Ix() const { return Base() + ".IX"; }
};

TEST_P(CreateTest, AFileblockThatIsThereIsLeftToTheOpen) {
  MakeWithOneRecord();
  const auto data = ReadBytes(Dat());
  const auto index = ReadBytes(Ix());
  Create();
  EXPECT_TRUE(IsamSuccess) << IsamErrorCode;
  EXPECT_EQ(ReadBytes(Dat()), data);
  EXPECT_EQ(ReadBytes(Ix()), index);
  EXPECT_TRUE(Opens()) << IsamErrorCode;
}

TEST_P(CreateTest, TheEmptyIndexOfAStoppedCreateIsKeptAndTheDataFileAdded) {
  Create();
  ASSERT_TRUE(IsamSuccess);
  const auto index = ReadBytes(Ix());
  fs::remove(Dat());  // as if the create had stopped between its two moves
  Create();
  EXPECT_TRUE(IsamSuccess) << IsamErrorCode;
  EXPECT_EQ(ReadBytes(Ix()), index);
  EXPECT_TRUE(fs::exists(Dat()));
  EXPECT_TRUE(Opens()) << IsamErrorCode;
}

TEST_P(CreateTest, AnIndexWithContentWithoutItsDataFileIsRefusedAndKept) {
  MakeWithOneRecord();
  const auto index = ReadBytes(Ix());
  fs::remove(Dat());
  Create();
  EXPECT_EQ(IsamErrorCode, 10010);
  EXPECT_EQ(ReadBytes(Ix()), index);
  EXPECT_FALSE(fs::exists(Dat()));
  EXPECT_FALSE(fs::exists(Dat() + "$"));
  EXPECT_FALSE(fs::exists(Ix() + "$"));
}

TEST_P(CreateTest, WhatADeadCreateLeftIsCleared) {
  WriteBytes(Dat() + "$", std::vector<std::uint8_t>(17, 1));
  WriteBytes(Ix() + "$", std::vector<std::uint8_t>(5, 2));
  // A dialog file of an earlier fileblock of this name (here: a save log).
  WriteBytes(Base() + ".DIA", std::vector<std::uint8_t>(300, 9));
  Create();
  ASSERT_TRUE(IsamSuccess) << IsamErrorCode;
  EXPECT_FALSE(fs::exists(Dat() + "$"));
  EXPECT_FALSE(fs::exists(Ix() + "$"));
  if (GetParam() == 2) {
    EXPECT_EQ(ReadBytes(Base() + ".DIA").size(), 1u);
  } else {
    EXPECT_FALSE(fs::exists(Base() + ".DIA"));
  }
  EXPECT_EQ(ReadBytes(Dat()).size(), 40u);
  EXPECT_TRUE(Opens()) << IsamErrorCode;
}

INSTANTIATE_TEST_SUITE_P(Engine, CreateTest, ::testing::Values(0, 2),
                         [](const auto& info) { return info.param == 2 ? "Network" : "SingleUser"; });

}  // namespace
}  // namespace isam_test
