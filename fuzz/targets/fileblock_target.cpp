// A fileblock from fuzzed bytes: the checker on the raw data and index
// files, then the engine opening the three files and working on them as the
// program does (lookups, an add with all keys under the fileblock lock, the
// add withdrawn again, the close).
//
// Input layout (all integers little-endian):
//   byte 0        options: bit 0 network mode (IsamInit 2, NetUse), bit 1
//                 save mode, bit 2 read-only, bit 3 no dialog file at all
//   bytes 1..4    length of the data file bytes (cut to what is there)
//   bytes 5..8    length of the index file bytes (cut to what is there)
//   then          the data file, the index file, the dialog file (the rest)
// Seeds are real fileblocks written by the program (see fuzz/README.md).
//
// Properties: nothing reads or writes outside its buffers (the sanitizers),
// nothing loops (the fuzzer's timeout), the engine can always be stopped
// again; and when the input was a sound fileblock with a valid dialog table
// and every operation succeeded, the fileblock is sound afterwards and
// carries no in-use mark.
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_target.h"
#include "fuzz/scratch.h"
#include "isam/checker.h"
#include "isam/isam.h"

namespace {

constexpr std::size_t kHeaderBytes = 9;
constexpr std::int32_t kLargestRecordUsed = 1 << 16;  // larger records are only opened and looked into
constexpr int kKeysWorkedOn = 8;

std::uint32_t U32(const std::uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t{p[3]} << 24; }

struct Parts {
  bool network = false, save_mode = false, read_only = false, no_dialog = false;
  std::string_view data, index, dialog;
};

Parts Split(const std::uint8_t* bytes, std::size_t size) {
  Parts p;
  p.network = bytes[0] & 1;
  p.save_mode = bytes[0] & 2;
  p.read_only = bytes[0] & 4;
  p.no_dialog = bytes[0] & 8;
  std::string_view rest(reinterpret_cast<const char*>(bytes) + kHeaderBytes, size - kHeaderBytes);
  const std::size_t data_length = std::min<std::size_t>(U32(bytes + 1), rest.size());
  p.data = rest.substr(0, data_length);
  rest.remove_prefix(data_length);
  const std::size_t index_length = std::min<std::size_t>(U32(bytes + 5), rest.size());
  p.index = rest.substr(0, index_length);
  p.dialog = rest.substr(index_length);
  return p;
}

// A dialog file the open takes as it is (a table for this many keys, or the
// one-byte file): no save log is replayed into the other files.
bool DialogNeedsNoReplay(std::string_view dialog, int keys) {
  if (dialog.size() <= 1) return true;
  if (dialog.size() < 3 || static_cast<std::uint8_t>(dialog[1]) + 256 * static_cast<std::uint8_t>(dialog[2]) != 2000)
    return false;
  const std::size_t slot = static_cast<std::size_t>(keys + 1) / 8 + 1;
  return (dialog.size() - 3) % slot == 0;
}

// Lookups of the keys found by the checker's listing and of two made-up ones.
void LookUp(FileBlock* fb, const std::string& base, std::string_view data, std::string_view index, int keys) {
  for (int k = 1; k <= std::min(keys, kKeysWorkedOn); ++k) {
    std::vector<std::string> probes = {"", "FUZZ"};
    const isam::KeyListing listing = isam::ListKeysBytes(base, data, index, k);
    for (std::size_t i = 0; i < listing.entries.size() && i < 3; ++i) probes.push_back(listing.entries[i].key);
    for (const std::string& key : probes) {
      std::int32_t n = 0;
      IsamFindKey(fb, k, n, key);
    }
  }
}

// An add with all keys under the lock, withdrawn again, as the program's
// wrapper does it; true when every step succeeded.
bool AddAndWithdraw(FileBlock* fb, int keys, std::int32_t length) {
  bool all_fine = true;
  const auto step = [&] { all_fine = all_fine && IsamSuccess; };
  IsamLockFileBlock(fb);
  step();
  std::vector<std::uint8_t> record(static_cast<std::size_t>(length), 0);
  std::memcpy(record.data() + 4, "FUZZ", std::min<std::size_t>(4, record.size() - 4));
  std::int32_t n = 0;
  IsamAddRecord(fb, n, record.data(), record.size());
  step();
  if (IsamSuccess) {
    int added = 0;
    for (int k = 1; k <= std::min(keys, kKeysWorkedOn); ++k, ++added) {
      IsamAddKey(fb, k, n, "FZ" + std::to_string(k));
      if (!IsamSuccess) break;
    }
    step();
    for (int k = 1; k <= added; ++k) {
      IsamDeleteKey(fb, k, n, "FZ" + std::to_string(k));
      step();
    }
    IsamDeleteRecord(fb, n);
    step();
  }
  IsamUnlockFileBlock(fb);
  step();
  return all_fine;
}

void FileBlockTarget(const std::uint8_t* bytes, std::size_t size) {
  if (size < kHeaderBytes) return;
  const Parts p = Split(bytes, size);
  const std::string base = (fuzz::ScratchFolder() / "FB").string();

  const isam::CheckReport before = isam::CheckFileBlockBytes(base, p.data, p.index);
  for (int k = 1; k <= std::min(before.number_of_keys, 100); ++k) (void)isam::ListKeysBytes(base, p.data, p.index, k);

  fuzz::WriteScratchFile("FB.DAT", p.data);
  fuzz::WriteScratchFile("FB.IX", p.index);
  std::filesystem::remove(fuzz::ScratchFolder() / "FB.DIA");
  if (!p.no_dialog) fuzz::WriteScratchFile("FB.DIA", p.dialog);

  FUZZ_REQUIRE(IsamInit(p.network ? 2 : 0, 16) > 0);
  FileBlock* fb = nullptr;
  IsamOpenFileBlock(fb, base, p.read_only, false, p.save_mode, p.network);
  bool all_fine = IsamSuccess;
  if (IsamSuccess) {
    const int keys = IsamKeyCount(fb);
    const std::int32_t length = IsamRecordLength(fb);
    LookUp(fb, base, p.data, p.index, keys);
    if (!p.read_only && length <= kLargestRecordUsed) all_fine = AddAndWithdraw(fb, keys, length);
    IsamCloseFileBlock(fb);
    all_fine = all_fine && IsamSuccess;
  }
  IsamExit();
  FUZZ_REQUIRE(IsamSuccess);  // the engine lets go of every fileblock

  const bool took_sound_input = before.Sound() && !p.no_dialog && DialogNeedsNoReplay(p.dialog, before.number_of_keys);
  if (took_sound_input && all_fine && !p.read_only) {
    const isam::CheckReport after = isam::CheckFileBlock(base);
    if (!after.Sound()) {
      for (const std::string& fault : after.faults) std::fprintf(stderr, "%s\n", fault.c_str());
    }
    FUZZ_REQUIRE(after.Sound());
    FUZZ_REQUIRE(!after.in_use_mark);
  }
}

}  // namespace

FUZZ_TARGET("fileblock", FileBlockTarget)
