// The open and close order of the accounting files, the fileblock
// descriptions the wrapper receives, and what the plain-file steps of both
// walks leave in a company folder.
#include "datasets/AccountFileOrder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/TextFile.h"
#include "tests/datasets/company_folder.h"

namespace {

using datasets::AccountFile;
using datasets::StepAction;
using datasets_test::ByteString;
using datasets_test::CompanyFolder;
using datasets_test::Pattern;

// Pins down the open and close sequences of the accounting files by turning each list of steps
// into readable lines and comparing them with literal lists. The parameterised table then checks
// the name, record length and key bytes handed over for each fileblock. The last two tests run
// just the plain-file steps against a temporary company folder: the open walk first, then the
// close walk on the same sets, since the close writes back what the open loaded. A release step
// names no file, so its line is added on its own and the common line at the loop's end is skipped.
std::vector<std::string> Describe(std::span<const datasets::AccountFileStep> steps) {
  std::vector<std::string> lines;
  for (const auto& step : steps) {
    const char* action = "";
    switch (step.action) {
      case StepAction::kLoadPlainFile: action = "load "; break;
      case StepAction::kOpenFileBlock: action = "open "; break;
      case StepAction::kCloseByEngine: action = "engine close "; break;
      case StepAction::kCloseByWrapper: action = "wrapper close "; break;
      case StepAction::kWriteBackPlainFile: action = "write "; break;
      case StepAction::kReleasePlainFiles: lines.push_back("release"); continue;
    }
    lines.push_back(action + std::string(datasets::FileName(step.file)));
  }
  return lines;
}

TEST(AccountFileOrderTest, OpensInTheSuitesOrder) {
  EXPECT_EQ(Describe(datasets::OpenOrder()),
            (std::vector<std::string>{"load APINFO.DAT", "load APTYPE.DAT", "load APTBUF.DAT", "open APFILE01",
                                      "open APFILE02", "open APFILE03", "open APFILE04", "open APFILE05",
                                      "open POFILE01", "load GLINFO.DAT", "open GLFILE01", "load GLBOOK.DAT",
                                      "load ICINFO.DAT", "load ICSUBW.DAT"}));
}

TEST(AccountFileOrderTest, ClosesInTheSuitesOrder) {
  // APTYPE.DAT, GLINFO.DAT, ICINFO.DAT and ICSUBW.DAT are loaded by the open walk but have no
  // write step here. The release has to come last, because it drops the loaded contents that the
  // write steps need.
  EXPECT_EQ(Describe(datasets::CloseOrder()),
            (std::vector<std::string>{"engine close APFILE01", "engine close APFILE02", "engine close APFILE03",
                                      "engine close APFILE04", "engine close APFILE05", "wrapper close POFILE01",
                                      "write APINFO.DAT", "write APTBUF.DAT", "wrapper close GLFILE01",
                                      "write GLBOOK.DAT", "release"}));
}

TEST(AccountFileOrderTest, EveryFileBlockOpenedIsClosedAndOnlyFileBlocksAre) {
  for (const auto& step : datasets::OpenOrder()) {
    // Checks both directions: a fileblock must have an open step, and a plain file must not.
    EXPECT_EQ(datasets::IsFileBlock(step.file), step.action == StepAction::kOpenFileBlock)
        << datasets::FileName(step.file);
  }
  std::vector<AccountFile> opened;
  std::vector<AccountFile> closed;
  for (const auto& step : datasets::OpenOrder()) {
    if (step.action == StepAction::kOpenFileBlock) opened.push_back(step.file);
  }
  for (const auto& step : datasets::CloseOrder()) {
    if (step.action == StepAction::kCloseByEngine || step.action == StepAction::kCloseByWrapper) {
      closed.push_back(step.file);
    }
  }
  // Vector equality also compares order, so fileblocks must close in the order they were opened,
  // not in reverse.
  EXPECT_EQ(opened, closed);
  EXPECT_THROW(datasets::FileBlockOf(AccountFile::kApInfo), std::invalid_argument);
}

struct FileBlockCase {
  AccountFile file;
  const char* name;
  std::int32_t record_length;
  std::vector<std::uint8_t> key_spec;  // length, duplicates, per key
};

// GoogleTest finds this overload by argument-dependent lookup and prints the short name instead of
// the bytes of the struct.
void PrintTo(const FileBlockCase& c, std::ostream* os) { *os << c.name; }

// The last column holds two numbers per key: APFILE01's {10, 0, 30, 1} is a 10-byte key without
// duplicates, then a 30-byte key with them.
const FileBlockCase kFileBlocks[] = {
    {AccountFile::kApFile01, "APFILE01", 2322, {10, 0, 30, 1}},
    {AccountFile::kApFile02, "APFILE02", 640, {46, 0, 47, 0, 40, 1, 30, 1, 46, 1, 47, 0, 52, 0}},
    {AccountFile::kApFile03, "APFILE03", 293, {30, 0, 47, 0, 31, 0, 36, 0}},
    {AccountFile::kApFile04, "APFILE04", 525, {67, 1, 46, 1, 42, 1, 46, 1, 66, 1, 76, 1, 70, 1}},
    {AccountFile::kApFile05, "APFILE05", 255, {30, 1, 36, 1}},
    {AccountFile::kPoFile01, "POFILE01", 566, {40, 0, 46, 0, 47, 0}},
    {AccountFile::kGlFile01, "GLFILE01", 1398, {10, 0, 11, 0, 21, 0}},
};

class FileBlockTable : public ::testing::TestWithParam<FileBlockCase> {};

TEST_P(FileBlockTable, GivesTheWrapperTheNameLengthAndKeySpecification) {
  const FileBlockCase& c = GetParam();
  const datasets::FileBlockLayout& key_spec = datasets::FileBlockOf(c.file);
  EXPECT_EQ(key_spec.name, c.name);
  EXPECT_EQ(key_spec.record_length, c.record_length);
  // Two entries make one key, so APFILE02's 14 entries mean 7 keys.
  EXPECT_EQ(key_spec.key_count(), c.key_spec.size() / 2);
  // Zero-filled so that the comparison covers the unused tail too: for APFILE02, 14 bytes are
  // copied in and the other 186 must be zero. A specification longer than 200 entries would
  // overrun this array.
  std::array<std::uint8_t, 200> expected{};
  std::copy(c.key_spec.begin(), c.key_spec.end(), expected.begin());
  EXPECT_EQ(key_spec.KeyLayout().bytes, expected);
}

INSTANTIATE_TEST_SUITE_P(AccountFiles, FileBlockTable, ::testing::ValuesIn(kFileBlocks),
                         [](const ::testing::TestParamInfo<FileBlockCase>& info) { return info.param.name; });

// Runs the plain-file steps of a walk as the open and close procedures do;
// the fileblock steps belong to the wrapper and are not run here.
void RunPlainSteps(datasets::AccountFileSets& sets, std::span<const datasets::AccountFileStep> steps) {
  for (const auto& step : steps) {
    switch (step.action) {
      case StepAction::kLoadPlainFile: datasets::LoadPlainFile(sets, step.file); break;
      // A non-fatal check, so a failed write is reported and the later steps, the release among
      // them, still run. A load that throws, by contrast, ends the walk at once.
      case StepAction::kWriteBackPlainFile: EXPECT_EQ(datasets::WriteBackPlainFile(sets, step.file), std::nullopt); break;
      case StepAction::kReleasePlainFiles: datasets::ReleasePlainFiles(sets); break;
      default: break;
    }
  }
}

class AccountWalkTest : public CompanyFolder {
 protected:
  datasets::AccountFileSets sets;
};

TEST_F(AccountWalkTest, ACompanyWithOnlyItsInformationFileGetsEveryPlainFile) {
  Write("APINFO.DAT", ByteString(1487, 0));
  RunPlainSteps(sets, datasets::OpenOrder());
  RunPlainSteps(sets, datasets::CloseOrder());

  // Sizes are records times record length, so APTYPE.DAT is 60 × 52 = 3120 bytes; a size of 0
  // means the file is created but left empty.
  const std::pair<const char*, std::size_t> sizes[] = {
      {"APINFO.DAT", 1487},      {"APTYPE.DAT", 60 * 52}, {"APTBUF.DAT", 0},         {"GLINFO.DAT", 0},
      {"GLBOOK.DAT", 30 * 270}, {"ICINFO.DAT", 0},       {"ICSUBW.DAT", 150 * 141},
  };
  for (const auto& [name, size] : sizes) {
    // Fatal, so that a missing file ends the test before it is read.
    ASSERT_TRUE(Exists(name)) << name;
    EXPECT_EQ(Read(name).size(), size) << name;
  }
  const ByteString info = Read("APINFO.DAT");
  // The fixture file was all zeros, so these nine bytes come from the walks: a length byte of 8,
  // then the fixed date 5 January 2024 with its year in the Buddhist era, 2567. The literal is
  // split because "\x0805" would be read as one hex escape.
  EXPECT_EQ(std::string(info.begin() + 446, info.begin() + 455), "\x08" "05/01/67");
  EXPECT_FALSE(sets.ap.info().loaded());
}

TEST_F(AccountWalkTest, AnOpenStoppedPartWayWritesBackOnlyWhatItLoaded) {
  Write("APINFO.DAT", ByteString(1487, 0));
  // One 52-byte record and a stray byte, so the file is not a whole number of records.
  const ByteString damaged_types = Pattern(52 + 1, 0);
  const ByteString books = Pattern(12 * 270, 9);
  Write("APTYPE.DAT", damaged_types);
  Write("GLBOOK.DAT", books);

  EXPECT_THROW(RunPlainSteps(sets, datasets::OpenOrder()), config::FileError);
  // APTBUF.DAT and GLBOOK.DAT come after the failed load and were never loaded, yet their write
  // steps must still report no error while leaving the disk alone.
  RunPlainSteps(sets, datasets::CloseOrder());

  EXPECT_EQ(Read("APINFO.DAT")[446], 8);  // loaded: stamped as usual
  EXPECT_EQ(Read("APTYPE.DAT"), damaged_types);
  EXPECT_FALSE(Exists("APTBUF.DAT"));
  EXPECT_EQ(Read("GLBOOK.DAT"), books);  // not padded with 18 empty books
}

}  // namespace
