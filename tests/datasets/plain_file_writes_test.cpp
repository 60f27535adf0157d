// Plain record files are written through a temporary file moved into place:
// a write that fails (a full disk, a refused move) leaves the old file whole
// and no temporary file behind, and a creation never replaces a file that
// another program made between our open and our create.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>

#include "config/TextFile.h"
#include "datasets/AccFile.h"
#include "datasets/ApFile.h"
#include "datasets/FieldKinds.h"
#include "datasets/InvFile.h"
#include "tests/datasets/company_folder.h"

namespace {

using datasets_test::ByteString;
using datasets_test::CompanyFolder;
using datasets_test::FaultyFiles;
using datasets_test::Pattern;

class PlainFileWritesTest : public CompanyFolder {
 public:
  std::set<std::string> FolderNames() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(Path("")))
      names.insert(entry.path().filename().string());
    return names;
  }

  datasets::ApFileSet ap;
  datasets::GlFileSet gl;
  datasets::IcFileSet ic;
};

// One rewrite of each kind: the file as it was before, the step that loads it
// (outside the failure), and the write that must fail cleanly.
struct RewriteCase {
  const char* label;
  const char* file;
  ByteString before;
  std::function<void(PlainFileWritesTest&)> load;
  std::function<bool(PlainFileWritesTest&)> write;  // true when it reported success
};

class RewriteFailure : public PlainFileWritesTest, public ::testing::WithParamInterface<std::uint32_t> {};

ByteString InfoWithOldValue() {
  ByteString record = Pattern(1487, 0x31);
  datasets::Put(record, datasets::apinfo::kReal894, 0.0);
  datasets::Put(record, datasets::apinfo::kOldReal894, std::int16_t{9});
  return record;
}

std::vector<RewriteCase> RewriteCases() {
  auto raises = [](const std::function<void()>& step) {
    try {
      step();
      return true;
    } catch (const config::FileError&) {
      return false;
    }
  };
  ByteString ic_info(1499, 0);
  return {
      {"apinfo at the close", "APINFO.DAT", Pattern(1487, 0x31), [](auto& t) { t.ap.LoadInfo(); },
       [](auto& t) { return !t.ap.WriteBackInfo({2, 0}).has_value(); }},
      {"apinfo migrated at start", "APINFO.DAT", InfoWithOldValue(), [](auto&) {},
       [raises](auto& t) { return raises([&] { t.ap.LoadInfo(); }); }},
      {"aptbuf at the close", "APTBUF.DAT", Pattern(3 * 640, 0x44), [](auto& t) {
         t.ap.LoadBuffer();
         t.ap.buffer().Slot(1)[0] ^= 0xFF;  // so that the write changes the file
       },
       [](auto& t) { return !t.ap.WriteBackBuffer().has_value(); }},
      {"glbook at the close", "GLBOOK.DAT", Pattern(12 * 270, 9), [](auto& t) { t.gl.LoadBooks(); },
       [](auto& t) { return t.gl.WriteBackBooks() == platform::kOk; }},
      {"icinfo set at start", "ICINFO.DAT", ic_info, [](auto&) {},
       [raises](auto& t) { return raises([&] { t.ic.LoadInfo(); }); }},
      {"aptype defaulted at start", "APTYPE.DAT", ByteString(2 * 52, 0), [](auto& t) { t.ap.LoadInfo(); },
       [raises](auto& t) { return raises([&] { t.ap.LoadTypes(); }); }},
  };
}

TEST_P(RewriteFailure, LeavesTheOldFileWholeAndNoTemporaryFile) {
  for (const RewriteCase& c : RewriteCases()) {
    SCOPED_TRACE(c.label);
    Write(c.file, c.before);
    c.load(*this);
    const std::set<std::string> names = FolderNames();
    {
      FaultyFiles files;
      if (GetParam() == platform::kDiskFull) {
        files.FailWrites(c.file, GetParam());
      } else {
        files.FailMoves(c.file, GetParam(), -1);
      }
      EXPECT_FALSE(c.write(*this));
    }
    EXPECT_EQ(Read(c.file), c.before);
    EXPECT_EQ(FolderNames(), names);
    // Without the failure the same write goes through.
    EXPECT_TRUE(c.write(*this));
    EXPECT_NE(Read(c.file), c.before);
    EXPECT_EQ(FolderNames(), names);
  }
}

INSTANTIATE_TEST_SUITE_P(Plain, RewriteFailure,
                         ::testing::Values(platform::kDiskFull, platform::kAccessDenied),
                         [](const auto& info) { return info.param == platform::kDiskFull ? "DiskFull" : "MoveRefused"; });

TEST_F(PlainFileWritesTest, ACreationThatFailsLeavesNoFile) {
  FaultyFiles files;
  files.FailWrites("ICSUBW.DAT", platform::kDiskFull);
  EXPECT_THROW(ic.LoadWarehouses(), config::FileError);
  EXPECT_TRUE(FolderNames().empty());
}

// Another program creates the file between our open (not found) and our
// create: ours is not moved over it, and theirs is read.
TEST_F(PlainFileWritesTest, ACreationThatLosesTheRaceReadsTheFileMadeByTheOther) {
  const ByteString theirs = Pattern(3 * 141, 5);
  Write("ICSUBW.DAT", theirs);
  {
    FaultyFiles files;
    files.FailOpen("ICSUBW.DAT", platform::kFileNotFound, 1);
    ic.LoadWarehouses();
    EXPECT_EQ(files.open_calls("ICSUBW.DAT"), 2);
  }
  EXPECT_EQ(ic.warehouses().records_read(), 3u);
  EXPECT_EQ(Read("ICSUBW.DAT"), theirs);
  EXPECT_EQ(FolderNames(), std::set<std::string>{"ICSUBW.DAT"});
}

TEST_F(PlainFileWritesTest, ARewriteWaitsWhileAnotherProgramHoldsTheFile) {
  Write("GLBOOK.DAT", Pattern(30 * 270, 9));
  gl.LoadBooks();
  FaultyFiles files;
  files.FailMoves("GLBOOK.DAT", platform::kSharingViolation, 3);
  EXPECT_EQ(gl.WriteBackBooks(), platform::kOk);
  EXPECT_EQ(files.move_calls("GLBOOK.DAT"), 4);
}

}  // namespace
