// The AP information, vendor type and buffer files: defaults, migrations and
// write-back, on real files in a temporary company folder.
#include "datasets/ApFile.h"

#include <gtest/gtest.h>

#include "config/TextFile.h"
#include "datasets/FieldKinds.h"
#include "tests/datasets/company_folder.h"

namespace {

using datasets::ApFileSet;
using datasets_test::ByteString;
using datasets_test::CompanyFolder;
using datasets_test::FaultyFiles;
using datasets_test::Pattern;
using datasets_test::Thai;

// The first value is the number of tries; it is why the retry tests below count 3 calls when a
// failure persists.
constexpr datasets::RetryPolicy kQuickRetry{3, 0};

// The range is not checked: offset + n must not exceed the size of `bytes`, so the tests assert
// the file size before slicing.
ByteString Slice(const ByteString& bytes, std::size_t offset, std::size_t n) {
  return ByteString(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                    bytes.begin() + static_cast<std::ptrdiff_t>(offset + n));
}

// The stored form of a real, ten bytes long, for comparison with the field at offset 894.
ByteString Real10(double value) {
  const auto bytes = datasets::ToReal10Bytes(value);
  return ByteString(bytes.begin(), bytes.end());
}

// An information record with every byte set, so that carried bytes show.
ByteString InfoRecord() { return Pattern(1487, 0x31); }

class ApInfoTest : public CompanyFolder {
 protected:
  ApFileSet ap;
};

// Created holding its one record with the defaults (never an empty file that
// a failed write at the close would leave), and written with the day then.
TEST_F(ApInfoTest, AMissingFileIsCreatedWithTheDefaultsAndWrittenWithTheDayAtTheClose) {
  ap.LoadInfo();
  // Built up from zeros, so a default written at an offset that is not listed here fails the
  // comparison too.
  ByteString expected(1487, 0);
  expected[482] = 1;
  expected[483] = 1;
  const ByteString seven = Real10(7.0);
  // The ten bytes of 7.0 fill offsets 894 to 903.
  std::copy(seven.begin(), seven.end(), expected.begin() + 894);
  expected[906] = 1;
  // Read before any write-back, which shows that the load itself put the defaults on disk.
  EXPECT_EQ(Read("APINFO.DAT"), expected);

  ASSERT_EQ(ap.WriteBackInfo(), std::nullopt);
  // The day is a counted string: the length 8 at offset 446, then the text at 447 to 454.
  expected[446] = 8;
  const std::string today = "05/01/67";
  std::copy(today.begin(), today.end(), expected.begin() + 447);
  EXPECT_EQ(Read("APINFO.DAT"), expected);
}

TEST_F(ApInfoTest, ARecordReadReplacesTheDefaultsAndIsCarriedWholeButForTheDay) {
  ByteString record = InfoRecord();
  Write("APINFO.DAT", record);
  ap.LoadInfo();
  EXPECT_EQ(Read("APINFO.DAT"), record);  // nothing to migrate: nothing written yet

  ASSERT_EQ(ap.WriteBackInfo(), std::nullopt);
  const ByteString after = Read("APINFO.DAT");
  ASSERT_EQ(after.size(), 1487u);
  EXPECT_EQ(after[446], 8);
  EXPECT_EQ(std::string(after.begin() + 447, after.begin() + 455), "05/01/67");
  // Copies the nine day bytes, already checked above, into the expectation, so the last comparison
  // proves that the other 1478 bytes were carried unchanged.
  for (std::size_t i = 446; i < 455; ++i) record[i] = after[i];
  EXPECT_EQ(after, record);
}

// One information record before and after loading. The old fields at 904 and 909 feed the new ones
// at 894 and 943, each pair on its own and just when the new field is zero.
struct MigrationCase {
  const char* name;
  std::int16_t old_real;     // offset 904
  double real;               // offset 894
  std::uint8_t old_byte;     // offset 909
  std::uint8_t byte;         // offset 943
  double expected_real;
  std::uint8_t expected_byte;
};

void PrintTo(const MigrationCase& c, std::ostream* os) { *os << c.name; }

// Takes the parameter through WithParamInterface because CompanyFolder already derives from
// ::testing::Test; TestWithParam would bring in a second Test base.
class ApInfoMigration : public CompanyFolder, public ::testing::WithParamInterface<MigrationCase> {};

TEST_P(ApInfoMigration, IsWrittenAtOnceWhenTheNewFieldIsZero) {
  const MigrationCase& c = GetParam();
  ByteString record(1487, 0);
  datasets::Put(record, datasets::apinfo::kOldReal894, c.old_real);
  datasets::Put(record, datasets::apinfo::kReal894, c.real);
  record[909] = c.old_byte;
  record[943] = c.byte;
  Write("APINFO.DAT", record);

  ApFileSet ap;
  ap.LoadInfo();
  // No write-back has been called, so a migrated value found here was saved by LoadInfo itself.
  const ByteString on_disk = Read("APINFO.DAT");
  ASSERT_EQ(on_disk.size(), 1487u);
  EXPECT_EQ(Slice(on_disk, 894, 10), Real10(c.expected_real));
  EXPECT_EQ(on_disk[943], c.expected_byte);
  // The old fields keep their values; the migration copies them and does not clear them.
  EXPECT_EQ(Slice(on_disk, 904, 2), Slice(record, 904, 2));
  EXPECT_EQ(on_disk[909], c.old_byte);
}

// For example, "both at once" turns 12 at 904 into 12.0 at 894 and copies 4 from 909 to 943. "byte
// already set" keeps 9 although the old byte is 5, and the case of minus 3 shows that the old
// number is signed.
const MigrationCase kMigrations[] = {
    {"real from 7", 7, 0.0, 0, 0, 7.0, 0},
    {"real from minus 3", -3, 0.0, 0, 0, -3.0, 0},
    {"real already set", 7, 3.5, 0, 0, 3.5, 0},
    {"real and old both zero", 0, 0.0, 0, 0, 0.0, 0},
    {"byte from 909", 0, 2.0, 5, 0, 2.0, 5},
    {"byte already set", 0, 2.0, 5, 9, 2.0, 9},
    {"both at once", 12, 0.0, 4, 0, 12.0, 4},
};

INSTANTIATE_TEST_SUITE_P(ApInfo, ApInfoMigration, ::testing::ValuesIn(kMigrations),
                         [](const ::testing::TestParamInfo<MigrationCase>& info) {
                           std::string name = info.param.name;
                           // GoogleTest does not accept spaces in test names, so "real from 7"
                           // becomes "real_from_7".
                           for (char& c : name) {
                             if (c == ' ') c = '_';
                           }
                           return name;
                         });

TEST_F(ApInfoTest, RecordsAfterTheFirstAreKeptWhenTheFileIsRewritten) {
  ByteString file = InfoRecord();
  const ByteString second = Pattern(1487 + 100, 0x77);  // a second record and a part of a third
  file.insert(file.end(), second.begin(), second.end());
  Write("APINFO.DAT", file);

  // The slot holds the first 1487 bytes. The 1587 bytes after them must come through the rewrite
  // unchanged, although they do not form whole records.
  ap.LoadInfo();
  ASSERT_EQ(ap.WriteBackInfo(), std::nullopt);
  const ByteString after = Read("APINFO.DAT");
  ASSERT_EQ(after.size(), file.size());
  EXPECT_EQ(Slice(after, 1487, second.size()), second);
}

TEST_F(ApInfoTest, AnUnreadableFileIsReportedAndNeverOverwrittenWithDefaults) {
  const ByteString damaged = Pattern(1000, 0x10);  // less than one record
  Write("APINFO.DAT", damaged);
  // A plain try block, because the name and the code carried by the exception are checked as well
  // as its type.
  try {
    ap.LoadInfo();
    FAIL() << "a cut record was read";
  } catch (const config::FileError& error) {
    EXPECT_EQ(error.name(), "APINFO.DAT");
    EXPECT_EQ(error.code(), platform::kHandleEof);
  }
  // After the failed load there is no record to write. The write-back does nothing and returns no
  // report, so the damaged file stays available for repair.
  EXPECT_EQ(ap.WriteBackInfo(), std::nullopt);
  EXPECT_EQ(Read("APINFO.DAT"), damaged);
}

TEST_F(ApInfoTest, ABusyFileIsTriedAgainThenReported) {
  Write("APINFO.DAT", InfoRecord());
  {
    FaultyFiles files;
    // Two failures and three tries: the third open succeeds, so nothing is thrown and the count is
    // 3.
    files.FailOpen("APINFO.DAT", platform::kSharingViolation, 2);
    EXPECT_NO_THROW(ap.LoadInfo(kQuickRetry));
    EXPECT_EQ(files.open_calls("APINFO.DAT"), 3);
  }
  {
    FaultyFiles files;
    // Each open fails now, so the tries run out after the third and the error reaches the caller.
    files.FailOpen("APINFO.DAT", platform::kSharingViolation, -1);
    EXPECT_THROW(ap.LoadInfo(kQuickRetry), config::FileError);
    EXPECT_EQ(files.open_calls("APINFO.DAT"), 3);
  }
  {
    FaultyFiles files;  // not busy: no second try
    files.FailOpen("APINFO.DAT", platform::kAccessDenied, -1);
    EXPECT_THROW(ap.LoadInfo(kQuickRetry), config::FileError);
    EXPECT_EQ(files.open_calls("APINFO.DAT"), 1);
  }
}

TEST_F(ApInfoTest, TheWriteAtTheCloseIsTriedAgainAndThenReported) {
  const ByteString record = InfoRecord();
  Write("APINFO.DAT", record);
  ap.LoadInfo();
  {
    FaultyFiles files;
    // The new contents go to a temporary file that is then moved over the old one. Failing the
    // move tests that last step, and two failures leave the third try to succeed.
    files.FailMoves("APINFO.DAT", platform::kAccessDenied, 2);
    EXPECT_EQ(ap.WriteBackInfo(kQuickRetry), std::nullopt);
    EXPECT_EQ(files.move_calls("APINFO.DAT"), 3);
    // The first character of "05/01/67". The fixture pattern has 106 at this offset, so '0' shows
    // that the new record arrived.
    EXPECT_EQ(Read("APINFO.DAT")[447], '0');
  }
  // Puts the unstamped record back, so the last comparison can tell whether the failing write
  // changed the file. The set still holds the record loaded before.
  Write("APINFO.DAT", record);
  {
    FaultyFiles files;
    files.FailMoves("APINFO.DAT", platform::kAccessDenied, -1);
    const auto report = ap.WriteBackInfo(kQuickRetry);
    ASSERT_TRUE(report.has_value());
    // The report is code page 874 text that names the file and ends with the system error code, 5
    // for kAccessDenied.
    EXPECT_EQ(*report, Thai("ไม่สามารถบันทึกแฟ้มข้อมูล APINFO.DAT ได้ (I/O error 5)"));
    EXPECT_EQ(files.move_calls("APINFO.DAT"), 3);
  }
  EXPECT_EQ(Read("APINFO.DAT"), record);
}

TEST_F(ApInfoTest, AFailedWriteLeavesTheOldRecord) {
  const ByteString record = InfoRecord();
  Write("APINFO.DAT", record);
  ap.LoadInfo();
  FaultyFiles files;
  // The failure also applies to the temporary file, so the write stops before APINFO.DAT is
  // replaced.
  files.FailWrites("APINFO.DAT", platform::kDiskFull);
  EXPECT_TRUE(ap.WriteBackInfo(kQuickRetry).has_value());
  EXPECT_EQ(Read("APINFO.DAT"), record);
}

class ApTypeTest : public CompanyFolder {
 protected:
  // An information record holding the codes of the two default types.
  void WriteInfoWithCodes(const std::string& code1, const std::string& code2) {
    // The rest of the record is zero, old fields included, so LoadInfo has nothing to migrate and
    // later changes to the file come from LoadTypes.
    ByteString record(1487, 0);
    datasets::Put(record, datasets::apinfo::kType1Code, code1);
    datasets::Put(record, datasets::apinfo::kType2Code, code2);
    Write("APINFO.DAT", record);
  }

  ApFileSet ap;
};

TEST_F(ApTypeTest, AMissingFileGetsTheTwoDefaultTypesAndTheSecondCodeIsEmptied) {
  WriteInfoWithCodes("TRADE", "OTHER");
  ap.LoadInfo();
  ap.LoadTypes();

  const ByteString types = Read("APTYPE.DAT");
  ASSERT_EQ(types.size(), 60u * 52u);
  ByteString expected(60 * 52, 0);
  datasets::Put(expected, datasets::aptype::kTypeName, Thai("เจ้าหนี้การค้า"));
  datasets::Put(expected, datasets::aptype::kTypeCode, "TRADE");
  // The second record starts at 52. Its name takes a length byte and 30 characters, which puts the
  // code at 52 + 31 = 83. The 58 records after it stay zero.
  datasets::Put(expected, datasets::CountedString{52, 30}, Thai("เจ้าหนี้อื่น"));
  datasets::Put(expected, datasets::CountedString{52 + 31, 20}, "OTHER");
  EXPECT_EQ(types, expected);

  const ByteString info = Read("APINFO.DAT");
  ASSERT_EQ(info.size(), 1487u);
  // The length byte of the second code: 5 while it holds "OTHER", 0 once emptied.
  EXPECT_EQ(info[518], 0);
  EXPECT_EQ(datasets::Get(info, datasets::apinfo::kType1Code), "TRADE");
  // The record in memory must be emptied as well, or the write-back at the close would put the old
  // code back on disk.
  EXPECT_EQ(datasets::Get(ap.info().Slot(1), datasets::apinfo::kType2Code), "");
}

TEST_F(ApTypeTest, AnEmptySecondCodeLeavesTheInformationFileAlone) {
  WriteInfoWithCodes("TRADE", "");
  const ByteString info = Read("APINFO.DAT");
  ap.LoadInfo();
  ap.LoadTypes();
  EXPECT_EQ(Read("APTYPE.DAT").size(), 60u * 52u);
  EXPECT_EQ(Read("APINFO.DAT"), info);
}

TEST_F(ApTypeTest, AFileWhoseFirstTypeHasANameIsNotChanged) {
  WriteInfoWithCodes("TRADE", "OTHER");
  ByteString types = Pattern(3 * 52, 0);
  datasets::Put(types, datasets::aptype::kTypeName, "Own type");
  // The second type has no name on purpose: the name of the first type alone decides whether the
  // defaults are put in. The file also keeps its 3 records and is not padded to 60.
  datasets::Put(types, datasets::CountedString{52, 30}, "");
  Write("APTYPE.DAT", types);
  ap.LoadInfo();
  ap.LoadTypes();
  EXPECT_EQ(Read("APTYPE.DAT"), types);
  EXPECT_EQ(Read("APINFO.DAT")[518], 5);
}

TEST_F(ApTypeTest, TypesBeyondTheSixtiethSurviveTheDefaults) {
  WriteInfoWithCodes("", "");
  // The first 60 records are empty, so the defaults are put in and the file is rewritten. The 5
  // records after them have no slot in memory and must still be kept.
  ByteString types(65 * 52, 0);
  const ByteString beyond = Pattern(5 * 52, 0x40);
  std::copy(beyond.begin(), beyond.end(), types.begin() + 60 * 52);
  Write("APTYPE.DAT", types);

  ap.LoadInfo();
  ap.LoadTypes();
  const ByteString after = Read("APTYPE.DAT");
  ASSERT_EQ(after.size(), 65u * 52u);
  EXPECT_EQ(datasets::Get(after, datasets::aptype::kTypeName), Thai("เจ้าหนี้การค้า"));
  EXPECT_EQ(Slice(after, 60 * 52, 5 * 52), beyond);
}

TEST_F(ApTypeTest, ACutTypeRecordIsReported) {
  WriteInfoWithCodes("", "");
  // 166 bytes: three whole records and 10 bytes of a fourth. The load throws and leaves the file
  // as it was.
  const ByteString types = Pattern(3 * 52 + 10, 0);
  Write("APTYPE.DAT", types);
  ap.LoadInfo();
  EXPECT_THROW(ap.LoadTypes(), config::FileError);
  EXPECT_EQ(Read("APTYPE.DAT"), types);
}

class ApBufferTest : public CompanyFolder {
 protected:
  ApFileSet ap;
};

TEST_F(ApBufferTest, TheRecordsReadAreWrittenBackAsTheyWere) {
  const ByteString records = Pattern(3 * 640, 0x55);
  Write("APTBUF.DAT", records);
  ap.LoadBuffer();
  EXPECT_EQ(ap.buffer().records_read(), 3u);
  EXPECT_EQ(ap.WriteBackBuffer(), std::nullopt);
  EXPECT_EQ(Read("APTBUF.DAT"), records);
}

TEST_F(ApBufferTest, MoreRecordsThanSlotsAreKeptWhole) {
  // 7697 bytes. Ten records fill the slots, and the 1297 bytes after them have to survive the
  // write-back. The cut record lies past the last slot, so it does not count as a failed read.
  const ByteString records = Pattern(12 * 640 + 17, 0x66);  // and a cut thirteenth
  Write("APTBUF.DAT", records);
  ap.LoadBuffer();
  EXPECT_EQ(ap.buffer().records_read(), 10u);
  EXPECT_FALSE(ap.buffer_read_failed());
  EXPECT_EQ(ap.WriteBackBuffer(), std::nullopt);
  EXPECT_EQ(Read("APTBUF.DAT"), records);
}

TEST_F(ApBufferTest, AnUnreadableFileIsNotReportedAndLeftAsItWas) {
  // Here the cut record is the fourth and falls within the ten slots, so the whole read fails. The
  // three good records are dropped too: the count is 0 and the slots are zero.
  const ByteString records = Pattern(3 * 640 + 320, 0x66);
  Write("APTBUF.DAT", records);
  EXPECT_NO_THROW(ap.LoadBuffer());
  EXPECT_TRUE(ap.buffer_read_failed());
  EXPECT_EQ(ap.buffer().records_read(), 0u);
  for (std::uint8_t byte : ap.buffer().Slot(1)) ASSERT_EQ(byte, 0);
  // The emptied slots must not reach the disk, so after a failed read the write-back skips the
  // file and reports nothing.
  EXPECT_EQ(ap.WriteBackBuffer(), std::nullopt);
  EXPECT_EQ(Read("APTBUF.DAT"), records);
}

TEST_F(ApBufferTest, AReadErrorEmptiesTheSlots) {
  Write("APTBUF.DAT", Pattern(2 * 640, 0x66));
  FaultyFiles files;
  // The open succeeds and the read fails. That sets the flag without an exception, unlike a failed
  // open, which throws.
  files.FailReads("APTBUF.DAT", platform::kGeneralFailure);
  EXPECT_NO_THROW(ap.LoadBuffer());
  EXPECT_TRUE(ap.buffer_read_failed());
}

TEST_F(ApBufferTest, AMissingFileIsCreatedEmptyAndStaysEmpty) {
  ap.LoadBuffer();
  EXPECT_TRUE(Exists("APTBUF.DAT"));
  EXPECT_EQ(ap.WriteBackBuffer(), std::nullopt);
  EXPECT_TRUE(Exists("APTBUF.DAT"));
  EXPECT_TRUE(Read("APTBUF.DAT").empty());
}

TEST_F(ApBufferTest, AFailedWriteBackIsReportedAndLeavesTheFile) {
  const ByteString records = Pattern(2 * 640, 0x66);
  Write("APTBUF.DAT", records);
  ap.LoadBuffer();
  // Changes the first byte from 0x66 to 0, so memory and disk differ and a write that got through
  // would show in the last comparison.
  datasets::Put(ap.buffer().Slot(1), datasets::Byte{0}, 0);
  FaultyFiles files;
  files.FailWrites("APTBUF.DAT", platform::kDiskFull);
  const auto report = ap.WriteBackBuffer();
  ASSERT_TRUE(report.has_value());
  EXPECT_NE(report->find("APTBUF.DAT"), std::string::npos);
  EXPECT_EQ(Read("APTBUF.DAT"), records);
}

TEST_F(ApBufferTest, AnOpenThatFailsIsReported) {
  Write("APTBUF.DAT", Pattern(640, 0x66));
  FaultyFiles files;
  // kAccessDenied is not retried as a busy file is, and LoadBuffer passes the failure on to the
  // caller.
  files.FailOpen("APTBUF.DAT", platform::kAccessDenied, -1);
  EXPECT_THROW(ap.LoadBuffer(), config::FileError);
}

TEST_F(ApBufferTest, AfterTheReleaseNothingIsWritten) {
  Write("APINFO.DAT", InfoRecord());
  Write("APTBUF.DAT", Pattern(640, 0x66));
  ap.LoadInfo();
  ap.LoadBuffer();
  ap.Release();
  // With the file gone, a write-back that still ran after the release would create it again.
  // APINFO.DAT stays in place to show that it does not get the day's stamp.
  std::filesystem::remove(Path("APTBUF.DAT"));
  EXPECT_EQ(ap.WriteBackInfo(), std::nullopt);
  EXPECT_EQ(ap.WriteBackBuffer(), std::nullopt);
  EXPECT_EQ(Read("APINFO.DAT"), InfoRecord());
  EXPECT_FALSE(Exists("APTBUF.DAT"));
}

}  // namespace
