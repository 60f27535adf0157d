#include "filer/FileBlockRepair.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>

#include "isam/checker.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/text.h"

namespace {

// Lock regions of the dialog file (shared with every program of the suite).
constexpr std::int64_t kOpenGuardOffset = 3;
constexpr std::int64_t kNumbersOffset = 2147418113;
constexpr std::int64_t kNumbersLength = 65535;
// The open guard is waited for as an open waits: 48 tries 64 ms apart.
constexpr int kGuardTries = 48;
constexpr unsigned kGuardPauseMs = 64;
constexpr std::uint16_t kTableMarker = 2000;
constexpr std::size_t kDataHeaderSize = 21;
constexpr std::size_t kMaxKeyLength = 100;

using Bytes = std::vector<std::uint8_t>;

std::int32_t I32(const std::uint8_t* p) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                                   static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24);
}

void PutI32(std::uint8_t* p, std::int32_t value) {
  const auto v = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::string OsText(std::uint32_t code) {
  switch (code) {
    case platform::kFileNotFound: return "not found";
    case platform::kAccessDenied: return "access denied";
    case platform::kSharingViolation: return "held open by another program";
    case platform::kLockViolation: return "locked by another program";
    case platform::kDiskFull: return "disk full";
    default: return "error " + std::to_string(code);
  }
}

// What the repair holds; all of it is let go when it ends (closing a handle
// drops its locks).
struct Hold {
  platform::FileHandle dialog = platform::kNoHandle;
  platform::FileHandle data = platform::kNoHandle;
  platform::FileHandle index = platform::kNoHandle;
  ~Hold() {
    for (platform::FileHandle h : {index, data, dialog})
      if (h != platform::kNoHandle) platform::files().Close(h);
  }
};

class Repair {
 public:
  explicit Repair(const RepairTarget& target)
      : target_(target), dat_(target.name + ".DAT"), ix_(target.name + ".IX"), dia_(target.name + ".DIA") {}

  RepairReport Run() {
    if (Take() && CheckDialog() && ReadFiles() && NoSavedFiles() && ScanData() && CollectKeys() && BuildIndex() &&
        BuildDataImage() && ResultChecks(new_data_, new_index_, "the rebuilt files") && SaveCopies() &&
        WriteIndex() && WriteDataFile() && WrittenFilesCheck() && RemoveCopies()) {
      report_.result = RepairResult::kDone;
    }
    return std::move(report_);
  }

 private:
  bool Stop(RepairResult result, std::string why) {
    report_.result = result;
    report_.problem = std::move(why);
    return false;
  }
  bool Failed(const std::string& what, std::uint32_t code) { return Stop(RepairResult::kFailed, what + ": " + OsText(code)); }

  // ---- 1. hold the fileblock

  bool Take() {
    platform::Files& fs = platform::files();
    std::uint32_t code = fs.Open(dia_, platform::Access::kReadWrite, platform::Share::kShared, hold_.dialog);
    if (code == platform::kOk) {
      if (!TakeOpenGuard())
        return Stop(RepairResult::kInUse, "another program is opening or changing " + target_.name +
                                              " (it holds the open guard of " + dia_ + ")");
      if (fs.Lock(hold_.dialog, kNumbersOffset, kNumbersLength) != platform::kOk)
        return Stop(RepairResult::kInUse, "another program has " + target_.name +
                                              " open (a workstation number is held on " + dia_ + ")");
      fs.Unlock(hold_.dialog, kNumbersOffset, kNumbersLength);
    } else if (code != platform::kFileNotFound) {
      return Stop(code == platform::kSharingViolation ? RepairResult::kInUse : RepairResult::kFailed,
                  dia_ + " cannot be opened: " + OsText(code));
    }
    code = fs.Open(dat_, platform::Access::kReadWrite, platform::Share::kExclusive, hold_.data);
    if (code == platform::kFileNotFound) return Stop(RepairResult::kNotFound, dat_ + " does not exist: nothing to repair");
    if (code == platform::kSharingViolation) return Stop(RepairResult::kInUse, dat_ + " is held open by another program");
    if (code != platform::kOk) return Failed(dat_ + " cannot be opened", code);
    code = fs.Open(ix_, platform::Access::kReadWrite, platform::Share::kExclusive, hold_.index);
    if (code == platform::kSharingViolation) return Stop(RepairResult::kInUse, ix_ + " is held open by another program");
    if (code == platform::kFileNotFound) {
      report_.found.push_back(ix_ + " is missing");
    } else if (code != platform::kOk) {
      return Failed(ix_ + " cannot be opened", code);
    }
    return true;
  }

  bool TakeOpenGuard() {
    for (int attempt = 1;; ++attempt) {
      if (platform::files().Lock(hold_.dialog, kOpenGuardOffset, 1) == platform::kOk) return true;
      if (attempt == kGuardTries) return false;
      platform::SleepMilliseconds(kGuardPauseMs);
    }
  }

  // A one-byte file or a valid table stays; a save log or damage refuses.
  bool CheckDialog() {
    if (hold_.dialog == platform::kNoHandle) return true;
    std::int64_t size = 0;
    if (const std::uint32_t code = platform::files().Size(hold_.dialog, size)) return Failed(dia_, code);
    if (size <= 1) return true;
    std::uint8_t head[3] = {};
    std::size_t done = 0;
    if (const std::uint32_t code = platform::files().ReadAt(hold_.dialog, 0, head, 3, done)) return Failed(dia_, code);
    const int slot_size = (target_.key_count + 1) / 8 + 1;
    const bool table = done == 3 && (head[1] | head[2] << 8) == kTableMarker && (size - 3) % slot_size == 0;
    if (table) return true;
    return Stop(RepairResult::kDamaged, dia_ + " holds a save log or is damaged (" + std::to_string(size) +
                                            " bytes, no workstation table): open " + target_.name +
                                            " once with a program of the suite, then repair it");
  }

  // A ".SAV" may hold the user's data: the start-up recovery must be answered
  // first. A lone ".IX~" holds nothing its data file does not (an index is
  // made from the records); one that fits the data file is for the recovery
  // to put back, one that does not is stale and the rebuild replaces it.
  bool NoSavedFiles() {
    const std::string sav = target_.name + ".SAV", ixs = target_.name + ".IX~";
    if (platform::FileExists(sav))
      return Stop(RepairResult::kSavedFilesPresent,
                  sav + " is left from an interrupted repair; start the import and answer the question about "
                        "it first (it may hold the newer data)");
    if (!platform::FileExists(ixs)) return true;
    platform::FileHandle h = platform::kNoHandle;
    Bytes saved_index;
    std::uint32_t code = platform::files().Open(ixs, platform::Access::kReadOnly, platform::Share::kShared, h);
    if (code == platform::kOk) {
      code = ReadWhole(h, saved_index);
      platform::files().Close(h);
    }
    if (code != platform::kOk) return Failed(ixs + " cannot be read", code);
    const isam::CheckReport fit = isam::CheckFileBlockBytes(
        target_.name, std::string_view(reinterpret_cast<const char*>(data_.data()), data_.size()),
        std::string_view(reinterpret_cast<const char*>(saved_index.data()), saved_index.size()), isam::kKeysNotKnown);
    if (fit.readable && fit.misfit_count == 0)
      return Stop(RepairResult::kSavedFilesPresent,
                  ixs + " is left from an interrupted repair and fits " + dat_ +
                      "; start the import and answer Yes to put it back");
    stale_saved_index_ = true;
    report_.found.push_back(ixs + " is left from an interrupted repair and does not fit " + dat_ +
                            "; the index is rebuilt from the data file and it is replaced by the repair's copy");
    return true;
  }

  // ---- 2. read the data file

  static std::uint32_t ReadWhole(platform::FileHandle h, Bytes& out) {
    std::int64_t size = 0;
    if (const std::uint32_t code = platform::files().Size(h, size)) return code;
    out.assign(static_cast<std::size_t>(size), 0);
    std::size_t done = 0;
    if (const std::uint32_t code = platform::files().ReadAt(h, 0, out.data(), out.size(), done)) return code;
    return done == out.size() ? platform::kOk : platform::kHandleEof;
  }

  bool ReadFiles() {
    if (const std::uint32_t code = ReadWhole(hold_.data, data_)) return Failed(dat_ + " cannot be read", code);
    if (hold_.index != platform::kNoHandle) {
      if (const std::uint32_t code = ReadWhole(hold_.index, index_)) return Failed(ix_ + " cannot be read", code);
    }
    const isam::CheckReport check = isam::CheckFileBlockBytes(
        target_.name, std::string_view(reinterpret_cast<const char*>(data_.data()), data_.size()),
        std::string_view(reinterpret_cast<const char*>(index_.data()), index_.size()));
    if (!check.keys.empty()) report_.key1_before = check.keys.front().keys_stored;
    if (check.in_use_mark) report_.found.push_back("in-use mark set: a program stopped in the middle of a change");
    if (check.Sound()) {
      report_.found.push_back("the checker finds the files sound");
    } else {
      report_.found.push_back("the checker finds " + std::to_string(check.fault_count) + " fault(s)");
      for (std::size_t i = 0; i < check.faults.size() && i < 5; ++i) report_.found.push_back("  " + check.faults[i]);
    }
    return true;
  }

  // Which slots hold records is read from the file, not from the header's
  // counts (one of them may be the damage): every whole slot of the file is
  // judged by its own bytes and by the old index.
  //   - a slot that an entry of the old index names is a record, kept;
  //   - a slot whose first four bytes are 0 is a record (programs hand in
  //     records so), kept, even where the header counts fewer slots;
  //   - a slot whose first four bytes are -1 or a slot number, and that no
  //     entry names, is a freed record;
  //   - anything else cannot be told apart: the repair refuses.
  // The freed records form the new chain: first those the header's chain
  // reaches in its order, then the others (a chain cut by a writer that
  // stopped after reusing its head, or looping) in record order.
  bool ScanData() {
    if (data_.size() < kDataHeaderSize) return Stop(RepairResult::kDamaged, dat_ + ": header cut short");
    const std::uint8_t* h = data_.data();
    const std::int32_t header_free = I32(h + 4);
    const std::int32_t header_slots = I32(h + 8);
    const std::int32_t length = I32(h + 12);
    if (length != target_.record_length)
      return Stop(RepairResult::kDamaged, dat_ + ": record length " + std::to_string(length) + " where " +
                                              target_.name + " has " + std::to_string(target_.record_length));
    if (h[16] != target_.key_count)
      return Stop(RepairResult::kDamaged, dat_ + ": " + std::to_string(h[16]) + " keys where " + target_.name +
                                              " has " + std::to_string(target_.key_count));
    const auto whole = static_cast<std::int64_t>(data_.size() / static_cast<std::size_t>(length)) - 1;
    if (whole < 0) return Stop(RepairResult::kDamaged, dat_ + ": header slot cut short");
    if (whole > 0x7FFFFFFF - 1) return Stop(RepairResult::kDamaged, dat_ + ": more record slots than numbers");
    slots_ = static_cast<std::int32_t>(whole);
    if (slots_ != header_slots)
      report_.found.push_back("the header counts " + std::to_string(header_slots) + " record slots, the file holds " +
                              std::to_string(slots_) + " whole ones; each is judged by its own bytes");
    const std::int64_t extra = static_cast<std::int64_t>(data_.size()) - (std::int64_t{slots_} + 1) * length;
    if (extra > 0) report_.found.push_back(std::to_string(extra) + " byte(s) after the last whole record slot");
    ReadOldIndex();
    if (!ClassifySlots()) return false;
    BuildFreeChain(I32(h));
    if (chain_length_ != header_free || chain_rebuilt_)
      report_.found.push_back("the header counts " + std::to_string(header_free) + " freed record(s), " +
                              std::to_string(chain_length_) + " are freed" +
                              (chain_rebuilt_ ? "; their chain is rebuilt from the records" : ""));
    return true;
  }

  // Marks every slot that an entry of the old index names (what can be read
  // of it: a damaged tree still names the records on its readable pages).
  void ReadOldIndex() {
    indexed_.assign(static_cast<std::size_t>(slots_) + 1, false);
    if (index_.empty()) return;
    const std::string_view data(reinterpret_cast<const char*>(data_.data()), data_.size());
    const std::string_view index(reinterpret_cast<const char*>(index_.data()), index_.size());
    std::int64_t beyond = 0;
    for (int k = 1; k <= target_.key_count; ++k) {
      for (const isam::KeyEntry& e : isam::ListKeysBytes(target_.name, data, index, k).entries) {
        if (e.record >= 1 && e.record <= slots_) {
          indexed_[static_cast<std::size_t>(e.record)] = true;
        } else {
          ++beyond;
        }
      }
    }
    if (beyond > 0)
      report_.found.push_back(std::to_string(beyond) + " old index entr" + (beyond == 1 ? "y names" : "ies name") +
                              " a record outside the data file's whole slots; such a record cannot be read");
  }

  bool LooksFreed(std::int32_t r) const {
    const std::int32_t link = I32(Record(r));
    return !indexed_[static_cast<std::size_t>(r)] && (link == -1 || (link >= 1 && link <= slots_));
  }

  bool ClassifySlots() {
    freed_.assign(static_cast<std::size_t>(slots_) + 1, false);
    for (std::int32_t r = 1; r <= slots_; ++r) {
      const std::int32_t first = I32(Record(r));
      if (indexed_[static_cast<std::size_t>(r)] || first == 0) continue;
      if (!LooksFreed(r))
        return Stop(RepairResult::kDamaged,
                    dat_ + ": record " + std::to_string(r) + " starts with " + std::to_string(first) +
                        ", neither a record (0) nor a freed record's link, and no index entry names it: the repair "
                        "cannot tell whether it holds a vendor; nothing changed");
      freed_[static_cast<std::size_t>(r)] = true;
    }
    return true;
  }

  void BuildFreeChain(std::int32_t head) {
    std::vector<bool> taken(static_cast<std::size_t>(slots_) + 1, false);
    for (std::int32_t at = head; at >= 1 && at <= slots_ && freed_[static_cast<std::size_t>(at)] &&
                                 !taken[static_cast<std::size_t>(at)];
         at = I32(Record(at))) {
      taken[static_cast<std::size_t>(at)] = true;
      chain_.push_back(at);
    }
    for (std::int32_t r = 1; r <= slots_; ++r)
      if (freed_[static_cast<std::size_t>(r)] && !taken[static_cast<std::size_t>(r)]) chain_.push_back(r);
    chain_length_ = static_cast<std::int32_t>(chain_.size());
    new_head_ = chain_.empty() ? -1 : chain_.front();
    for (std::size_t i = 0; i < chain_.size(); ++i) {
      const std::int32_t link = i + 1 < chain_.size() ? chain_[i + 1] : -1;
      if (I32(Record(chain_[i])) != link) chain_rebuilt_ = true;
    }
    if (new_head_ != head) chain_rebuilt_ = true;
  }

  const std::uint8_t* Record(std::int32_t n) const {
    return data_.data() + static_cast<std::size_t>(n) * static_cast<std::size_t>(target_.record_length);
  }

  bool CollectKeys() {
    for (std::int32_t r = 1; r <= slots_; ++r) {
      if (freed_[static_cast<std::size_t>(r)]) continue;
      const std::span<const std::uint8_t> record(Record(r), static_cast<std::size_t>(target_.record_length));
      std::vector<std::string> keys;
      for (int k = 1; k <= target_.key_count; ++k) {
        std::string key = target_.build_key(record, k);
        if (key.size() > kMaxKeyLength) key.resize(kMaxKeyLength);
        keys.push_back(std::move(key));
      }
      entries_.push_back({r, std::move(keys)});
    }
    report_.records_in_use = static_cast<std::int32_t>(entries_.size());
    report_.found.push_back(std::to_string(entries_.size()) + " record(s) in use, " + std::to_string(chain_length_) +
                            " freed");
    return true;
  }

  // ---- 3. the repair copies

  bool WriteCopy(const Bytes& content, const std::string& target) {
    platform::Files& fs = platform::files();
    const std::string making = target + "$";
    fs.Delete(making);
    platform::FileHandle h = platform::kNoHandle;
    std::uint32_t code = fs.Create(making, h);
    if (code != platform::kOk) return Failed(making + " cannot be created", code);
    std::size_t done = 0;
    code = fs.WriteAt(h, 0, content.data(), content.size(), done);
    if (code == platform::kOk && done != content.size()) code = platform::kDiskFull;
    if (code == platform::kOk) code = fs.Flush(h);
    const std::uint32_t closed = fs.Close(h);
    if (code == platform::kOk) code = closed;
    if (code == platform::kOk) code = fs.Rename(making, target);
    if (code != platform::kOk) {
      fs.Delete(making);
      return Failed(target + " cannot be written", code);
    }
    return true;
  }

  bool SaveCopies() {
    if (stale_saved_index_) {
      if (const std::uint32_t code = platform::files().Delete(target_.name + ".IX~"))
        return Failed(target_.name + ".IX~ cannot be replaced", code);
    }
    if (!WriteCopy(data_, target_.name + ".SAV")) return false;
    if (hold_.index != platform::kNoHandle && !WriteCopy(index_, target_.name + ".IX~")) return false;
    report_.done.push_back("saved copies: " + target_.name + ".SAV" +
                           (hold_.index != platform::kNoHandle ? " and " + target_.name + ".IX~" : std::string()));
    return true;
  }

  // ---- 4. the new index

  bool EngineFailed(const std::string& what, std::int32_t code = IsamErrorCode) {
    return Stop(RepairResult::kFailed, what + ": " + std::to_string(code) + " " + IsamErrorText(code));
  }

  bool BuildIndex() {
    const std::string base = target_.name + "$RB";
    for (const char* ext : {".DAT", ".IX", ".DIA"}) platform::files().Delete(base + ext);
    IsamCreateFileBlock(base, target_.record_length, target_.key_count, target_.keys);
    if (!IsamSuccess) return EngineFailed("the new index cannot be created");
    FileBlock* fb = nullptr;
    IsamOpenFileBlock(fb, base, false, false, false, false);
    if (!IsamSuccess) return EngineFailed("the new index cannot be opened");
    const bool added = AddAllKeys(fb);
    const std::int32_t code = IsamErrorCode;
    IsamCloseFileBlock(fb);
    if (!added) return EngineFailed("a key cannot be added to the new index", code);
    if (!IsamSuccess) return EngineFailed("the new index cannot be written");
    platform::FileHandle h = platform::kNoHandle;
    std::uint32_t os = platform::files().Open(base + ".IX", platform::Access::kReadOnly, platform::Share::kExclusive, h);
    if (os == platform::kOk) {
      os = ReadWhole(h, new_index_);
      platform::files().Close(h);
    }
    for (const char* ext : {".DAT", ".IX", ".DIA"}) platform::files().Delete(base + ext);
    if (os != platform::kOk) return Failed("the new index cannot be read", os);
    return true;
  }

  bool AddAllKeys(FileBlock* fb) {
    std::int64_t key1 = 0;
    for (const Entry& e : entries_) {
      for (int k = 1; k <= target_.key_count; ++k) {
        const std::string& key = e.keys[static_cast<std::size_t>(k - 1)];
        IsamAddKey(fb, k, e.record, key);
        if (IsamSuccess) {
          key1 += k == 1;
          continue;
        }
        if (IsamErrorCode != isam::kDuplicateKey) return false;
        std::int32_t holder = 0;
        IsamFindKey(fb, k, holder, key);
        report_.collisions.push_back({k, e.record, IsamSuccess ? holder : 0, key});
      }
    }
    report_.key1_after = target_.key_count > 0 ? key1 : 0;
    return true;
  }

  // ---- 4 and 5 written over the held files

  bool WriteIndex() {
    if (target_.key_count == 0) return true;
    platform::Files& fs = platform::files();
    if (hold_.index == platform::kNoHandle) {
      if (const std::uint32_t code = fs.Create(ix_, hold_.index)) return Failed(ix_ + " cannot be created", code);
    }
    std::size_t done = 0;
    std::uint32_t code = fs.WriteAt(hold_.index, 0, new_index_.data(), new_index_.size(), done);
    if (code == platform::kOk && done != new_index_.size()) code = platform::kDiskFull;
    if (code == platform::kOk) code = fs.Truncate(hold_.index, static_cast<std::int64_t>(new_index_.size()));
    if (code == platform::kOk) code = fs.Flush(hold_.index);
    if (code != platform::kOk) return Failed(ix_ + " cannot be written", code);
    report_.done.push_back("rebuilt " + ix_ + " from the " + std::to_string(entries_.size()) + " record(s) in use");
    return true;
  }

  // The data file as it will be: the whole slots, the new header (the free
  // chain's head and count, the slots, the in-use mark 0) and the links of
  // the freed records where the chain was rebuilt. Records are not touched.
  bool BuildDataImage() {
    const auto length = static_cast<std::size_t>(target_.record_length);
    new_data_.assign(data_.begin(), data_.begin() + static_cast<std::ptrdiff_t>((slots_ + 1) * length));
    std::uint8_t* header = new_data_.data();
    PutI32(header, new_head_);
    PutI32(header + 4, chain_length_);
    PutI32(header + 8, slots_);
    PutI32(header + 16, target_.key_count);
    header[20] = 0;
    for (std::size_t i = 0; i < chain_.size(); ++i)
      PutI32(new_data_.data() + static_cast<std::size_t>(chain_[i]) * length,
             i + 1 < chain_.size() ? chain_[i + 1] : -1);
    return true;
  }

  // The result checked as fbcheck checks it, in both directions; the only
  // faults allowed are the records left without a key another record holds
  // (listed as collisions).
  bool ResultChecks(const Bytes& data, const Bytes& index, const std::string& what) {
    const FilerKeyBuilder build = target_.build_key;
    const isam::RecordKeyBuilder keys = [build](std::string_view record, int k) -> std::optional<std::string> {
      std::string key = build(std::span(reinterpret_cast<const std::uint8_t*>(record.data()), record.size()), k);
      if (key.size() > kMaxKeyLength) key.resize(kMaxKeyLength);
      return key;
    };
    const isam::CheckReport check = isam::CheckFileBlockBytes(
        target_.name, std::string_view(reinterpret_cast<const char*>(data.data()), data.size()),
        std::string_view(reinterpret_cast<const char*>(index.data()), index.size()), keys);
    std::int64_t allowed = 0;
    for (const isam::MissingEntry& m : check.missing_entries) {
      const bool collision = std::any_of(report_.collisions.begin(), report_.collisions.end(),
                                         [&](const RepairCollision& c) { return c.key == m.key_number && c.record == m.record; });
      allowed += collision;
    }
    if (check.readable && check.fault_count == allowed &&
        allowed == static_cast<std::int64_t>(report_.collisions.size()))
      return true;
    std::string why = what + " do not check sound";
    for (const std::string& fault : check.faults)
      if (fault.find("no entry of key") == std::string::npos) {
        why += " (" + fault + ")";
        break;
      }
    return Stop(RepairResult::kFailed, why + "; nothing changed");
  }

  bool WriteDataFile() {
    platform::Files& fs = platform::files();
    const auto length = static_cast<std::size_t>(target_.record_length);
    std::uint32_t code = platform::kOk;
    std::size_t done = 0;
    // The freed records whose link changes, then the header.
    for (std::size_t i = 0; i < chain_.size() && code == platform::kOk; ++i) {
      const std::size_t at = static_cast<std::size_t>(chain_[i]) * length;
      if (std::memcmp(new_data_.data() + at, data_.data() + at, 4) == 0) continue;
      code = fs.WriteAt(hold_.data, static_cast<std::int64_t>(at), new_data_.data() + at, 4, done);
      if (code == platform::kOk && done != 4) code = platform::kDiskFull;
    }
    if (code == platform::kOk) code = fs.WriteAt(hold_.data, 0, new_data_.data(), kDataHeaderSize, done);
    if (code == platform::kOk && done != kDataHeaderSize) code = platform::kDiskFull;
    const bool cut = data_.size() > new_data_.size();
    if (code == platform::kOk && cut) code = fs.Truncate(hold_.data, static_cast<std::int64_t>(new_data_.size()));
    if (code == platform::kOk) code = fs.Flush(hold_.data);
    if (code != platform::kOk) return Failed(dat_ + " cannot be written", code);
    report_.done.push_back("data header: " + std::to_string(slots_) + " record slots, " +
                           std::to_string(chain_length_) + " freed, in-use mark cleared" +
                           (chain_rebuilt_ ? "; chain of freed records rebuilt" : "") +
                           (cut ? "; the part of a slot at the end cut off" : ""));
    return true;
  }

  // Reads back what was written and checks it once more. Should it not be
  // what was meant, the old contents go back (the copies stay when even that
  // fails: the start-up recovery brings them back).
  bool WrittenFilesCheck() {
    Bytes data, index;
    std::uint32_t code = ReadWhole(hold_.data, data);
    if (code == platform::kOk && target_.key_count > 0) code = ReadWhole(hold_.index, index);
    if (code == platform::kOk && data == new_data_ && (target_.key_count == 0 || index == new_index_) &&
        ResultChecks(data, index, "the written files"))
      return true;
    const std::string problem = code != platform::kOk ? "the written files cannot be read back: " + OsText(code)
                                                      : report_.problem.empty() ? "the written files differ from what was written"
                                                                                : report_.problem;
    if (PutOldContentsBack()) {
      RemoveCopies();
      report_.done.clear();
      return Stop(RepairResult::kFailed, problem + "; the old contents are back, nothing changed");
    }
    return Stop(RepairResult::kFailed, problem + "; the old files are in " + target_.name + ".SAV and " +
                                           target_.name + ".IX~: start the import and answer Yes to put them back");
  }

  bool PutOldContentsBack() {
    platform::Files& fs = platform::files();
    std::size_t done = 0;
    for (const auto& [handle, bytes] : {std::pair{hold_.data, &data_}, std::pair{hold_.index, &index_}}) {
      if (handle == platform::kNoHandle) continue;
      if (fs.WriteAt(handle, 0, bytes->data(), bytes->size(), done) != platform::kOk || done != bytes->size())
        return false;
      if (fs.Truncate(handle, static_cast<std::int64_t>(bytes->size())) != platform::kOk) return false;
      if (fs.Flush(handle) != platform::kOk) return false;
    }
    return true;
  }

  // ---- 6. the copies go

  bool RemoveCopies() {
    for (const std::string& saved : {target_.name + ".IX~", target_.name + ".SAV"}) {
      if (!platform::FileExists(saved)) continue;
      if (const std::uint32_t code = platform::files().Delete(saved))
        return Failed("the repair is complete but " + saved + " cannot be removed (remove it by hand)", code);
    }
    report_.done.push_back("removed the saved copies");
    return true;
  }

  struct Entry {
    std::int32_t record;
    std::vector<std::string> keys;
  };

  const RepairTarget& target_;
  const std::string dat_, ix_, dia_;
  Hold hold_;
  RepairReport report_;
  Bytes data_, index_, new_index_, new_data_;
  std::int32_t slots_ = 0;
  std::int32_t chain_length_ = 0;
  std::int32_t new_head_ = -1;
  bool chain_rebuilt_ = false;
  bool stale_saved_index_ = false;  // a lone ".IX~" that does not fit the data file
  std::vector<bool> freed_;    // per slot: a freed record
  std::vector<bool> indexed_;  // per slot: named by the old index
  std::vector<std::int32_t> chain_;  // the freed records in chain order
  std::vector<Entry> entries_;
};

}  // namespace

RepairReport RepairFileBlock(const RepairTarget& target) { return Repair(target).Run(); }

std::string RepairCommandLine(const std::string& company_dir) {
  static const std::string advice =
      platform::Utf8ToCp874("แฟ้มเจ้าหนี้ APFILE01 ต้องซ่อมแซมก่อนใช้งาน โปรดใช้คำสั่ง ");
  const bool quote = company_dir.find(' ') != std::string::npos;
  return advice + "impvnd-cli repair " + (quote ? "\"" + company_dir + "\"" : company_dir);
}
