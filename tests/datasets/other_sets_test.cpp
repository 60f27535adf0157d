// The general-ledger and inventory files loaded with the AP set.
#include <gtest/gtest.h>

#include "config/TextFile.h"
#include "datasets/AccFile.h"
#include "datasets/InvFile.h"
#include "tests/datasets/company_folder.h"

namespace {

using datasets_test::ByteString;
using datasets_test::CompanyFolder;
using datasets_test::FaultyFiles;
using datasets_test::Pattern;
using datasets_test::Thai;

// Slot numbers passed to `Slot` start at 1, so `Slot(1)` below is the first record of the file.
class LedgerTest : public CompanyFolder {
 protected:
  datasets::GlFileSet gl;
};

TEST_F(LedgerTest, AMissingInformationFileIsCreatedEmptyWithTheDefaultsInMemory) {
  gl.LoadInfo();
  EXPECT_TRUE(Exists("GLINFO.DAT"));
  EXPECT_TRUE(Read("GLINFO.DAT").empty());
  const auto record = gl.info().Slot(1);
  const std::pair<std::size_t, std::uint8_t> defaults[] = {{494, 1},  {495, 3},  {496, 1}, {2244, 1},
                                                           {2248, 1}, {2251, 2}, {2254, 1}};
  // Counting the non-zero bytes covers the whole record: exactly seven are set, and the loop below
  // finds all seven listed offsets set, so every other byte must be zero.
  std::size_t non_zero = 0;
  for (std::uint8_t byte : record) non_zero += byte != 0;
  EXPECT_EQ(non_zero, std::size(defaults));
  for (const auto& [offset, value] : defaults) EXPECT_EQ(record[offset], value) << offset;
}

TEST_F(LedgerTest, AnInformationRecordReadReplacesTheDefaults) {
  const ByteString record = Pattern(3259, 3);
  Write("GLINFO.DAT", record);
  gl.LoadInfo();
  EXPECT_TRUE(std::equal(record.begin(), record.end(), gl.info().Slot(1).begin()));
}

TEST_F(LedgerTest, TwelveBooksAreThirtyRecordsAfterTheClose) {
  // Twelve books are 3240 bytes. The write back pads with zeroed records to 30 x 270 = 8100 bytes
  // and leaves the loaded twelve as they were.
  const ByteString books = Pattern(12 * 270, 9);
  Write("GLBOOK.DAT", books);
  gl.LoadBooks();
  EXPECT_EQ(gl.WriteBackBooks(), platform::kOk);
  ByteString expected = books;
  expected.resize(30 * 270, 0);
  EXPECT_EQ(Read("GLBOOK.DAT"), expected);
}

TEST_F(LedgerTest, BooksBeyondTheThirtiethAreKept) {
  // Thirty is a minimum, not a limit: 33 books come back as 33, neither cut nor padded.
  const ByteString books = Pattern(33 * 270, 9);
  Write("GLBOOK.DAT", books);
  gl.LoadBooks();
  EXPECT_EQ(gl.WriteBackBooks(), platform::kOk);
  EXPECT_EQ(Read("GLBOOK.DAT"), books);
}

TEST_F(LedgerTest, AFailedBookWriteIsToldAndBooksNeverLoadedAreNeverWritten) {
  const ByteString books = Pattern(12 * 270, 9);
  Write("GLBOOK.DAT", books);
  EXPECT_EQ(gl.WriteBackBooks(), platform::kOk);  // not loaded: would be written as 30 empty books
  EXPECT_EQ(Read("GLBOOK.DAT"), books);

  gl.LoadBooks();
  // The fault is set after the load, so it hits the write back alone. That failure comes back as a
  // return code, whereas a bad load throws.
  FaultyFiles files;
  files.FailWrites("GLBOOK.DAT", platform::kDiskFull);
  EXPECT_EQ(gl.WriteBackBooks(), platform::kDiskFull);
  EXPECT_EQ(Read("GLBOOK.DAT"), books);
}

TEST_F(LedgerTest, ACutBookIsReported) {
  // 271 bytes are one whole book and one stray byte. A length that is not a multiple of 270 throws
  // rather than dropping the remainder.
  Write("GLBOOK.DAT", Pattern(270 + 1, 9));
  EXPECT_THROW(gl.LoadBooks(), config::FileError);
}

class InventoryTest : public CompanyFolder {
 protected:
  datasets::IcFileSet ic;
};

TEST_F(InventoryTest, AMissingInformationFileIsCreatedEmptyAndStaysEmpty) {
  ic.LoadInfo();
  EXPECT_TRUE(Exists("ICINFO.DAT"));
  EXPECT_TRUE(Read("ICINFO.DAT").empty());
  // The defaults live only in memory while the file stays at zero bytes. Byte 482 starts at 2, the
  // same value that replaces a zero read from disk.
  const auto record = ic.info().Slot(1);
  EXPECT_EQ(record[474], 1);
  EXPECT_EQ(record[475], 1);
  EXPECT_EQ(record[482], 2);
  EXPECT_EQ(record[485], 1);
}

TEST_F(InventoryTest, AZeroAt482BecomesTwoOnDisk) {
  ByteString record = Pattern(1499, 1);
  record[482] = 0;
  Write("ICINFO.DAT", record);
  ic.LoadInfo();
  // The input buffer becomes the expected image with this one change, so a rewrite that altered
  // any other of the 1499 bytes would fail.
  record[482] = 2;
  EXPECT_EQ(Read("ICINFO.DAT"), record);
}

TEST_F(InventoryTest, AnyOtherValueAt482LeavesTheFileAlone) {
  ByteString record = Pattern(1499, 1);
  // Any non-zero value would do here; only zero counts as unset and triggers the rewrite.
  record[482] = 7;
  Write("ICINFO.DAT", record);
  ic.LoadInfo();
  EXPECT_EQ(Read("ICINFO.DAT"), record);
}

TEST_F(InventoryTest, AMissingWarehouseFileIsCreatedWith150RecordsAndTheMainWarehouse) {
  ic.LoadWarehouses();
  // The image is 21150 bytes: the first record opens with a length byte and the name, and the
  // other 149 records are all zero.
  ByteString expected(150 * 141, 0);
  const std::string name = Thai("คลังสินค้าหลัก");
  expected[0] = static_cast<std::uint8_t>(name.size());
  std::copy(name.begin(), name.end(), expected.begin() + 1);
  EXPECT_EQ(Read("ICSUBW.DAT"), expected);
}

TEST_F(InventoryTest, AnExistingWarehouseFileIsOnlyRead) {
  // Two records stay two: an existing file is neither padded to 150 nor given the main warehouse
  // name.
  const ByteString warehouses = Pattern(2 * 141, 5);
  Write("ICSUBW.DAT", warehouses);
  ic.LoadWarehouses();
  EXPECT_EQ(ic.warehouses().records_read(), 2u);
  EXPECT_EQ(Read("ICSUBW.DAT"), warehouses);
}

TEST_F(InventoryTest, AnInformationFileThatCannotBeRewrittenIsReported) {
  // The zero at 482 is what forces a rewrite. With a non-zero byte there `LoadInfo` would not
  // write, and the fault would never be met.
  ByteString record(1499, 0);
  Write("ICINFO.DAT", record);
  FaultyFiles files;
  files.FailWrites("ICINFO.DAT", platform::kAccessDenied);
  EXPECT_THROW(ic.LoadInfo(), config::FileError);
}

}  // namespace
