// Several real processes share one fileblock through the dialog file's locks.
//
// The other workstations are this test program started again in its child
// mode (workstations.h): each opens the fileblock itself, on Linux and on
// Windows alike, and the test talks to it through its pipes.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <thread>

#include "engine_fixture.h"
#include "fault_files.h"
#include "isam/checker.h"
#include "isam/locking.h"
#include "isam/network.h"
#include "isam/page_pool.h"
#include "platform/environment.h"
#include "workstations.h"

namespace {

using isam_test::FaultFiles;
using isam_test::I32;
using isam_test::NumberKey;
using isam_test::Op;
using isam_test::ReadBytes;
using test_support::ReceiveFromParent;
using test_support::SendToParent;
using test_support::StartChild;

constexpr std::int64_t kWorkstationByte = 2147483647;  // number w is held as the byte 2147483647 - w

// The fileblock lock, retried as the application retries lock conflicts.
bool Lock(FileBlock* fb, int attempts = 200) {
  for (int attempt = 0; attempt < attempts; ++attempt) {
    IsamLockFileBlock(fb);
    if (IsamSuccess) return true;
    if (IsamErrorGroup() != 2) return false;
  }
  return false;
}
bool Find(FileBlock* fb, int k, const std::string& key, std::int32_t& n, int attempts = 200) {
  for (int attempt = 0; attempt < attempts; ++attempt) {
    IsamFindKey(fb, k, n, key);
    if (IsamErrorGroup() != 2) return IsamSuccess;
  }
  return false;
}
// One add as the application does it: record and keys under the lock.
bool AddUnderLock(FileBlock* fb, const std::vector<std::string>& keys, std::int32_t& n) {
  if (!Lock(fb)) return false;
  std::vector<std::uint8_t> rec(static_cast<std::size_t>(IsamRecordLength(fb)), 0);
  IsamAddRecord(fb, n, rec.data(), rec.size());
  bool ok = IsamSuccess;
  for (std::size_t k = 0; k < keys.size() && ok; ++k) {
    IsamAddKey(fb, static_cast<int>(k + 1), n, keys[k]);
    ok = IsamSuccess;
  }
  IsamUnlockFileBlock(fb);
  return ok && IsamSuccess;
}

// Another workstation's open of the fileblock BASE: its own engine, its own
// handles, its own workstation number.
FileBlock* OpenAsWorkstation(const std::string& base) {
  CHILD_REQUIRE(IsamInit(2, 64) > 0);
  FileBlock* fb = nullptr;
  IsamOpenFileBlock(fb, base, false, false, false, true);
  CHILD_REQUIRE(IsamSuccess);
  return fb;
}

int CloseAsWorkstation(FileBlock* fb) {
  IsamCloseFileBlock(fb);
  CHILD_REQUIRE(IsamSuccess);
  IsamExit();
  return 0;
}

class SharedUseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir_.path().empty());
    ASSERT_GT(IsamInit(2, 64), 0);
  }
  void TearDown() override { IsamExit(); }

  std::string Base() const { return dir_ / "FB"; }
  std::string Dialog() const { return dir_ / "FB.DIA"; }

  void Create(std::int32_t record_length, std::vector<std::pair<int, bool>> keys) {
    KeySpecification key_spec;
    for (std::size_t i = 0; i < keys.size(); ++i)
      key_spec.Set(static_cast<int>(i + 1), static_cast<std::uint8_t>(keys[i].first), keys[i].second);
    isam_test::RemoveFileBlock(Base());
    IsamCreateFileBlock(Base(), record_length, static_cast<std::uint16_t>(keys.size()), key_spec);
    ASSERT_TRUE(IsamSuccess) << IsamErrorCode;
  }
  FileBlock* Open() {
    FileBlock* fb = nullptr;
    IsamOpenFileBlock(fb, Base(), false, false, false, true);
    EXPECT_TRUE(IsamSuccess) << IsamErrorCode;
    return fb;
  }
  std::uint8_t SlotByte(int w) const { return ReadBytes(Dialog()).at(static_cast<std::size_t>(3 + w)); }

  isam_test::TempDir dir_;
};

// AddEvenKeys BASE: the keys 0, 2, .. 148 (key 2 "SAME" each time), one add at a time.
TEST_CHILD(AddEvenKeys) {
  FileBlock* mine = OpenAsWorkstation(args.at(0));
  std::int32_t n = 0;
  for (int i = 0; i < 150; i += 2) CHILD_REQUIRE(AddUnderLock(mine, {NumberKey(i), "SAME"}, n));
  return CloseAsWorkstation(mine);
}

TEST_F(SharedUseTest, TwoWritersSeeEachOthersKeys) {
  Create(40, {{10, false}, {10, true}});
  FileBlock* fb = Open();
  ASSERT_NE(fb, nullptr);
  const auto dia = ReadBytes(Dialog());
  ASSERT_EQ(dia.size(), 3u + 1001u);  // a fresh table, Z = 1 for two keys
  EXPECT_EQ(isam_test::U16(dia, 1), 2000);

  const auto child = StartChild("AddEvenKeys", {Base()});
  ASSERT_TRUE(child->started());
  bool ok = true;
  std::int32_t n = 0;
  for (int i = 1; i < 150 && ok; i += 2) ok = AddUnderLock(fb, {NumberKey(i), "SAME"}, n);
  ASSERT_EQ(child->Wait(), 0);
  ASSERT_TRUE(ok) << IsamErrorCode;

  for (int i = 0; i < 150; ++i) {
    ASSERT_TRUE(Find(fb, 1, NumberKey(i), n)) << i << " " << IsamErrorCode;
  }
  EXPECT_EQ(IsamKeysStored(fb, 1), 150);
  EXPECT_EQ(IsamSlotsInUse(fb), 150);
  IsamCloseFileBlock(fb);
  ASSERT_TRUE(IsamSuccess);
  const auto dat = ReadBytes(dir_ / "FB.DAT");
  EXPECT_EQ(dat[20], 0);
  EXPECT_EQ(I32(dat, 8), 150);
}

// Turn by turn: what one workstation stored is seen by the other at its next
// lock (write lock) or lookup (read lock), although both keep the pages they
// read before cached.
constexpr int kTurns = 40;

// TakeTurns BASE: each round adds its key, says 'c', waits for 'p' and then
// looks up the key the test added in that round.
TEST_CHILD(TakeTurns) {
  FileBlock* mine = OpenAsWorkstation(args.at(0));
  std::int32_t m = 0;
  for (int r = 0; r < kTurns; ++r) {
    // Keys land all over the tree, in pages both sides have cached.
    CHILD_REQUIRE(AddUnderLock(mine, {"M" + NumberKey(r * 70 + 3) + "C"}, m));
    SendToParent('c');
    CHILD_REQUIRE(ReceiveFromParent() == 'p');
    // The parent's key of this round, through the read lock of a lookup.
    CHILD_REQUIRE(Find(mine, 1, "M" + NumberKey(r * 70 + 5) + "P", m));
  }
  return CloseAsWorkstation(mine);
}

TEST_F(SharedUseTest, EachSeesTheOthersNewKeysAfterItsNextLock) {
  Create(40, {{10, false}});
  FileBlock* fb = Open();
  ASSERT_NE(fb, nullptr);
  std::int32_t n = 0;
  // A tree of several pages, so that stale pages would be read if not dropped.
  ASSERT_TRUE(Lock(fb));
  std::vector<std::uint8_t> rec(40, 0);
  for (int i = 0; i < 300; ++i) {
    IsamAddRecord(fb, n, rec.data(), rec.size());
    IsamAddKey(fb, 1, n, "M" + NumberKey(i * 10));
    ASSERT_TRUE(IsamSuccess) << IsamErrorCode;
  }
  IsamUnlockFileBlock(fb);
  ASSERT_TRUE(IsamSuccess);

  const auto child = StartChild("TakeTurns", {Base()});
  ASSERT_TRUE(child->started());
  std::set<std::int32_t> numbers;
  for (int r = 0; r < kTurns; ++r) {
    ASSERT_EQ(child->Receive(), 'c') << "the other workstation failed in round " << r;
    ASSERT_TRUE(Lock(fb));
    // Under the write lock the lookup takes no read lock: the lock itself
    // must have brought the cached pages up to date.
    IsamFindKey(fb, 1, n, "M" + NumberKey(r * 70 + 3) + "C");
    ASSERT_TRUE(IsamSuccess) << "round " << r << ": " << IsamErrorCode;
    numbers.insert(n);
    IsamAddRecord(fb, n, rec.data(), rec.size());
    ASSERT_TRUE(IsamSuccess) << IsamErrorCode;
    numbers.insert(n);
    IsamAddKey(fb, 1, n, "M" + NumberKey(r * 70 + 5) + "P");
    ASSERT_TRUE(IsamSuccess) << IsamErrorCode;
    IsamUnlockFileBlock(fb);
    ASSERT_TRUE(IsamSuccess) << IsamErrorCode;
    child->Send('p');
  }
  ASSERT_EQ(child->Wait(), 0);
  // Record numbers were handed out from one shared header: no number twice.
  EXPECT_EQ(numbers.size(), 2u * kTurns);
  EXPECT_EQ(IsamSlotsInUse(fb), 300 + 2 * kTurns);
  IsamCloseFileBlock(fb);
  const isam::CheckReport report = isam::CheckFileBlock(Base());
  EXPECT_TRUE(report.Sound()) << (report.faults.empty() ? report.unreadable : report.faults.front());
  EXPECT_EQ(report.keys.at(0).entries_found, 300 + 2 * kTurns);
}

// A writer that changed only index 2 of a 3-key fileblock publishes bits 2 and
// 4; the other workstation re-reads only header 2, drops only the pages of
// index 2, and clears its slot.
// AddToIndexTwo BASE: one key, "NEWKEY" for record 1, in index 2 alone.
TEST_CHILD(AddToIndexTwo) {
  FileBlock* mine = OpenAsWorkstation(args.at(0));
  CHILD_REQUIRE(Lock(mine));
  IsamAddKey(mine, 2, 1, "NEWKEY");
  CHILD_REQUIRE(IsamSuccess);
  IsamUnlockFileBlock(mine);
  CHILD_REQUIRE(IsamSuccess);
  return CloseAsWorkstation(mine);
}

TEST_F(SharedUseTest, OnlyTheChangedIndexIsReloaded) {
  Create(40, {{10, false}, {10, false}, {10, false}});
  FaultFiles files;  // installed before the open, so it knows the files
  FileBlock* fb = Open();
  ASSERT_NE(fb, nullptr);
  std::int32_t n = 0;
  ASSERT_TRUE(Lock(fb));
  std::vector<std::uint8_t> rec(40, 0);
  for (int i = 0; i < 150; ++i) {
    IsamAddRecord(fb, n, rec.data(), rec.size());
    for (int k = 1; k <= 3; ++k) IsamAddKey(fb, k, n, std::string(1, static_cast<char>('A' + k)) + NumberKey(i));
    ASSERT_TRUE(IsamSuccess) << IsamErrorCode;
  }
  IsamUnlockFileBlock(fb);
  ASSERT_TRUE(IsamSuccess);
  const int w = fb->net->workstation;
  ASSERT_EQ(SlotByte(w), 0);
  int cached[4];
  for (int k = 1; k <= 3; ++k) {
    cached[k] = isam::BufferedPages(*fb, k);
    ASSERT_GT(cached[k], 1) << k;
  }

  ASSERT_EQ(StartChild("AddToIndexTwo", {Base()})->Wait(), 0);
  EXPECT_EQ(SlotByte(w), 0x14);  // bits 2 and K + 1 = 4

  files.calls.clear();
  IsamLockFileBlock(fb);
  ASSERT_TRUE(IsamSuccess) << IsamErrorCode;
  const auto index_reads = files.Calls(Op::kRead, "IX");
  ASSERT_EQ(index_reads.size(), 1u);
  EXPECT_EQ(index_reads[0].offset, fb->desc[2].slot_offset);  // header 2 and nothing else
  EXPECT_EQ(index_reads[0].length, 28);
  const auto data_reads = files.Calls(Op::kRead, "DAT");  // the in-use mark alone
  ASSERT_EQ(data_reads.size(), 1u);
  EXPECT_EQ(data_reads[0].offset, 20);
  EXPECT_EQ(data_reads[0].length, 1);
  EXPECT_EQ(isam::BufferedPages(*fb, 1), cached[1]);
  EXPECT_EQ(isam::BufferedPages(*fb, 2), 0);
  EXPECT_EQ(isam::BufferedPages(*fb, 3), cached[3]);
  EXPECT_EQ(SlotByte(w), 0);
  IsamFindKey(fb, 2, n, "NEWKEY");
  EXPECT_TRUE(IsamSuccess);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(IsamKeysStored(fb, 2), 151);
  IsamUnlockFileBlock(fb);
  EXPECT_TRUE(IsamSuccess);
  IsamCloseFileBlock(fb);
  EXPECT_TRUE(isam::CheckFileBlock(Base()).Sound());
}

// Four workstations add at once with keys that partly collide. Each add is
// as the application makes it: a lookup of the code (under the read lock),
// then under the fileblock lock the record, key 1 (a name of its own), key 2
// (the code: refused when another workstation stored it first, and then the
// name and the record are withdrawn), unlock.
//
// The workers yield the processor between lock attempts instead of pausing
// 64 ms, and spend 1 ms outside the lock after each add (the rest of a row's
// work). With the full pause and nothing between adds, the worker holding the
// lock takes it again long before the others retry, and the four run one
// after the other; this way the lock changes hands at nearly every add (the
// workers print how often), which is what this test is about. Neither pause
// orders anything: the results do not depend on them.
void ShortPause(unsigned) { std::this_thread::yield(); }

// A writer that dies in the middle of a change leaves the in-use mark; its
// records and pages may be on disk without the headers that name them. The
// next workstation to take the lock refuses the fileblock as it is: 10010,
// the lock given back, the mark kept and not a byte written.
// DieInTheMiddleOfAChange BASE: adds a record and its key under the lock and
// ends the process there, without unlocking or closing.
TEST_CHILD(DieInTheMiddleOfAChange) {
  FileBlock* mine = OpenAsWorkstation(args.at(0));
  CHILD_REQUIRE(Lock(mine));
  std::int32_t m = 0;
  std::vector<std::uint8_t> rec(30, 0);
  IsamAddRecord(mine, m, rec.data(), rec.size());
  IsamAddKey(mine, 1, m, "SECOND");
  CHILD_REQUIRE(IsamSuccess);
  std::fflush(nullptr);
  std::_Exit(0);  // dies holding the lock, its pages unwritten
}

TEST_F(SharedUseTest, LockRefusedWhileTheInUseMarkIsSet) {
  Create(30, {{10, false}});
  FileBlock* fb = Open();
  std::int32_t n = 0;
  ASSERT_TRUE(AddUnderLock(fb, {"FIRST"}, n));
  ASSERT_EQ(StartChild("DieInTheMiddleOfAChange", {Base()})->Wait(), 0);
  const auto data = ReadBytes(Base() + ".DAT"), index = ReadBytes(Base() + ".IX"), dialog = ReadBytes(Dialog());
  ASSERT_EQ(data.at(20), 1);

  IsamLockFileBlock(fb);
  EXPECT_EQ(IsamErrorCode, 10010);
  EXPECT_EQ(ReadBytes(Base() + ".DAT"), data);
  EXPECT_EQ(ReadBytes(Base() + ".IX"), index);
  EXPECT_EQ(ReadBytes(Dialog()), dialog);
  IsamLockFileBlock(fb);  // not held since: the second attempt meets the mark again
  EXPECT_EQ(IsamErrorCode, 10010);
  IsamCloseFileBlock(fb);
  EXPECT_TRUE(IsamSuccess) << IsamErrorCode;
  EXPECT_EQ(ReadBytes(Base() + ".DAT"), data);
}

constexpr int kWorkstations = 4;
constexpr int kAddsEach = 2000;
constexpr int kRecordLength = 40;
constexpr int kAttempts = 100000;  // without pauses; the time limit of the process bounds the time
// Record layout: 4 engine bytes, the name (key 1) at 4, the code (key 2) at 16.
std::string NameOf(int p, int i) { return "W" + std::to_string(p) + "-" + NumberKey(i, 5); }
std::string CodeOf(int p, int i) {
  return i % 2 == 0 ? "S" + NumberKey(i, 5) : "U" + std::to_string(p) + NumberKey(i, 5);
}

// AddAtOnce BASE P: workstation P opens, says 'r', waits until the test
// closes its input (all start together) and makes its adds.
TEST_CHILD(AddAtOnce) {
  const std::string& base = args.at(0);
  const int p = std::stoi(args.at(1));
  CHILD_REQUIRE(IsamInit(2, 64) > 0);
  FileBlock* fb = nullptr;
  // Opening at the same moment as the others may meet a dialog file that
  // another workstation is just setting up: a passing condition (class 2).
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    IsamOpenFileBlock(fb, base, false, false, false, true);
    if (IsamSuccess || IsamErrorGroup() != 2) break;
  }
  CHILD_REQUIRE(IsamSuccess);
  isam::SetLockSleep(&ShortPause);
  SendToParent('r');
  CHILD_REQUIRE(ReceiveFromParent() == 0);
  int handovers = 0, refused = 0;
  std::int32_t slots_left = -1;
  for (int i = 0; i < kAddsEach; ++i) {
    const std::string name = NameOf(p, i), code = CodeOf(p, i);
    std::vector<std::uint8_t> rec(kRecordLength, 0);
    std::memcpy(rec.data() + 4, name.data(), name.size());
    std::memcpy(rec.data() + 16, code.data(), code.size());
    std::int32_t n = 0;
    const bool seen = Find(fb, 2, code, n, kAttempts);
    CHILD_REQUIRE(seen || IsamErrorCode == 10200);
    CHILD_REQUIRE(Lock(fb, kAttempts));
    if (IsamSlotsInUse(fb) != slots_left) ++handovers;  // another workstation added since
    IsamAddRecord(fb, n, rec.data(), rec.size());
    CHILD_REQUIRE(IsamSuccess);
    IsamAddKey(fb, 1, n, name);
    CHILD_REQUIRE(IsamSuccess);
    IsamAddKey(fb, 2, n, code);
    // A code seen by the lookup cannot be stored again.
    CHILD_REQUIRE(IsamSuccess == !seen || IsamErrorCode == 10230);
    if (!IsamSuccess) {
      CHILD_REQUIRE(IsamErrorCode == 10230 && code[0] == 'S');
      ++refused;
      IsamDeleteKey(fb, 1, n, name);
      CHILD_REQUIRE(IsamSuccess);
      IsamDeleteRecord(fb, n);
      CHILD_REQUIRE(IsamSuccess);
    }
    slots_left = IsamSlotsInUse(fb);
    IsamUnlockFileBlock(fb);
    CHILD_REQUIRE(IsamSuccess);
    platform::SleepMilliseconds(1);  // the rest of the row's work, outside the lock
  }
  std::fprintf(stderr, "workstation %d: %d codes refused, the lock came from another workstation %d times\n", p,
               refused, handovers);
  return CloseAsWorkstation(fb);
}

TEST_F(SharedUseTest, FourWorkstationsAddAtOnce) {
  Create(kRecordLength, {{12, false}, {12, false}});
  std::vector<std::unique_ptr<test_support::Process>> workers;
  for (int p = 0; p < kWorkstations; ++p) workers.push_back(StartChild("AddAtOnce", {Base(), std::to_string(p)}, 300));
  int opened = 0;
  for (const auto& worker : workers) opened += worker->Receive() == 'r';  // 0 from one that died
  if (opened != kWorkstations) {
    for (const auto& worker : workers) worker->Kill();
    FAIL() << "only " << opened << " workstations could open the fileblock";
  }
  const auto start = std::chrono::steady_clock::now();
  for (const auto& worker : workers) worker->CloseInput();
  for (const auto& worker : workers) EXPECT_EQ(worker->Wait(), 0);
  const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%d workstations x %d adds: %.2f s\n", kWorkstations, kAddsEach, seconds);

  const isam::CheckReport report = isam::CheckFileBlock(Base());
  ASSERT_TRUE(report.Sound()) << (report.faults.empty() ? report.unreadable : report.faults.front());
  EXPECT_FALSE(report.in_use_mark);
  // Every shared code once, every unique code and every name of a kept record once.
  const int expected = kAddsEach / 2 + kWorkstations * (kAddsEach / 2);
  EXPECT_EQ(report.slots_in_use - report.free_records, expected);
  const auto data = ReadBytes(dir_ / "FB.DAT");
  auto field = [&](std::int32_t n, int at) {
    const char* p = reinterpret_cast<const char*>(data.data()) + static_cast<std::size_t>(n) * kRecordLength + at;
    return std::string(p, strnlen(p, 12));
  };
  const isam::KeyListing names = isam::ListKeys(Base(), 1);
  const isam::KeyListing codes = isam::ListKeys(Base(), 2);
  ASSERT_TRUE(names.complete && codes.complete);
  EXPECT_EQ(static_cast<int>(names.entries.size()), expected);
  EXPECT_EQ(static_cast<int>(codes.entries.size()), expected);
  EXPECT_EQ(report.keys.at(0).keys_stored, expected);
  EXPECT_EQ(report.keys.at(1).keys_stored, expected);
  std::set<std::string> all_codes;
  std::set<std::int32_t> records;
  for (const isam::KeyEntry& e : codes.entries) {
    EXPECT_EQ(field(e.record, 16), e.key) << e.record;
    all_codes.insert(e.key);
    records.insert(e.record);
  }
  for (int p = 0; p < kWorkstations; ++p)
    for (int i = 0; i < kAddsEach; ++i) EXPECT_EQ(all_codes.count(CodeOf(p, i)), 1u) << CodeOf(p, i);
  for (const isam::KeyEntry& e : names.entries) {
    EXPECT_EQ(field(e.record, 4), e.key) << e.record;
    EXPECT_EQ(records.count(e.record), 1u) << "the name's record holds no code: " << e.key;
  }
  EXPECT_EQ(records.size(), static_cast<std::size_t>(expected));
}

// Workstation numbers are the bytes 2147483647 - w, one lock each; another
// process holds some or all of them (as other workstations would).
TEST_F(SharedUseTest, WorkstationNumbers) {
  Create(40, {{10, false}, {10, false}});
  FileBlock* fb = Open();  // writes the table, so that later opens need no exclusive use
  IsamCloseFileBlock(fb);
  ASSERT_TRUE(IsamSuccess);
  auto all_but = [](int free) {
    std::vector<isam_test::ByteRange> ranges;
    if (free < 1000) ranges.push_back({kWorkstationByte - 1000, 1000 - free});  // numbers free+1..1000
    if (free > 1) ranges.push_back({kWorkstationByte - (free - 1), free - 1});  // numbers 1..free-1
    return ranges;
  };
  struct Case {
    int free;  // the one number not held, 0 for none
  };
  for (const Case c : {Case{0}, Case{500}, Case{1}, Case{1000}}) {
    SCOPED_TRACE(c.free);
    isam_test::LockHolder others(Dialog(), c.free == 0 ? std::vector<isam_test::ByteRange>{{kWorkstationByte - 1000, 1000}}
                                                       : all_but(c.free));
    ASSERT_TRUE(others.held());
    IsamOpenFileBlock(fb, Base(), false, false, false, true);
    if (c.free == 0) {
      EXPECT_EQ(IsamErrorCode, 10306);
      EXPECT_EQ(fb, nullptr);
      others.Release();
      // The failed open released what it held (the open guard above all).
      fb = Open();
      ASSERT_NE(fb, nullptr);
    } else {
      ASSERT_TRUE(IsamSuccess) << IsamErrorCode;
      EXPECT_EQ(fb->net->workstation, c.free);
    }
    IsamCloseFileBlock(fb);
    EXPECT_TRUE(IsamSuccess);
  }
}

// A dialog file without a table (a one-byte file, or a save log) makes the
// open repair or write it, which needs the fileblock for itself.
TEST_F(SharedUseTest, AnOpenThatMustWriteTheTableNeedsExclusiveUse) {
  Create(40, {{10, false}});
  isam_test::WriteBytes(Dialog(), {0});
  {
    isam_test::LockHolder other(Dialog(), {{kWorkstationByte - 7, 1}});
    FileBlock* fb = nullptr;
    IsamOpenFileBlock(fb, Base(), false, false, false, true);
    EXPECT_EQ(IsamErrorCode, 10360);
    EXPECT_EQ(ReadBytes(Dialog()).size(), 1u);  // untouched
  }
  FileBlock* fb = Open();
  ASSERT_NE(fb, nullptr);
  EXPECT_EQ(ReadBytes(Dialog()).size(), 1004u);
  IsamCloseFileBlock(fb);
}

// A fresh table has 1001 slots of Z = (K + 1) div 8 + 1 bytes: the own slot
// zero, every other one with all change bits 0..K + 1 set.
TEST_F(SharedUseTest, FreshDialogTable) {
  struct Case {
    int keys;
    std::vector<std::uint8_t> all_bits;
  };
  for (const Case& c : {Case{0, {0x03}}, Case{2, {0x0F}}, Case{7, {0xFF, 0x01}}, Case{15, {0xFF, 0xFF, 0x01}}}) {
    SCOPED_TRACE(c.keys);
    Create(40, std::vector<std::pair<int, bool>>(static_cast<std::size_t>(c.keys), {8, false}));
    FileBlock* fb = Open();
    ASSERT_NE(fb, nullptr);
    const std::size_t z = c.all_bits.size();
    const auto dia = ReadBytes(Dialog());
    ASSERT_EQ(dia.size(), 3 + 1001 * z);
    EXPECT_EQ(isam_test::U16(dia, 1), 2000);
    const int w = fb->net->workstation;
    for (int slot = 1; slot <= 1000; ++slot) {
      const std::vector<std::uint8_t> bytes(dia.begin() + static_cast<std::ptrdiff_t>(3 + slot * z),
                                            dia.begin() + static_cast<std::ptrdiff_t>(3 + (slot + 1) * z));
      ASSERT_EQ(bytes, slot == w ? std::vector<std::uint8_t>(z, 0) : c.all_bits) << "slot " << slot;
    }
    IsamCloseFileBlock(fb);
    ASSERT_TRUE(IsamSuccess);
  }
}

// Outside save mode a lock and unlock without changes, and a lookup, leave the
// dialog file as it was, byte for byte and without a single write.
TEST_F(SharedUseTest, LockingWithoutChangesLeavesTheDialogFileAlone) {
  Create(40, {{10, false}, {10, false}});
  FaultFiles files;
  FileBlock* fb = Open();
  ASSERT_NE(fb, nullptr);
  std::int32_t n = 0;
  ASSERT_TRUE(AddUnderLock(fb, {"A", "B"}, n));
  ASSERT_TRUE(Lock(fb));  // takes in nothing: this workstation made the only change
  IsamUnlockFileBlock(fb);
  const auto before = ReadBytes(Dialog());
  files.calls.clear();
  for (int i = 0; i < 3; ++i) {
    IsamLockFileBlock(fb);
    ASSERT_TRUE(IsamSuccess) << IsamErrorCode;
    IsamFindKey(fb, 1, n, "A");
    ASSERT_TRUE(IsamSuccess) << IsamErrorCode;
    IsamUnlockFileBlock(fb);
    ASSERT_TRUE(IsamSuccess) << IsamErrorCode;
    IsamFindKey(fb, 2, n, "B");  // the temporary read lock
    ASSERT_TRUE(IsamSuccess) << IsamErrorCode;
  }
  EXPECT_TRUE(files.Calls(Op::kWrite, "DIA").empty());
  EXPECT_TRUE(files.Calls(Op::kTruncate, "DIA").empty());
  EXPECT_TRUE(files.Calls(Op::kWrite, "DAT").empty());
  EXPECT_EQ(ReadBytes(Dialog()), before);
  IsamCloseFileBlock(fb);
}

TEST_F(SharedUseTest, WritesNeedTheLock) {
  Create(40, {{10, false}});
  FileBlock* fb = Open();
  std::int32_t n = 0;
  std::vector<std::uint8_t> rec(40, 0);
  IsamAddRecord(fb, n, rec.data(), rec.size());
  EXPECT_EQ(IsamErrorCode, 10398);
  IsamAddKey(fb, 1, 1, "A");
  EXPECT_EQ(IsamErrorCode, 10398);
  IsamCloseFileBlock(fb);
}

}  // namespace
