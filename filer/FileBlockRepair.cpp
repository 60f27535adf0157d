/*
 * Repairs one fileblock in the current directory: it rebuilds the index and the chain of freed
 * records from the data file's own slots. One repair object runs a chain of steps that share its
 * fields, and the first step that fails ends the run with a reason. The new index and data image
 * are built and checked in memory first; then copies of the old files are saved, the held files
 * are written over, read back and checked, and the copies go. A separate function lets a starting
 * program recognise, from leftovers and locks, that a repair is running elsewhere.
 */
#include "filer/FileBlockRepair.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <string_view>

#include "filer/FilerTexts.h"
#include "isam/checker.h"
#include "isam/dialog_protocol.h"
#include "isam/little_endian.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/language.h"
#include "platform/text.h"

namespace {

// The repair's place in the dialog-file protocol (isam/dialog_protocol.h):
// it holds the open guard for the whole repair, waited for as an open waits
// for it, and refuses while any workstation number is held.
constexpr int kGuardTries = isam::AttemptsWithin(isam::kLongBudgetMs);
// The fields end at byte 21: chain head at 0, freed count at 4, slot count at 8, record length at
// 12, key count at 16, and the one-byte in-use mark at 20. The rest of slot 0, up to the record
// length, is never written over in place.
constexpr std::size_t kDataHeaderSize = 21;
// Longer keys are cut to this length both where the index entries are made (CollectKeys) and where
// the checker is handed the expected keys (Checks). The two cuts must stay equal, or a rebuilt
// index would be judged against other keys than it was built from.
constexpr std::size_t kMaxKeyLength = 100;
// The data folder is the current directory.
const std::string kDataFolder = ".";

using Bytes = std::vector<std::uint8_t>;

using isam::PutI32;
std::int32_t I32(const std::uint8_t* p) { return isam::GetI32(p); }

// The Thai literals here are UTF-8, while the report carries code page 874, so each literal is
// converted before it is joined to file names and numbers. A Thai literal added without this call
// would mix two encodings in one line.
std::string Thai(const char* utf8) { return platform::Utf8ToCp874(utf8); }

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

// Covers the same codes as OsText. A code added to only one of them would show as words in one
// language and as a bare number in the other.
std::string OsThai(std::uint32_t code) {
  switch (code) {
    case platform::kFileNotFound: return Thai("ไม่พบแฟ้ม");
    case platform::kAccessDenied: return Thai("ไม่มีสิทธิ์ใช้แฟ้ม");
    case platform::kSharingViolation: return Thai("โปรแกรมอื่นเปิดแฟ้มไว้");
    case platform::kLockViolation: return Thai("โปรแกรมอื่นล็อคแฟ้มไว้");
    case platform::kDiskFull: return Thai("ดิสก์เต็ม");
    default: return Thai("ข้อผิดพลาด ") + std::to_string(code);
  }
}

// What the repair holds; all of it is let go when it ends (closing a handle
// drops its locks).
struct Hold {
  // kNoHandle means not opened. The later steps use it as a test too: CheckDialog passes without a
  // dialog file, and ReadFiles, SaveCopies and WriteIndex tell a missing index by it.
  platform::FileHandle dialog = platform::kNoHandle;
  platform::FileHandle data = platform::kNoHandle;
  platform::FileHandle index = platform::kNoHandle;
  // The dialog handle is closed last, so the open guard is still held while the index and the data
  // file are being let go.
  ~Hold() {
    for (platform::FileHandle h : {index, data, dialog})
      if (h != platform::kNoHandle) platform::files().Close(h);
  }
};

// Good for a single Run: the entries, the chain and the report are only ever added to, and the
// report is moved out at the end. The target is kept by reference and must outlive the object.
class Repair {
 public:
  explicit Repair(const RepairTarget& target)
      : target_(target), dat_(target.name + ".DAT"), ix_(target.name + ".IX"), dia_(target.name + ".DIA") {}

  // Each step returns false after it has stored a result and a reason through Stop or Failed, and
  // the && chain then skips the rest. Leaving early needs no clean-up here, since the destructor
  // of hold_ closes the files.
  RepairReport Run() {
    // The order carries the safety rules. The result is checked in memory before any file beside
    // the scratch index is made or renamed. The side sheet is on disk before its records are
    // freed, leftovers give up their names before new copies take them, and the copies exist
    // before the held files change. The index is written before the data header, so the in-use
    // mark is cleared only once the index is in place.
    if (Take() && CheckDialog() && ReadFiles() && JudgeLeftovers() && ScanData() && CollectKeys() && BuildIndex() &&
        PlaceFreedRecords() && BuildDataImage() &&
        ResultChecks(new_data_, new_index_, "the rebuilt files", Thai("แฟ้มที่สร้างใหม่")) && WriteSideSheet() &&
        SetLeftoversAside() && SaveCopies() && WriteIndex() && WriteDataFile() && WrittenFilesCheck() &&
        FlushFolder(kDataFolder, "the changed files") && RemoveCopies()) {
      report_.result = RepairResult::kDone;
    }
    // A member is not moved on return by itself, so the move is spelled out; the report is empty
    // or unspecified afterwards.
    return std::move(report_);
  }

 private:
  // One slot taken for a record. Key k is at keys[k - 1], already cut to the maximum length.
  // NotPlace turns placed off, and from then on the record gets no index entry and counts as
  // freed.
  struct Entry {
    std::int32_t record;
    std::vector<std::string> keys;
    bool placed;
  };

  // Returns false in every case, so a step can end with "return Stop(...)". It replaces an earlier
  // result and reason, which WrittenFilesCheck relies on when it puts its own wording over that of
  // ResultChecks.
  bool Stop(RepairResult result, std::string why, std::string why_thai) {
    report_.result = result;
    report_.problem = std::move(why);
    report_.problem_thai = std::move(why_thai);
    return false;
  }
  bool Failed(const std::string& what, const std::string& what_thai, std::uint32_t code) {
    return Stop(RepairResult::kFailed, what + ": " + OsText(code), what_thai + ": " + OsThai(code));
  }
  // The two lists run in parallel: line i of the Thai list belongs to line i of the English one,
  // so both are added to together, here and in Did.
  void Found(std::string line, std::string thai) {
    report_.found.push_back(std::move(line));
    report_.found_thai.push_back(std::move(thai));
  }
  void Did(std::string line, std::string thai) {
    report_.done.push_back(std::move(line));
    report_.done_thai.push_back(std::move(thai));
  }

  // ---- 1. hold the fileblock

  bool Take() {
    // Takes the files in the order dialog, data, index. A missing dialog file is accepted: there
    // is then no guard to take, and the exclusive open of the data file alone keeps others out. A
    // missing data file ends the repair; a missing index is only noted.
    platform::Files& fs = platform::files();
    std::uint32_t code = fs.Open(dia_, platform::Access::kReadWrite, platform::Share::kShared, hold_.dialog);
    if (code == platform::kOk) {
      if (!TakeOpenGuard())
        return Stop(RepairResult::kInUse,
                    "another program is opening or changing " + target_.name + " (it holds the open guard of " +
                        dia_ + ")",
                    Thai("โปรแกรมอื่นกำลังเปิดหรือเปลี่ยนแฟ้ม ") + target_.name + Thai(" อยู่ (ล็อคที่ ") + dia_ + ")");
      // Locking the whole range of workstation numbers succeeds only when none of them is held, so
      // it serves as a test and is undone at once. The guard taken before it stays locked through
      // the same handle.
      if (fs.Lock(hold_.dialog, isam::kAllWorkstationsOffset, isam::kAllWorkstationsLength) != platform::kOk)
        return Stop(RepairResult::kInUse,
                    "another program has " + target_.name + " open (a workstation number is held on " + dia_ + ")",
                    Thai("โปรแกรมอื่นเปิดแฟ้ม ") + target_.name + Thai(" อยู่ (มีเครื่องที่ใช้แฟ้มนี้ใน ") + dia_ + ")");
      fs.Unlock(hold_.dialog, isam::kAllWorkstationsOffset, isam::kAllWorkstationsLength);
    } else if (code != platform::kFileNotFound) {
      return Stop(code == platform::kSharingViolation ? RepairResult::kInUse : RepairResult::kFailed,
                  dia_ + " cannot be opened: " + OsText(code), Thai("เปิดแฟ้ม ") + dia_ + Thai(" ไม่ได้: ") + OsThai(code));
    }
    // Exclusive sharing fails while any other program has the data file open, and it shuts out
    // later opens until hold_ closes the handle. RepairRunningText recognises a running repair by
    // just this refusal.
    code = fs.Open(dat_, platform::Access::kReadWrite, platform::Share::kExclusive, hold_.data);
    if (code == platform::kFileNotFound)
      return Stop(RepairResult::kNotFound, dat_ + " does not exist: nothing to repair",
                  Thai("ไม่มีแฟ้ม ") + dat_ + Thai(": ไม่มีอะไรให้ซ่อม"));
    if (code == platform::kSharingViolation)
      return Stop(RepairResult::kInUse, dat_ + " is held open by another program",
                  Thai("โปรแกรมอื่นเปิดแฟ้ม ") + dat_ + Thai(" ไว้"));
    if (code != platform::kOk) return Failed(dat_ + " cannot be opened", Thai("เปิดแฟ้ม ") + dat_ + Thai(" ไม่ได้"), code);
    code = fs.Open(ix_, platform::Access::kReadWrite, platform::Share::kExclusive, hold_.index);
    if (code == platform::kSharingViolation)
      return Stop(RepairResult::kInUse, ix_ + " is held open by another program",
                  Thai("โปรแกรมอื่นเปิดแฟ้ม ") + ix_ + Thai(" ไว้"));
    // hold_.index stays unset, so index_ stays empty, no slot counts as named by the old index,
    // and WriteIndex creates the file later.
    if (code == platform::kFileNotFound) {
      Found(ix_ + " is missing", Thai("ไม่มีแฟ้ม ") + ix_);
    } else if (code != platform::kOk) {
      return Failed(ix_ + " cannot be opened", Thai("เปิดแฟ้ม ") + ix_ + Thai(" ไม่ได้"), code);
    }
    return true;
  }

  bool TakeOpenGuard() {
    for (int attempt = 1;; ++attempt) {
      if (platform::files().Lock(hold_.dialog, isam::kOpenGuardOffset, isam::kOpenGuardLength) == platform::kOk)
        return true;
      // Tested before the pause, so the last failed try returns at once. With n tries there are n
      // - 1 pauses.
      if (attempt == kGuardTries) return false;
      platform::SleepMilliseconds(isam::kLockDelayMs);
    }
  }

  // A one-byte file or a valid table stays; a save log or damage refuses.
  bool CheckDialog() {
    // Nothing to check without a dialog file. Otherwise the file is only read here: the repair
    // refuses on a dialog file it cannot accept and never rewrites one.
    if (hold_.dialog == platform::kNoHandle) return true;
    std::int64_t size = 0;
    if (const std::uint32_t code = platform::files().Size(hold_.dialog, size)) return Failed(dia_, dia_, code);
    if (size <= 1) return true;
    std::uint8_t head[isam::kTableOffset] = {};
    std::size_t done = 0;
    if (const std::uint32_t code = platform::files().ReadAt(hold_.dialog, 0, head, sizeof head, done))
      return Failed(dia_, dia_, code);
    // The buffer starts as zeros, so after a short read the marker is still a defined value. The
    // test on the number of bytes read below keeps such a file from passing as a table.
    const std::uint16_t marker = isam::GetU16(head + isam::kMarkerOffset);
    const bool table = done == sizeof head &&
                       isam::DialogStateOf(size, marker, isam::SlotSizeFor(target_.key_count)) == isam::DialogState::kTable;
    if (table) return true;
    return Stop(RepairResult::kDamaged,
                dia_ + " holds a save log or is damaged (" + std::to_string(size) +
                    " bytes, no workstation table): open " + target_.name +
                    " once with a program of the suite, then repair it",
                Thai("แฟ้ม ") + dia_ + Thai(" มีบันทึกการเปลี่ยนแปลงค้างอยู่หรือเสียหาย (") + std::to_string(size) +
                    Thai(" ไบต์ ไม่ใช่ตารางเครื่องที่ใช้แฟ้ม): ให้เปิด ") + target_.name +
                    Thai(" ด้วยโปรแกรมของชุดโปรแกรมหนึ่งครั้งก่อน แล้วจึงซ่อม"));
  }

  // What an earlier repair left, judged from the files (the header of this
  // module tells the cases). Nothing is renamed here: what is set aside is
  // only listed, and set aside once the rebuild has checked sound.
  bool JudgeLeftovers() {
    // Runs after ReadFiles, because it compares the leftovers with the contents now in data_ and
    // index_, and before ScanData, because it may replace both by an earlier repair's copies.
    const std::string sav = target_.name + ".SAV", ixs = target_.name + ".IX~";
    // WriteCopy writes under a name ending in "$" and renames only a finished file. A file still
    // carrying the "$" may therefore be incomplete and is never used as a source.
    for (const std::string& making : {sav + "$", ixs + "$"}) {
      if (!platform::FileExists(making)) continue;
      aside_.push_back(making);
      Found(making + " is a copy an earlier repair was still writing; it is set aside",
            Thai("แฟ้ม ") + making + Thai(" เป็นสำเนาที่การซ่อมครั้งก่อนยังเขียนไม่เสร็จ: แยกเก็บไว้"));
    }
    const bool has_sav = platform::FileExists(sav), has_ixs = platform::FileExists(ixs);
    if (!has_sav && !has_ixs) return true;
    // Sound files need no copy, so whatever lies beside them is only listed for setting aside. The
    // repair still goes on and rebuilds the files.
    if (Checks(data_, index_).Sound()) {
      for (const auto& [present, file] : {std::pair{has_sav, sav}, std::pair{has_ixs, ixs}}) {
        if (!present) continue;
        aside_.push_back(file);
        Found(file + " is left beside files that check sound (the leftover of a repair that had finished); it is "
                     "set aside",
              Thai("แฟ้ม ") + file +
                  Thai(" ค้างอยู่ข้างแฟ้มที่ตรวจแล้วถูกต้อง (เหลือจากการซ่อมที่เสร็จแล้ว): แยกเก็บไว้"));
      }
      return true;
    }
    if (has_sav) {
      Bytes saved;
      if (const std::uint32_t code = ReadFile(sav, saved))
        return Failed(sav + " cannot be read", Thai("อ่านแฟ้ม ") + sav + Thai(" ไม่ได้"), code);
      // Returns straight away, so neither copy gets onto the aside_ list: they are the source of
      // this run, and RemoveCopies deletes them at the end.
      if (IsCopyOfTheDataFile(saved)) return ResumeFromCopies(std::move(saved), has_ixs);
      aside_.push_back(sav);
      Found(sav + " does not hold the records of " + dat_ + " (it is no copy a repair made of it); it is set aside, "
                  "kept whole, and " + dat_ + " is repaired as it is",
            Thai("แฟ้ม ") + sav + Thai(" ไม่ได้เก็บระเบียนของ ") + dat_ + Thai(" (ไม่ใช่สำเนาจากการซ่อม): แยกเก็บไว้ครบทั้งแฟ้ม และซ่อม ") +
                dat_ + Thai(" ตามที่เป็นอยู่"));
    }
    // Also reached when a .SAV was there but turned out to be no copy of this data file. Its .IX~
    // is then not used either, and both are set aside.
    if (has_ixs) {
      aside_.push_back(ixs);
      Found(ixs + " is left without the data file copy; it is set aside and the index is rebuilt from " + dat_,
            Thai("แฟ้ม ") + ixs + Thai(" ค้างอยู่โดยไม่มีสำเนาแฟ้มข้อมูล: แยกเก็บไว้ และสร้างดัชนีใหม่จาก ") + dat_);
    }
    return true;
  }

  // The copy a repair made of this data file: the same whole slots, each
  // record equal from its fifth byte on (a repair writes only links and the
  // header, and cuts off a part of a slot at the end), the same record
  // length and keys.
  bool IsCopyOfTheDataFile(const Bytes& saved) const {
    // Slots are compared whole, so both files must hold at least the header slot, and that slot
    // must be long enough for the header fields read below.
    const auto length = static_cast<std::size_t>(target_.record_length);
    if (length < kDataHeaderSize || saved.size() < length || data_.size() < length) return false;
    // Bytes 12 to 19 are the record length and the key count, which a repair leaves alone. The
    // head, the two counts before them and the in-use mark after them may differ.
    if (std::memcmp(saved.data() + 12, data_.data() + 12, 8) != 0) return false;
    // A repair can only shorten the file by an incomplete slot. With records of 566 bytes, a copy
    // of 5760 bytes and a data file of 5660 both hold 10 whole slots and match; a data file longer
    // than its copy does not.
    if (saved.size() / length != data_.size() / length || data_.size() > saved.size()) return false;
    // Begins at slot 1, past the header slot, and skips the first four bytes of each slot, where a
    // freed record's link may have been rewritten.
    for (std::size_t at = length; at + length <= data_.size(); at += length)
      if (std::memcmp(saved.data() + at + 4, data_.data() + at + 4, length - 4) != 0) return false;
    return true;
  }

  // An interrupted repair: this one starts from the data and index as they
  // were before it (its copies), and removes the copies at its end.
  bool ResumeFromCopies(Bytes saved, bool has_saved_index) {
    // From here on data_ is the copy, while hold_.data is still the file on disk. Scanning,
    // checking and any putting back of old contents therefore start from the state before the
    // interrupted repair.
    data_ = std::move(saved);
    if (has_saved_index) {
      const std::string ixs = target_.name + ".IX~";
      // Without an .IX~ the index read from the held file stays in use.
      if (const std::uint32_t code = ReadFile(ixs, index_))
        return Failed(ixs + " cannot be read", Thai("อ่านแฟ้ม ") + ixs + Thai(" ไม่ได้"), code);
    }
    resuming_ = true;
    saved_index_present_ = has_saved_index;
    Found("an earlier repair was cut short: " + target_.name + ".SAV" +
              (has_saved_index ? " and " + target_.name + ".IX~ are its copies" : std::string(" is its copy")) +
              " of the files before it; the repair starts again from them",
          Thai("การซ่อมครั้งก่อนหยุดกลางคัน: ") + target_.name + ".SAV" +
              (has_saved_index ? Thai(" และ ") + target_.name + ".IX~" : std::string()) +
              Thai(" คือสำเนาของแฟ้มก่อนการซ่อม: เริ่มซ่อมใหม่จากสำเนานั้น"));
    return true;
  }

  static std::uint32_t ReadFile(const std::string& name, Bytes& out) {
    platform::FileHandle h = platform::kNoHandle;
    std::uint32_t code = platform::files().Open(name, platform::Access::kReadOnly, platform::Share::kShared, h);
    if (code != platform::kOk) return code;
    // The handle is closed whether the read worked or not, and the code of the read is the one
    // returned.
    code = ReadWhole(h, out);
    platform::files().Close(h);
    return code;
  }

  // Runs the checker with the keys that this fileblock's own key builder makes from each record,
  // so it can compare index and records. ReadFiles calls the checker without a builder for its
  // first look.
  isam::CheckReport Checks(const Bytes& data, const Bytes& index) const {
    const FilerKeyBuilder build = target_.build_key;
    // The lambda holds its own copy of the builder and does not reach into this object. It gives a
    // key for every record and key number, so the checker is never told that a key is unknown.
    const isam::RecordKeyBuilder keys = [build](std::string_view record, int k) -> std::optional<std::string> {
      std::string key = build(std::span(reinterpret_cast<const std::uint8_t*>(record.data()), record.size()), k);
      if (key.size() > kMaxKeyLength) key.resize(kMaxKeyLength);
      return key;
    };
    return isam::CheckFileBlockBytes(target_.name,
                                     std::string_view(reinterpret_cast<const char*>(data.data()), data.size()),
                                     std::string_view(reinterpret_cast<const char*>(index.data()), index.size()), keys);
  }

  // ---- 2. read the data file

  static std::uint32_t ReadWhole(platform::FileHandle h, Bytes& out) {
    // A read that returns fewer bytes than the file size counts as an error, so callers get either
    // the complete contents or a failure code. An empty file gives an empty buffer and no error at
    // this point.
    std::int64_t size = 0;
    if (const std::uint32_t code = platform::files().Size(h, size)) return code;
    out.assign(static_cast<std::size_t>(size), 0);
    std::size_t done = 0;
    if (const std::uint32_t code = platform::files().ReadAt(h, 0, out.data(), out.size(), done)) return code;
    return done == out.size() ? platform::kOk : platform::kHandleEof;
  }

  bool ReadFiles() {
    if (const std::uint32_t code = ReadWhole(hold_.data, data_))
      return Failed(dat_ + " cannot be read", Thai("อ่านแฟ้ม ") + dat_ + Thai(" ไม่ได้"), code);
    if (hold_.index != platform::kNoHandle) {
      if (const std::uint32_t code = ReadWhole(hold_.index, index_))
        return Failed(ix_ + " cannot be read", Thai("อ่านแฟ้ม ") + ix_ + Thai(" ไม่ได้"), code);
    }
    const isam::CheckReport check = isam::CheckFileBlockBytes(
        target_.name, std::string_view(reinterpret_cast<const char*>(data_.data()), data_.size()),
        std::string_view(reinterpret_cast<const char*>(index_.data()), index_.size()));
    // The number of key 1 entries before the repair, to be set against key1_after, which
    // AddAllKeys counts. It keeps its default when the checker lists no keys.
    if (!check.keys.empty()) report_.key1_before = check.keys.front().keys_stored;
    if (check.in_use_mark)
      Found("in-use mark set: a program stopped in the middle of a change",
            Thai("แฟ้มมีเครื่องหมายว่ากำลังใช้งาน: มีโปรแกรมหยุดทำงานกลางการเปลี่ยนแปลงข้อมูล"));
    // Only the wording of the report depends on this. Files that check sound go through the whole
    // rebuild as well.
    if (check.Sound()) {
      Found("the checker finds the files sound", Thai("การตรวจแฟ้มไม่พบข้อผิดพลาด"));
    } else {
      Found("the checker finds " + std::to_string(check.fault_count) + " fault(s)",
            Thai("การตรวจแฟ้มพบข้อผิดพลาด ") + std::to_string(check.fault_count) + Thai(" ข้อ"));
      // The checker's own words name the place (file, key, page).
      for (std::size_t i = 0; i < check.faults.size() && i < 5; ++i) Found("  " + check.faults[i], "  " + check.faults[i]);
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
    // The length test comes first because every header field below is read from fixed offsets.
    // Record length and key count must match the target, since all later slot arithmetic and key
    // building use the target's values.
    if (data_.size() < kDataHeaderSize)
      return Stop(RepairResult::kDamaged, dat_ + ": header cut short", Thai("หัวแฟ้ม ") + dat_ + Thai(" ขาดหาย"));
    const std::uint8_t* h = data_.data();
    const std::int32_t header_free = I32(h + 4);
    const std::int32_t header_slots = I32(h + 8);
    const std::int32_t length = I32(h + 12);
    if (length != target_.record_length)
      return Stop(RepairResult::kDamaged,
                  dat_ + ": record length " + std::to_string(length) + " where " + target_.name + " has " +
                      std::to_string(target_.record_length),
                  dat_ + Thai(": ความยาวระเบียน ") + std::to_string(length) + Thai(" แต่ ") + target_.name +
                      Thai(" ใช้ ") + std::to_string(target_.record_length));
    if (h[16] != target_.key_count)
      return Stop(RepairResult::kDamaged,
                  dat_ + ": " + std::to_string(h[16]) + " keys where " + target_.name + " has " +
                      std::to_string(target_.key_count),
                  dat_ + Thai(": จำนวนคีย์ ") + std::to_string(h[16]) + Thai(" แต่ ") + target_.name + Thai(" ใช้ ") +
                      std::to_string(target_.key_count));
    // Slot 0 is the header, hence the minus one: 5760 bytes with records of 566 make 10 whole
    // slots, so the records are numbered 1 to 9. A file shorter than one slot gives -1 and is
    // refused below.
    const auto whole = static_cast<std::int64_t>(data_.size() / static_cast<std::size_t>(length)) - 1;
    if (whole < 0)
      return Stop(RepairResult::kDamaged, dat_ + ": header slot cut short", Thai("หัวแฟ้ม ") + dat_ + Thai(" ขาดหาย"));
    // Keeps slots_ + 1 within 32 bits as well, which the array sizes and BuildDataImage count on.
    if (whole > 0x7FFFFFFF - 1)
      return Stop(RepairResult::kDamaged, dat_ + ": more record slots than numbers",
                  dat_ + Thai(": มีช่องระเบียนมากเกินเลขระเบียนที่ใช้ได้"));
    slots_ = static_cast<std::int32_t>(whole);
    if (slots_ != header_slots)
      Found("the header counts " + std::to_string(header_slots) + " record slots, the file holds " +
                std::to_string(slots_) + " whole ones; each is judged by its own bytes",
            Thai("หัวแฟ้มนับช่องระเบียนได้ ") + std::to_string(header_slots) + Thai(" ช่อง แต่แฟ้มมีครบ ") +
                std::to_string(slots_) + Thai(" ช่อง: ตัดสินแต่ละช่องจากข้อมูลในช่องนั้นเอง"));
    // In the example of 5760 bytes and 566 per slot, 5760 - 10 * 566 leaves 100 bytes.
    // BuildDataImage does not take them over, and WriteDataFile cuts them off.
    const std::int64_t extra = static_cast<std::int64_t>(data_.size()) - (std::int64_t{slots_} + 1) * length;
    if (extra > 0)
      Found(std::to_string(extra) + " byte(s) after the last whole record slot",
            Thai("มีข้อมูลเกิน ") + std::to_string(extra) + Thai(" ไบต์ต่อจากช่องระเบียนสุดท้าย"));
    // Has to come before ClassifySlots, which spares every slot that the old index names whatever
    // its first bytes say.
    ReadOldIndex();
    return ClassifySlots();
  }

  // The freed records, those found freed and those not placed, make the new
  // free chain.
  bool PlaceFreedRecords() {
    // Runs only after CollectKeys and BuildIndex, because both can still turn a record into a
    // freed one through NotPlace.
    const std::int32_t header_free = I32(data_.data() + 4);
    BuildFreeChain(I32(data_.data()));
    const auto not_placed = static_cast<std::int32_t>(report_.not_placed.size());
    // The chain also holds the records that this repair frees itself, and the old header cannot
    // have counted those. With 7 in the chain and 2 of them not placed, a header count of 5 is
    // right and is not reported.
    const std::int32_t found_freed = chain_length_ - not_placed;
    if (found_freed != header_free || (chain_rebuilt_ && not_placed == 0))
      Found("the header counts " + std::to_string(header_free) + " freed record(s), " +
                std::to_string(found_freed) + " are freed" +
                (chain_rebuilt_ ? "; their chain is rebuilt from the records" : ""),
            Thai("หัวแฟ้มนับระเบียนที่ลบแล้วได้ ") + std::to_string(header_free) + Thai(" ระเบียน ที่จริงมี ") +
                std::to_string(found_freed) + Thai(" ระเบียน") +
                (chain_rebuilt_ ? Thai(": สร้างสายระเบียนที่ลบแล้วใหม่จากตัวระเบียน") : std::string()));
    std::int32_t placed = 0;
    for (const Entry& e : entries_) placed += e.placed;
    report_.records_in_use = placed;
    Found(std::to_string(placed) + " record(s) in use, " + std::to_string(found_freed) + " freed" +
              (not_placed > 0 ? ", " + std::to_string(not_placed) + " that cannot be placed as a vendor" : ""),
          Thai("ระเบียนที่ใช้อยู่ ") + std::to_string(placed) + Thai(" ระเบียน ลบแล้ว ") + std::to_string(found_freed) +
              Thai(" ระเบียน") +
              (not_placed > 0 ? Thai(" ระเบียนที่ใช้เป็นเจ้าหนี้ไม่ได้ ") + std::to_string(not_placed) + Thai(" ระเบียน")
                              : std::string()));
    return true;
  }

  // Marks every slot that an entry of the old index names (what can be read
  // of it: a damaged tree still names the records on its readable pages).
  void ReadOldIndex() {
    // One element more than there are slots, so a record number is the subscript directly; element
    // 0 stands for the header slot and is not used. freed_ and the list in BuildFreeChain are laid
    // out the same way.
    indexed_.assign(static_cast<std::size_t>(slots_) + 1, false);
    if (index_.empty()) return;
    const std::string_view data(reinterpret_cast<const char*>(data_.data()), data_.size());
    const std::string_view index(reinterpret_cast<const char*>(index_.data()), index_.size());
    std::int64_t beyond = 0;
    for (int k = 1; k <= target_.key_count; ++k) {
      for (const isam::KeyEntry& e : isam::ListKeysBytes(target_.name, data, index, k).entries) {
        if (e.record >= 1 && e.record <= slots_) {
          indexed_[static_cast<std::size_t>(e.record)] = true;
          // emplace keeps the first record listed for a code and ignores further entries with the
          // same code. DecideKey1Holders uses this map to choose among records that share a code.
          if (k == 1) key1_named_.emplace(e.key, e.record);
        } else {
          // Counts entries, not records: a record outside the file that is named under three keys
          // adds three.
          ++beyond;
        }
      }
    }
    if (beyond > 0)
      Found(std::to_string(beyond) + " old index entr" + (beyond == 1 ? "y names" : "ies name") +
                " a record outside the data file's whole slots; such a record cannot be read",
            Thai("ดัชนีเดิม ") + std::to_string(beyond) +
                Thai(" รายการชี้ไปที่ระเบียนนอกช่องระเบียนของแฟ้มข้อมูล: อ่านระเบียนเหล่านั้นไม่ได้"));
  }

  // A link must be -1, the end of the chain, or a number the file really has. With 9 slots a link
  // of 9 can be a freed record, while 10 cannot and makes ClassifySlots refuse the file.
  bool LooksFreed(std::int32_t r) const {
    const std::int32_t link = I32(Record(r));
    return !indexed_[static_cast<std::size_t>(r)] && (link == -1 || (link >= 1 && link <= slots_));
  }

  bool ClassifySlots() {
    freed_.assign(static_cast<std::size_t>(slots_) + 1, false);
    for (std::int32_t r = 1; r <= slots_; ++r) {
      const std::int32_t first = I32(Record(r));
      // Either sign is enough to keep the slot as a record: an entry in the old index, or a first
      // word of 0. Only slots with neither can be counted as freed.
      if (indexed_[static_cast<std::size_t>(r)] || first == 0) continue;
      if (!LooksFreed(r))
        return Stop(RepairResult::kDamaged,
                    dat_ + ": record " + std::to_string(r) + " starts with " + std::to_string(first) +
                        ", neither a record (0) nor a freed record's link, and no index entry names it: the repair "
                        "cannot tell whether it holds a vendor; nothing changed",
                    dat_ + Thai(": ระเบียนที่ ") + std::to_string(r) + Thai(" ขึ้นต้นด้วย ") + std::to_string(first) +
                        Thai(" ซึ่งไม่ใช่ระเบียนที่ใช้อยู่ (0) หรือระเบียนที่ลบแล้ว และไม่มีดัชนีชี้ถึง: "
                             "บอกไม่ได้ว่าเป็นข้อมูลเจ้าหนี้หรือไม่ ไม่มีการเปลี่ยนแปลงแฟ้มใด"));
      freed_[static_cast<std::size_t>(r)] = true;
    }
    return true;
  }

  // Follows the old chain while it names freed slots not met before, then adds the rest in record
  // order. With 2, 5 and 7 freed, head 5 and links 5 to 2 and 2 back to 5, the walk takes 5 and 2
  // and stops at the loop; 7 is added, giving 5, 2, 7.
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
      // Compared with the links in data_, so the flag tells whether any link must change. In the
      // example above slot 2 pointed to 5 and now has to point to 7.
      if (I32(Record(chain_[i])) != link) chain_rebuilt_ = true;
    }
    // Catches what the links cannot show, such as a header naming slot 3 when nothing is freed and
    // the chain is empty.
    if (new_head_ != head) chain_rebuilt_ = true;
  }

  // Slot n starts at n times the record length, since the header takes up slot 0. There is no
  // range check: callers pass 1 to slots_. The pointer goes into data_ and is valid only until
  // data_ is assigned again.
  const std::uint8_t* Record(std::int32_t n) const {
    return data_.data() + static_cast<std::size_t>(n) * static_cast<std::size_t>(target_.record_length);
  }

  // Goes through the slots in rising order, so entries_ is sorted by record number.
  // DecideKey1Holders and AddAllKeys both depend on that when they let the lowest record win.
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
      entries_.push_back({r, std::move(keys), true});
    }
    // Deciding on key 1 reads the first key of each entry, which exists only when the fileblock
    // has keys.
    if (target_.key_count > 0) DecideKey1Holders();
    return true;
  }

  // Key 1 is the vendor's code: a record without a readable one, and all but
  // one record of a code, are not placed. The record that stays is the one
  // the old index named under that code, else the lowest record number.
  void DecideKey1Holders() {
    std::vector<bool> usable;  // per entry: a code that is there and readable
    for (const Entry& e : entries_)
      usable.push_back(!e.keys.front().empty() &&
                       (target_.describe == nullptr || target_.describe(RecordBytes(e.record)).code_readable));
    std::map<std::string, std::int32_t> holder;  // code -> the record that stays
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      if (!usable[i]) continue;
      const Entry& e = entries_[i];
      const std::string& code = e.keys.front();
      const auto named = key1_named_.find(code);
      // Assigning replaces a holder found earlier, while the emplace below only fills an empty
      // place. If records 3 and 8 share a code and the old index names 8, then 3 is entered first
      // and 8 replaces it; if the index names neither, 3 stays.
      if (named != key1_named_.end() && named->second == e.record) holder[code] = e.record;
      holder.emplace(code, e.record);  // the lowest, entries being in record order
    }
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      Entry& e = entries_[i];
      const std::string& code = e.keys.front();
      if (!usable[i]) {
        NotPlace(e, code.empty() ? "its code (key 1) is empty" : "its code cannot be read",
                 code.empty() ? Thai("ไม่มีรหัส (คีย์ 1)") : Thai("อ่านรหัสไม่ได้"), 0);
        continue;
      }
      // The code is sure to be found: the loop above entered a holder for the code of every usable
      // entry.
      const std::int32_t keeper = holder.at(code);
      if (keeper != e.record)
        NotPlace(e, "record " + std::to_string(keeper) + " holds the same code (key 1)",
                 Thai("ระเบียนที่ ") + std::to_string(keeper) + Thai(" ใช้รหัส (คีย์ 1) เดียวกัน"), keeper);
    }
  }

  std::span<const std::uint8_t> RecordBytes(std::int32_t r) const {
    return {Record(r), static_cast<std::size_t>(target_.record_length)};
  }

  // Takes a record out of the result. Marking the slot in freed_ makes BuildFreeChain add it to
  // the chain, and the line in the report makes WriteSideSheet keep its bytes. A kept number of 0
  // means that no other record took its place.
  void NotPlace(Entry& e, const std::string& why, const std::string& why_thai, std::int32_t kept) {
    e.placed = false;
    freed_[static_cast<std::size_t>(e.record)] = true;
    NotPlacedRecord out;
    out.record = e.record;
    // Without a describe function the strings of keys 1 and 2 stand in for code and name. They may
    // be shortened or rearranged forms of the fields, but the side sheet has the complete record
    // beside them.
    if (target_.describe != nullptr) {
      RecordText text = target_.describe(RecordBytes(e.record));
      out.code = std::move(text.code);
      out.name = std::move(text.name);
    } else {
      out.code = e.keys.empty() ? std::string() : e.keys[0];
      out.name = e.keys.size() < 2 ? std::string() : e.keys[1];
    }
    out.why = why;
    out.why_thai = why_thai;
    out.kept_record = kept;
    report_.not_placed.push_back(std::move(out));
  }

  // ---- 7. the repair copies

  bool WriteCopy(const Bytes& content, const std::string& target) {
    // Writes under a temporary name, flushes, closes and only then renames, so the final name
    // never stands for a half-written file. Used for the copies and for the side sheet.
    platform::Files& fs = platform::files();
    const std::string making = target + "$";
    // Removes a file of that name without asking. Leftovers worth keeping are out of the way by
    // then: SetLeftoversAside runs before SaveCopies, and FreeSheetName passes over names whose
    // "$" form exists.
    fs.Delete(making);
    platform::FileHandle h = platform::kNoHandle;
    std::uint32_t code = fs.Create(making, h);
    if (code != platform::kOk) return Failed(making + " cannot be created", Thai("สร้างแฟ้ม ") + making + Thai(" ไม่ได้"), code);
    std::size_t done = 0;
    code = fs.WriteAt(h, 0, content.data(), content.size(), done);
    // A write that reports success but took fewer bytes is treated as a full disk. The same rule
    // is applied to the index and the data file.
    if (code == platform::kOk && done != content.size()) code = platform::kDiskFull;
    if (code == platform::kOk) code = fs.Flush(h);
    // The file is closed in every case, but the result of closing counts only if nothing failed
    // before, so the first error is the one reported.
    const std::uint32_t closed = fs.Close(h);
    if (code == platform::kOk) code = closed;
    if (code == platform::kOk) code = fs.Rename(making, target);
    if (code != platform::kOk) {
      fs.Delete(making);
      return Failed(target + " cannot be written", Thai("เขียนแฟ้ม ") + target + Thai(" ไม่ได้"), code);
    }
    return true;
  }

  // The copies are on disk, and so is the folder that names them, before
  // anything is changed in place. A repair started again from an earlier
  // one's copies keeps them (they hold the files as they were before it);
  // only an index copy that one did not make yet is made.
  bool SaveCopies() {
    const bool index_exists = hold_.index != platform::kNoHandle;
    if (resuming_) {
      // .SAV is written before .IX~, and both before any change in place. A repair stopped between
      // the two copies had therefore not touched the index, and index_ still holds its old
      // contents.
      if (index_exists && !saved_index_present_ && !WriteCopy(index_, target_.name + ".IX~")) return false;
    } else {
      if (!WriteCopy(data_, target_.name + ".SAV")) return false;
      if (index_exists && !WriteCopy(index_, target_.name + ".IX~")) return false;
    }
    if (!FlushFolder(kDataFolder, "the copies")) return false;
    const bool index_copied = index_exists || saved_index_present_;
    Did((resuming_ ? "the earlier repair's copies kept: " : "saved copies: ") + target_.name + ".SAV" +
            (index_copied ? " and " + target_.name + ".IX~" : std::string()),
        (resuming_ ? Thai("ใช้สำเนาจากการซ่อมครั้งก่อน: ") : Thai("ทำสำเนาไว้: ")) + target_.name + ".SAV" +
            (index_copied ? Thai(" และ ") + target_.name + ".IX~" : std::string()));
    return true;
  }

  bool FlushFolder(const std::string& folder, const std::string& what) {
    if (const std::uint32_t code = platform::files().FlushFolder(folder))
      return Failed("the folder of " + what + " cannot be flushed to the disk",
                    Thai("บันทึกรายการแฟ้มในโฟลเดอร์ของ") + what + Thai("ลงดิสก์ไม่ได้"), code);
    return true;
  }

  // ---- 5. the side sheet: what was not placed, whole

  static std::string CsvField(const std::string& text, bool readable) {
    // A quote is doubled, so a"b becomes "a""b". Control bytes turn into question marks, which
    // keeps a name containing a line break on one row of the sheet.
    std::string out = "\"";
    for (const char c : text) {
      const auto byte = static_cast<unsigned char>(c);
      if (c == '"') {
        out += "\"\"";
      } else if (readable && (byte < 0x20 || byte == 0x7F)) {
        out += '?';  // the bytes column keeps the exact byte
      } else {
        out += c;
      }
    }
    return out + "\"";
  }

  std::string SideSheetText() const {
    static const char kHex[] = "0123456789ABCDEF";
    std::string text = "record,code,name,why,why (Thai),kept record,record bytes (hexadecimal)\r\n";
    for (const NotPlacedRecord& n : report_.not_placed) {
      std::string hex;
      // Two digits for each byte, high half first, so 0x2F is written as 2F. The bytes come from
      // data_, before the first four are replaced by a chain link, so the full record can be
      // restored from the row.
      for (const std::uint8_t b : RecordBytes(n.record)) {
        hex += kHex[b >> 4];
        hex += kHex[b & 15];
      }
      text += std::to_string(n.record) + "," + CsvField(n.code, true) + "," + CsvField(n.name, true) + "," +
              CsvField(n.why, true) + "," + CsvField(n.why_thai, true) + "," +
              (n.kept_record > 0 ? std::to_string(n.kept_record) : std::string()) + "," + hex + "\r\n";
    }
    return text;
  }

  // The first of "<sheet>", "<stem>-2<ext>", ... that does not exist.
  static std::string FreeSheetName(const std::string& sheet) {
    const std::size_t slash = sheet.find_last_of(platform::kSeparator);
    const std::size_t dot = sheet.rfind('.');
    // Only a dot after the last separator starts an extension. In a path whose folder name has a
    // dot but whose file name has none, the number goes to the very end.
    const bool has_ext = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    const std::string stem = has_ext ? sheet.substr(0, dot) : sheet, ext = has_ext ? sheet.substr(dot) : "";
    std::string name = sheet;
    // If sheet.csv is taken, sheet-2.csv is tried, then sheet-3.csv. The "$" form is tested too,
    // because WriteCopy would delete it.
    for (int n = 2; platform::FileExists(name) || platform::FileExists(name + "$"); ++n)
      name = stem + "-" + std::to_string(n) + ext;
    return name;
  }

  bool WriteSideSheet() {
    if (report_.not_placed.empty()) return true;
    const std::string& sheet = target_.side_sheet;
    const std::size_t slash = sheet.find_last_of(platform::kSeparator);
    const std::string folder = slash == std::string::npos ? std::string() : sheet.substr(0, slash);
    // Refusing at this point leaves the fileblock as it was: no leftover has been renamed, no copy
    // made and nothing written in place. The folder is compared as plain text with the current
    // directory.
    if (folder.empty() || folder == platform::CurrentDirectory())
      return Stop(RepairResult::kDamaged,
                  std::to_string(report_.not_placed.size()) +
                      " record(s) cannot be placed as a vendor and there is no side sheet outside the data folder "
                      "to keep them; nothing changed",
                  Thai("มีระเบียน ") + std::to_string(report_.not_placed.size()) +
                      Thai(" ระเบียนที่ใช้เป็นเจ้าหนี้ไม่ได้ และไม่มีแฟ้มแยกนอกโฟลเดอร์ข้อมูลสำหรับเก็บไว้: "
                           "ไม่มีการเปลี่ยนแปลงแฟ้มใด"));
    const std::string name = FreeSheetName(sheet);
    const std::string text = SideSheetText();
    // Both the sheet and its folder entry must be on disk before the repair goes on, because later
    // steps put these records on the free chain.
    if (!WriteCopy(Bytes(text.begin(), text.end()), name) || !FlushFolder(folder, "the side sheet")) return false;
    report_.side_sheet = name;
    Did(std::to_string(report_.not_placed.size()) + " record(s) that cannot be placed as a vendor are freed; each "
            "is written whole to the side sheet " + name,
        Thai("ระเบียนที่ใช้เป็นเจ้าหนี้ไม่ได้ ") + std::to_string(report_.not_placed.size()) +
            Thai(" ระเบียน ถูกลบออกจากแฟ้ม และเขียนไว้ครบทุกไบต์ในแฟ้มแยก ") + name);
    return true;
  }

  // ---- 6. leftovers of an earlier repair: renamed, never deleted

  // Renames `file` to the first free "<file>.kept-N"; the name in `kept`.
  static std::uint32_t SetAside(const std::string& file, std::string& kept) {
    // Counts up until a name is free, so a file set aside earlier is not replaced: x.SAV becomes
    // x.SAV.kept-1, the next one x.SAV.kept-2. The chosen name is returned in kept even when the
    // rename fails.
    for (int n = 1;; ++n) {
      kept = file + ".kept-" + std::to_string(n);
      if (platform::FileExists(kept)) continue;
      return platform::files().Rename(file, kept);
    }
  }

  // Moves the files that JudgeLeftovers listed and so clears the names .SAV and .IX~ for
  // SaveCopies. It waits until the rebuilt files have checked sound, so a repair refused earlier
  // leaves the folder's leftovers as they were.
  bool SetLeftoversAside() {
    if (aside_.empty()) return true;
    for (const std::string& file : aside_) {
      std::string kept;
      if (const std::uint32_t code = SetAside(file, kept))
        return Failed(file + " cannot be set aside", Thai("แยกเก็บแฟ้ม ") + file + Thai(" ไม่ได้"), code);
      report_.set_aside.push_back(kept);
      Did("set aside " + file + " as " + kept + " (kept whole; no program of the suite opens it)",
          Thai("แยกเก็บแฟ้ม ") + file + Thai(" ไว้เป็น ") + kept + Thai(" (เก็บไว้ครบ ไม่มีโปรแกรมใดของชุดโปรแกรมเปิดใช้)"));
    }
    return FlushFolder(kDataFolder, "the set-aside files");
  }

  // ---- 4. the new index

  bool EngineFailed(const std::string& what, const std::string& what_thai, std::int32_t code = IsamErrorCode) {
    // The default argument is evaluated at each call and so takes the engine's latest error. A
    // caller that has used the engine again since the failure must pass the code it saved.
    const std::string engine = ": " + std::to_string(code) + " " + IsamErrorText(code);
    return Stop(RepairResult::kFailed, what + engine, what_thai + engine);
  }

  // Lets the engine build the index in a scratch fileblock named after the target with "$RB"
  // added. Only its .IX is used: the keys are entered with the record numbers of the real data
  // file, and no records are added to the scratch .DAT.
  bool BuildIndex() {
    const std::string base = target_.name + "$RB";
    // Clears scratch files that a stopped run may have left. The results are ignored, since
    // normally there is nothing to delete.
    for (const char* ext : {".DAT", ".IX", ".DIA"}) platform::files().Delete(base + ext);
    IsamCreateFileBlock(base, target_.record_length, target_.key_count, target_.keys);
    if (!IsamSuccess) return EngineFailed("the new index cannot be created", Thai("สร้างดัชนีใหม่ไม่ได้"));
    FileBlock* fb = nullptr;
    IsamOpenFileBlock(fb, base, false, false, false, false);
    if (!IsamSuccess) return EngineFailed("the new index cannot be opened", Thai("เปิดดัชนีใหม่ไม่ได้"));
    const bool added = AddAllKeys(fb);
    // Saved before the close, which sets the engine's error state anew. The IsamSuccess tested
    // after the close is then that of the close itself.
    const std::int32_t code = IsamErrorCode;
    IsamCloseFileBlock(fb);
    if (!added) return EngineFailed("a key cannot be added to the new index", Thai("เพิ่มคีย์ในดัชนีใหม่ไม่ได้"), code);
    if (!IsamSuccess) return EngineFailed("the new index cannot be written", Thai("เขียนดัชนีใหม่ไม่ได้"));
    platform::FileHandle h = platform::kNoHandle;
    // Read only after the fileblock is closed, so the exclusive open does not meet the engine's
    // own handle and the file is complete.
    std::uint32_t os = platform::files().Open(base + ".IX", platform::Access::kReadOnly, platform::Share::kExclusive, h);
    if (os == platform::kOk) {
      os = ReadWhole(h, new_index_);
      platform::files().Close(h);
    }
    for (const char* ext : {".DAT", ".IX", ".DIA"}) platform::files().Delete(base + ext);
    if (os != platform::kOk) return Failed("the new index cannot be read", Thai("อ่านดัชนีใหม่ไม่ได้"), os);
    return true;
  }

  // A key that an index without duplicates holds already for a record added
  // before (a lower number) leaves this record not placed: its keys added so
  // far are taken out again.
  bool AddAllKeys(FileBlock* fb) {
    std::int64_t key1 = 0;
    for (Entry& e : entries_) {
      if (!e.placed) continue;
      for (int k = 1; k <= target_.key_count; ++k) {
        const std::string& key = e.keys[static_cast<std::size_t>(k - 1)];
        IsamAddKey(fb, k, e.record, key);
        if (IsamSuccess) continue;
        // Only a duplicate key is settled here, by leaving the record out. Any other engine error
        // ends the whole build.
        if (IsamErrorCode != isam::kDuplicateKey) return false;
        std::int32_t holder = 0;
        IsamFindKey(fb, k, holder, key);
        if (!IsamSuccess) holder = 0;
        // If key 3 is refused, keys 1 and 2 of this record are already in and are deleted again,
        // so no entry points to a record about to be freed. Key 3 was not added, and higher keys
        // are not tried because of the break.
        for (int j = 1; j < k; ++j) {
          IsamDeleteKey(fb, j, e.record, e.keys[static_cast<std::size_t>(j - 1)]);
          if (!IsamSuccess) return false;
        }
        NotPlace(e, "record " + std::to_string(holder) + " holds the same key " + std::to_string(k),
                 Thai("ระเบียนที่ ") + std::to_string(holder) + Thai(" ใช้คีย์ ") + std::to_string(k) +
                     Thai(" เดียวกัน"),
                 holder);
        break;
      }
      // Adds 1 for a record that is still placed and 0 for one just taken out, so the total equals
      // the key 1 entries in the new index.
      key1 += e.placed;
    }
    // The engine reports through these globals, and the last record may have ended on a duplicate
    // that was dealt with. Resetting them keeps it from looking like a failure.
    IsamSuccess = true;
    IsamErrorCode = 0;
    report_.key1_after = target_.key_count > 0 ? key1 : 0;
    return true;
  }

  // ---- 8. written over the held files

  bool WriteIndex() {
    // A fileblock without keys gets no index written, and WrittenFilesCheck leaves the index out
    // under the same condition.
    if (target_.key_count == 0) return true;
    platform::Files& fs = platform::files();
    if (hold_.index == platform::kNoHandle) {
      if (const std::uint32_t code = fs.Create(ix_, hold_.index))
        return Failed(ix_ + " cannot be created", Thai("สร้างแฟ้ม ") + ix_ + Thai(" ไม่ได้"), code);
    }
    std::size_t done = 0;
    std::uint32_t code = fs.WriteAt(hold_.index, 0, new_index_.data(), new_index_.size(), done);
    if (code == platform::kOk && done != new_index_.size()) code = platform::kDiskFull;
    // The new index may be shorter than the old one; without the cut, old pages would remain
    // behind its end.
    if (code == platform::kOk) code = fs.Truncate(hold_.index, static_cast<std::int64_t>(new_index_.size()));
    if (code == platform::kOk) code = fs.Flush(hold_.index);
    if (code != platform::kOk) return Failed(ix_ + " cannot be written", Thai("เขียนแฟ้ม ") + ix_ + Thai(" ไม่ได้"), code);
    Did("rebuilt " + ix_ + " from the " + std::to_string(report_.records_in_use) + " record(s) in use",
        Thai("สร้างแฟ้มดัชนี ") + ix_ + Thai(" ใหม่จากระเบียนที่ใช้อยู่ ") + std::to_string(report_.records_in_use) +
            Thai(" ระเบียน"));
    return true;
  }

  // The data file as it will be: the whole slots, the new header (the free
  // chain's head and count, the slots, the in-use mark 0) and the links of
  // the freed records where the chain was rebuilt. Records are not touched.
  bool BuildDataImage() {
    const auto length = static_cast<std::size_t>(target_.record_length);
    // Takes the header slot and the record slots: 9 records of 566 bytes give 10 * 566 = 5660
    // bytes. An incomplete slot at the end is left out.
    new_data_.assign(data_.begin(), data_.begin() + static_cast<std::ptrdiff_t>((slots_ + 1) * length));
    std::uint8_t* header = new_data_.data();
    PutI32(header, new_head_);
    PutI32(header + 4, chain_length_);
    PutI32(header + 8, slots_);
    PutI32(header + 16, target_.key_count);
    header[20] = 0;
    // Links each freed record to the next and gives the last one -1. Only the first four bytes of
    // a slot change, so the remaining bytes of a record that was not placed stay in the file.
    for (std::size_t i = 0; i < chain_.size(); ++i)
      PutI32(new_data_.data() + static_cast<std::size_t>(chain_[i]) * length,
             i + 1 < chain_.size() ? chain_[i + 1] : -1);
    return true;
  }

  // The result checked as fbcheck checks it, in both directions: every
  // fault counts (the checker counts them all; its list is capped, the count
  // is not), and any one refuses.
  bool ResultChecks(const Bytes& data, const Bytes& index, const std::string& what, const std::string& what_thai) {
    const isam::CheckReport check = Checks(data, index);
    if (check.Sound()) return true;
    std::string why = what + " do not check sound (" + std::to_string(check.fault_count) + " fault(s)";
    std::string why_thai = what_thai + Thai(" ตรวจแล้วไม่ถูกต้อง (") + std::to_string(check.fault_count) + Thai(" ข้อ");
    // A file the checker could not read at all is explained by its own message; otherwise the
    // first fault found stands for the rest.
    const std::string first = !check.readable ? check.unreadable : check.faults.empty() ? "" : check.faults.front();
    if (!first.empty()) {
      why += ": " + first;
      why_thai += ": " + first;
    }
    return Stop(RepairResult::kFailed, why + "); nothing changed", why_thai + Thai(") ไม่มีการเปลี่ยนแปลงแฟ้มใด"));
  }

  bool WriteDataFile() {
    platform::Files& fs = platform::files();
    const auto length = static_cast<std::size_t>(target_.record_length);
    std::uint32_t code = platform::kOk;
    std::size_t done = 0;
    // The freed records whose link changes, then the header.
    for (std::size_t i = 0; i < chain_.size() && code == platform::kOk; ++i) {
      const std::size_t at = static_cast<std::size_t>(chain_[i]) * length;
      // A link that already has the wanted value in data_ is not written.
      if (std::memcmp(new_data_.data() + at, data_.data() + at, 4) == 0) continue;
      code = fs.WriteAt(hold_.data, static_cast<std::int64_t>(at), new_data_.data() + at, 4, done);
      if (code == platform::kOk && done != 4) code = platform::kDiskFull;
    }
    // Writes the 21 header bytes after the links, so the new chain head and the cleared in-use
    // mark follow the records they describe.
    if (code == platform::kOk) code = fs.WriteAt(hold_.data, 0, new_data_.data(), kDataHeaderSize, done);
    if (code == platform::kOk && done != kDataHeaderSize) code = platform::kDiskFull;
    const bool cut = data_.size() > new_data_.size();
    if (code == platform::kOk && cut) code = fs.Truncate(hold_.data, static_cast<std::int64_t>(new_data_.size()));
    if (code == platform::kOk) code = fs.Flush(hold_.data);
    if (code != platform::kOk) return Failed(dat_ + " cannot be written", Thai("เขียนแฟ้ม ") + dat_ + Thai(" ไม่ได้"), code);
    Did("data header: " + std::to_string(slots_) + " record slots, " + std::to_string(chain_length_) +
            " freed, in-use mark cleared" + (chain_rebuilt_ ? "; chain of freed records rebuilt" : "") +
            (cut ? "; the part of a slot at the end cut off" : ""),
        Thai("หัวแฟ้มข้อมูล: ช่องระเบียน ") + std::to_string(slots_) + Thai(" ช่อง ลบแล้ว ") +
            std::to_string(chain_length_) + Thai(" ระเบียน ล้างเครื่องหมายกำลังใช้งานแล้ว") +
            (chain_rebuilt_ ? Thai(" สร้างสายระเบียนที่ลบแล้วใหม่") : std::string()) +
            (cut ? Thai(" ตัดเศษช่องระเบียนท้ายแฟ้มออก") : std::string()));
    return true;
  }

  // Reads back what was written and checks it once more. Should it not be
  // what was meant, the old contents go back (the copies stay when even that
  // fails: the start-up recovery brings them back).
  bool WrittenFilesCheck() {
    Bytes data, index;
    std::uint32_t code = ReadWhole(hold_.data, data);
    if (code == platform::kOk && target_.key_count > 0) code = ReadWhole(hold_.index, index);
    // The cheap comparisons come first, and ResultChecks runs only on bytes identical to the
    // images. When it fails, it leaves its reason in the report.
    if (code == platform::kOk && data == new_data_ && (target_.key_count == 0 || index == new_index_) &&
        ResultChecks(data, index, "the written files", Thai("แฟ้มที่เขียนแล้ว")))
      return true;
    std::string problem = report_.problem, problem_thai = report_.problem_thai;
    if (code != platform::kOk) {
      problem = "the written files cannot be read back: " + OsText(code);
      problem_thai = Thai("อ่านแฟ้มที่เขียนแล้วกลับมาตรวจไม่ได้: ") + OsThai(code);
    } else if (problem.empty()) {
      problem = "the written files differ from what was written";
      problem_thai = Thai("แฟ้มที่เขียนแล้วไม่ตรงกับสิ่งที่เขียน");
    }
    if (PutOldContentsBack()) {
      // Its own result does not matter, since the Stop below sets the final one. The lists of
      // finished work are emptied because the index and header they mention have been written
      // back.
      RemoveCopies();
      report_.done.clear();
      report_.done_thai.clear();
      return Stop(RepairResult::kFailed, problem + "; the old contents are back, nothing changed",
                  problem_thai + Thai(": เขียนข้อมูลเดิมกลับแล้ว ไม่มีการเปลี่ยนแปลงแฟ้มใด"));
    }
    return Stop(RepairResult::kFailed,
                problem + "; the old files are in " + target_.name + ".SAV and " + target_.name +
                    ".IX~: start the import and answer Yes to put them back",
                problem_thai + Thai(": แฟ้มเดิมอยู่ใน ") + target_.name + Thai(".SAV และ ") + target_.name +
                    Thai(".IX~ ให้เริ่มโปรแกรมนำเข้าแล้วตอบ Yes เพื่อนำกลับมาใช้"));
  }

  bool PutOldContentsBack() {
    platform::Files& fs = platform::files();
    std::size_t done = 0;
    // Puts back data_ and index_, which after a resumed repair are the contents of the earlier
    // copies where those exist. Each file is written from the start, cut to its old length and
    // flushed, and the first failure ends the attempt.
    for (const auto& [handle, bytes] : {std::pair{hold_.data, &data_}, std::pair{hold_.index, &index_}}) {
      if (handle == platform::kNoHandle) continue;
      if (fs.WriteAt(handle, 0, bytes->data(), bytes->size(), done) != platform::kOk || done != bytes->size())
        return false;
      if (fs.Truncate(handle, static_cast<std::int64_t>(bytes->size())) != platform::kOk) return false;
      if (fs.Flush(handle) != platform::kOk) return false;
    }
    return true;
  }

  // ---- 9. the copies go

  // A copy that cannot be removed is set aside; when neither works, the next
  // step is a repair again once the file is free: it finds the files sound
  // and sets the copy aside.
  bool RemoveCopies() {
    // The index copy goes first. If the program stops between the two deletions, .SAV is left
    // alone beside sound files, and JudgeLeftovers sets it aside on the next run.
    for (const std::string& saved : {target_.name + ".IX~", target_.name + ".SAV"}) {
      if (!platform::FileExists(saved)) continue;
      const std::uint32_t code = platform::files().Delete(saved);
      if (code == platform::kOk) continue;
      std::string kept;
      if (SetAside(saved, kept) == platform::kOk) {
        report_.set_aside.push_back(kept);
        Did(saved + " cannot be removed (" + OsText(code) + "); set aside as " + kept,
            Thai("ลบแฟ้ม ") + saved + Thai(" ไม่ได้ (") + OsThai(code) + Thai("): แยกเก็บไว้เป็น ") + kept);
        continue;
      }
      return Failed("the files are repaired, but " + saved +
                        " can neither be removed nor set aside; close any program that holds it and run the repair "
                        "again (it finds the files sound and sets the copy aside)",
                    Thai("ซ่อมแฟ้มแล้ว แต่ลบหรือแยกเก็บแฟ้ม ") + saved +
                        Thai(" ไม่ได้: ให้ปิดโปรแกรมที่เปิดแฟ้มนี้อยู่ แล้วสั่งซ่อมอีกครั้ง (การซ่อมจะพบว่าแฟ้มถูกต้อง และแยกเก็บสำเนานี้ไว้)"),
                    code);
    }
    if (!FlushFolder(kDataFolder, "the removed copies")) return false;
    Did("removed the saved copies", Thai("ลบสำเนาที่ทำไว้แล้ว"));
    return true;
  }

  // A reference to the caller's object, read through the whole run for names, lengths, keys and
  // the key builder.
  const RepairTarget& target_;
  const std::string dat_, ix_, dia_;
  Hold hold_;
  RepairReport report_;
  // data_ and index_ hold the old contents, or an earlier repair's copies of them; new_index_ and
  // new_data_ hold the result. The old pair is kept to the end, because WrittenFilesCheck may have
  // to write it back.
  Bytes data_, index_, new_index_, new_data_;
  // The highest record number; the header slot is not counted.
  std::int32_t slots_ = 0;
  // Includes the records that were not placed, as the new header counts them as freed too.
  std::int32_t chain_length_ = 0;
  std::int32_t new_head_ = -1;
  bool chain_rebuilt_ = false;
  bool resuming_ = false;             // started again from an interrupted repair's copies
  bool saved_index_present_ = false;  // that repair's ".IX~" exists
  std::vector<std::string> aside_;    // leftovers to set aside
  std::map<std::string, std::int32_t> key1_named_;  // the old index's key 1: code -> record
  std::vector<bool> freed_;    // per slot: a freed record
  std::vector<bool> indexed_;  // per slot: named by the old index
  std::vector<std::int32_t> chain_;  // the freed records in chain order
  std::vector<Entry> entries_;
};

}  // namespace

// The temporary object lives until the end of this statement, so its files are closed and its
// locks gone by the time the caller has the report.
RepairReport RepairFileBlock(const RepairTarget& target) { return Repair(target).Run(); }

// Puts quotes around a folder that contains a space, so that it stays one argument: AP DATA
// becomes "AP DATA", while APDATA is left as it is.
std::string RepairCommandLine(const std::string& company_dir) {
  const bool quote = company_dir.find(' ') != std::string::npos;
  return platform::Say(filer_texts::kRepairCommand,
                       {"impvnd-cli repair " + (quote ? "\"" + company_dir + "\"" : company_dir)});
}

// Returns an empty text unless a repair is found running, which takes three signs together: one of
// its files beside the fileblock, the open guard held, and the data file open exclusively. The
// locks are tried only when such a file exists.
std::string RepairRunningText(const std::string& name) {
  bool leftovers = false;
  for (const char* ext : {".SAV", ".IX~", ".SAV$", ".IX~$"}) leftovers = leftovers || platform::FileExists(name + ext);
  if (!leftovers) return {};
  platform::Files& fs = platform::files();
  // A writer of the suite holds the guard while it changes the fileblock,
  // but with the data file shared; only the repair holds the guard and the
  // data file alone. Without a dialog file there is no guard to hold.
  platform::FileHandle dialog = platform::kNoHandle;
  const std::uint32_t opened = fs.Open(name + ".DIA", platform::Access::kReadOnly, platform::Share::kShared, dialog);
  // A missing dialog file counts as a held guard, so the data file alone decides. If the dialog
  // file cannot be opened for another reason, the answer is that no repair is running.
  bool guard_held = opened == platform::kFileNotFound;
  if (opened == platform::kOk) {
    // Being able to take the guard shows that nobody holds it. It is released at once so that this
    // test does not keep other programs from opening the fileblock.
    guard_held = fs.Lock(dialog, isam::kOpenGuardOffset, isam::kOpenGuardLength) != platform::kOk;
    if (!guard_held) fs.Unlock(dialog, isam::kOpenGuardOffset, isam::kOpenGuardLength);
  }
  bool running = false;
  if (guard_held) {
    platform::FileHandle data = platform::kNoHandle;
    const std::uint32_t code = fs.Open(name + ".DAT", platform::Access::kReadOnly, platform::Share::kShared, data);
    if (code == platform::kOk) fs.Close(data);
    // A repair opens the data file with no sharing, so even a shared, read-only open is refused
    // with this code. Success or a different error does not count as a running repair.
    running = code == platform::kSharingViolation;
  }
  if (dialog != platform::kNoHandle) fs.Close(dialog);
  if (!running) return {};
  return Thai("กำลังซ่อมแฟ้ม ") + name + Thai(" อยู่ที่เครื่องหนึ่งในเครือข่าย: โปรแกรมนี้ไม่ได้ถามเรื่องแฟ้ม ") + name +
         Thai(".SAV / ") + name + Thai(".IX~ และไม่ได้ย้ายแฟ้มใด\nให้รอจนการซ่อมเสร็จ แล้วเริ่มโปรแกรมนี้อีกครั้ง");
}
