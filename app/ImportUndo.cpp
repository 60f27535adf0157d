#include "app/ImportUndo.h"

#include <cstdio>
#include <optional>

#include "app/ImportReport.h"
#include "app/UndoRecorder.h"
#include "datasets/AccountFiles.h"
#include "datasets/PlainRecordFile.h"
#include "isam/fileblock.h"
#include "isam/headers.h"
#include "isam/isam.h"
#include "isam/network.h"
#include "platform/files.h"

namespace app {
namespace {

constexpr const char* kVendorFile = "APFILE01";
constexpr std::int64_t kInUseMarkOffset = 20;  // the data header's in-use mark
constexpr std::int32_t kPageBuffers = 500;

std::string FileNameOf(const std::string& path) {
  const std::size_t slash = path.find_last_of(platform::kSeparators);
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of(platform::kSeparators);
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
}

bool SameFolder(const std::string& a, const std::string& b) {
  platform::FileIdentity x, y;
  return platform::IdentityOf(a, x) == platform::kOk && platform::IdentityOf(b, y) == platform::kOk && x == y;
}

// The data and index files of every other fileblock of the accounting set,
// and its plain files, in the open order.
std::vector<std::string> OtherFiles() {
  std::vector<std::string> names;
  for (const datasets::AccountFileStep& step : datasets::OpenOrder()) {
    const std::string name(datasets::FileName(step.file));
    if (step.action == datasets::StepAction::kLoadPlainFile) names.push_back(name);
    if (step.action == datasets::StepAction::kOpenFileBlock && name != kVendorFile) {
      names.push_back(name + ".DAT");
      names.push_back(name + ".IX");
    }
  }
  return names;
}

// The vendor code as it is stored: the cell upper-cased (ASCII letters only).
std::string UpperAsciiCode(std::string code) {
  for (char& c : code)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return code;
}

std::string TimeText(const platform::LocalClock& c) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", c.year, c.month, c.day, c.hour, c.minute,
                c.second);
  return text;
}

UndoOutcome Outcome(UndoResult result, std::vector<std::string> arguments = {}) {
  UndoOutcome o;
  o.result = result;
  o.arguments = std::move(arguments);
  return o;
}

bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& out) {
  platform::Files& fs = platform::files();
  platform::FileHandle h = platform::kNoHandle;
  if (fs.Open(path, platform::Access::kReadOnly, platform::Share::kShared, h) != platform::kOk) return false;
  std::int64_t size = 0;
  bool ok = fs.Size(h, size) == platform::kOk;
  if (ok) {
    out.resize(static_cast<std::size_t>(size));
    std::size_t done = 0;
    ok = fs.ReadAt(h, 0, out.data(), out.size(), done) == platform::kOk && done == out.size();
  }
  fs.Close(h);
  return ok;
}

// True when the file begins as every undo record does.
bool IsUndoRecord(const std::string& path) {
  std::vector<std::uint8_t> bytes;
  UndoRecord ignored;
  return ReadWholeFile(path, bytes) && DecodeUndoRecord(bytes, ignored) != UndoDecode::kNotAnUndoRecord;
}

// Writes the record's state byte in place and forces it to the disk.
bool MarkRecord(const std::string& path, char state) {
  platform::Files& fs = platform::files();
  platform::FileHandle h = platform::kNoHandle;
  if (fs.Open(path, platform::Access::kReadWrite, platform::Share::kExclusive, h) != platform::kOk) return false;
  std::size_t done = 0;
  bool ok = fs.WriteAt(h, kUndoStateOffset, &state, 1, done) == platform::kOk && done == 1;
  ok = ok && fs.Flush(h) == platform::kOk;
  return fs.Close(h) == platform::kOk && ok;
}

// The first of the other files whose fingerprint changed since the import, or empty.
std::string ChangedOtherFile(const UndoRecord& record) {
  for (const FileFingerprint& was : record.others) {
    FileFingerprint now;
    if (!FingerprintFile(was.name, now) || !(now == was)) return was.name;
  }
  return {};
}

// The vendor file of the undo: opened as the suite opens it, with the handles
// of its three files.
class VendorFile {
 public:
  ~VendorFile() { Close(); }
  bool Open() {
    IsamOpenFileBlock(fb_, kVendorFile, false, false, false, true);
    return IsamSuccess && fb_ != nullptr;
  }
  void Close() {
    if (fb_ == nullptr) return;
    // status: held here only after a step already failed, which the outcome
    // tells; what did not go out keeps the in-use mark for the repair.
    if (locked_) IsamUnlockFileBlock(fb_);
    locked_ = false;
    // status: unlocked, so the close writes nothing; it always lets go of the files.
    IsamCloseFileBlock(fb_);
    fb_ = nullptr;
  }
  bool Lock() {
    IsamLockFileBlock(fb_);
    locked_ = IsamSuccess;
    return locked_;
  }
  bool Unlock() {
    IsamUnlockFileBlock(fb_);
    locked_ = !IsamSuccess;
    return IsamSuccess;
  }
  isam::FileBlock& block() { return *fb_; }
  platform::FileHandle HandleOf(const std::string& name) const {
    if (name == std::string(kVendorFile) + ".DAT") return fb_->data.handle;
    if (name == std::string(kVendorFile) + ".IX") return fb_->index.handle;
    if (name == std::string(kVendorFile) + ".DIA") return fb_->dialog.handle;
    return platform::kNoHandle;
  }

 private:
  FileBlock* fb_ = nullptr;
  bool locked_ = false;
};

bool IsDialogFile(const UndoFile& f) { return f.name.size() > 4 && f.name.substr(f.name.size() - 4) == ".DIA"; }

bool ReadAt(platform::FileHandle h, std::int64_t offset, std::vector<std::uint8_t>& out, std::size_t n) {
  out.resize(n);
  std::size_t done = 0;
  return platform::files().ReadAt(h, offset, out.data(), n, done) == platform::kOk && done == n;
}

// Where the file no longer holds what the import left, or empty.
std::string VendorFileChange(platform::FileHandle h, const UndoFile& f) {
  if (h == platform::kNoHandle) return "not open";
  std::int64_t size = 0;
  if (platform::files().Size(h, size) != platform::kOk) return "size unreadable";
  if (size != f.new_size) return "size " + std::to_string(size) + ", the import left " + std::to_string(f.new_size);
  std::vector<std::uint8_t> now;
  for (const UndoRange& range : f.ranges) {
    if (!ReadAt(h, range.offset, now, range.before.size()) || ContentHash(now.data(), now.size()) != range.after_hash)
      return "bytes " + std::to_string(range.offset) + " to " +
             std::to_string(range.offset + static_cast<std::int64_t>(range.before.size()) - 1);
  }
  std::uint64_t tail = ContentHash(nullptr, 0);
  for (std::int64_t at = f.old_size; at < f.new_size;) {
    const std::size_t n = static_cast<std::size_t>(std::min<std::int64_t>(std::int64_t{1} << 20, f.new_size - at));
    if (!ReadAt(h, at, now, n)) return "bytes from " + std::to_string(at) + " unreadable";
    tail = ContentHash(now.data(), n, tail);
    at += static_cast<std::int64_t>(n);
  }
  if (tail != f.tail_hash) return "the records and pages the import added (from byte " + std::to_string(f.old_size) + ")";
  return {};
}

// Steps 3 and 4: empty when nothing changed, else the refusal.
std::optional<UndoOutcome> ChangedSinceImport(const UndoRecord& record, const VendorFile& vendor) {
  if (const std::string file = ChangedOtherFile(record); !file.empty())
    return Outcome(UndoResult::kFileChanged, {file});
  for (const UndoFile& f : record.files) {
    if (IsDialogFile(f)) continue;  // other programs' own slots change there without any change of data
    if (const std::string where = VendorFileChange(vendor.HandleOf(f.name), f); !where.empty())
      return Outcome(UndoResult::kVendorChanged, {f.name, where});
  }
  return std::nullopt;
}

// One step of the writes; remembers the first failure.
class Writes {
 public:
  bool Write(platform::FileHandle h, const std::string& name, std::int64_t offset, const std::uint8_t* data,
             std::size_t n) {
    std::size_t done = 0;
    const std::uint32_t e = platform::files().WriteAt(h, offset, data, n, done);
    return Check(name, e != platform::kOk ? e : (done == n ? 0u : std::uint32_t{platform::kDiskFull}));
  }
  bool Truncate(platform::FileHandle h, const std::string& name, std::int64_t size) {
    return Check(name, platform::files().Truncate(h, size));
  }
  bool Flush(platform::FileHandle h, const std::string& name) { return Check(name, platform::files().Flush(h)); }
  bool Check(const std::string& name, std::uint32_t e) {
    if (e != 0 && file_.empty()) {
      file_ = name;
      error_ = e;
    }
    return file_.empty();
  }
  bool ok() const { return file_.empty(); }
  UndoOutcome Failure() const { return Outcome(UndoResult::kWriteFailed, {file_, std::to_string(error_)}); }

 private:
  std::string file_;
  std::uint32_t error_ = 0;
};

const UndoFile* FileNamed(const UndoRecord& record, const std::string& suffix) {
  for (const UndoFile& f : record.files)
    if (f.name == std::string(kVendorFile) + suffix) return &f;
  return nullptr;
}

// The key headers of the index file as they were before the import
// (bytes 0 to the end of the last key header), and the same with every root
// 0: an index that names no record. While the index file is between its two
// states, its headers say so, and a repair then judges every record slot by
// its own bytes alone.
struct IndexHeaders {
  std::vector<std::uint8_t> before;
  std::vector<std::uint8_t> emptied;
};

bool ReadIndexHeaders(platform::FileHandle h, const UndoFile& f, const isam::FileBlock& fb, IndexHeaders& out) {
  const std::int64_t end = fb.desc[static_cast<std::size_t>(fb.keys)].slot_offset + isam::kKeyHeaderSize;
  if (!ReadAt(h, 0, out.before, static_cast<std::size_t>(end))) return false;
  for (const UndoRange& range : f.ranges)
    for (std::size_t i = 0; i < range.before.size() && range.offset + static_cast<std::int64_t>(i) < end; ++i)
      out.before[static_cast<std::size_t>(range.offset) + i] = range.before[i];
  out.emptied = out.before;
  for (int k = 1; k <= fb.keys; ++k)
    isam::PutI32(&out.emptied[static_cast<std::size_t>(fb.desc[static_cast<std::size_t>(k)].slot_offset + 16)], 0);
  return true;
}

// The index file's first images and its old size, its headers left emptied.
bool PutBackIndexPages(Writes& w, platform::FileHandle h, const UndoFile& f, const IndexHeaders& headers) {
  if (!w.Write(h, f.name, 0, headers.emptied.data(), headers.emptied.size()) || !w.Flush(h, f.name)) return false;
  for (const UndoRange& range : f.ranges) {
    std::vector<std::uint8_t> bytes = range.before;
    for (std::size_t i = 0; i < bytes.size() && range.offset + static_cast<std::int64_t>(i) <
                                                      static_cast<std::int64_t>(headers.emptied.size()); ++i)
      bytes[i] = headers.emptied[static_cast<std::size_t>(range.offset) + i];
    if (!w.Write(h, f.name, range.offset, bytes.data(), bytes.size())) return false;
  }
  return w.Truncate(h, f.name, f.old_size) && w.Flush(h, f.name);
}

bool PutBackIndexHeaders(Writes& w, platform::FileHandle h, const UndoFile& f, const IndexHeaders& headers) {
  return w.Write(h, f.name, 0, headers.before.data(), headers.before.size()) && w.Flush(h, f.name);
}

// The lowest offset past the data header where the data file differs from
// its first images (a reused record slot), or the old size when none does.
std::int64_t FirstChangedSlotByte(platform::FileHandle h, const UndoFile& f) {
  std::vector<std::uint8_t> now;
  for (const UndoRange& range : f.ranges) {  // in offset order
    if (!ReadAt(h, range.offset, now, range.before.size())) return range.offset;
    for (std::size_t i = range.offset == 0 ? isam::kDataHeaderSize : 0; i < now.size(); ++i)
      if (now[i] != range.before[i]) return range.offset + static_cast<std::int64_t>(i);
  }
  return f.old_size;
}

// The record slots the import reused get their old bytes back, and every slot
// it appended is marked freed, in one write: a repair made after any step of
// the undo then finds either every vendor of the import as a record or none.
// Without reused slots the cut to the old size alone does it.
bool PutBackRecordSlots(Writes& w, platform::FileHandle h, const UndoFile& f, std::int32_t record_length) {
  const std::int64_t from = FirstChangedSlotByte(h, f);
  if (from >= f.old_size) return true;
  std::vector<std::uint8_t> image;
  if (!ReadAt(h, from, image, static_cast<std::size_t>(f.new_size - from))) return w.Check(f.name, platform::kHandleEof);
  for (const UndoRange& range : f.ranges) {
    for (std::size_t i = 0; i < range.before.size(); ++i) {
      const std::int64_t at = range.offset + static_cast<std::int64_t>(i);
      if (at >= from) image[static_cast<std::size_t>(at - from)] = range.before[i];
    }
  }
  const std::int64_t first_appended = (f.old_size + record_length - 1) / record_length;
  for (std::int64_t at = first_appended * record_length; at + 4 <= f.new_size; at += record_length)
    for (int b = 0; b < 4; ++b) image[static_cast<std::size_t>(at - from + b)] = 0xFF;  // the link -1: freed
  return w.Write(h, f.name, from, image.data(), image.size()) && w.Flush(h, f.name);
}

// The data file: record slots, then its header (the in-use mark kept set),
// then its old size.
bool PutBackDataFile(Writes& w, platform::FileHandle h, const UndoFile& f) {
  const UndoRange* header = f.ranges.empty() || f.ranges.front().offset != 0 ? nullptr : &f.ranges.front();
  if (header == nullptr || header->before.size() < isam::kDataHeaderSize) return w.Check(f.name, platform::kInvalidParameter);
  std::vector<std::uint8_t> head(header->before.begin(), header->before.begin() + isam::kDataHeaderSize);
  const std::int32_t record_length = isam::GetI32(&head[12]);
  if (record_length < isam::kDataHeaderSize) return w.Check(f.name, platform::kInvalidParameter);
  if (!PutBackRecordSlots(w, h, f, record_length)) return false;
  head[kInUseMarkOffset] = 1;
  return w.Write(h, f.name, 0, head.data(), head.size()) && w.Truncate(h, f.name, f.old_size) && w.Flush(h, f.name);
}

// The dialog file: as it was before the import when nobody else has the
// fileblock open, else every other workstation told that everything changed.
bool PutBackDialogFile(Writes& w, VendorFile& vendor, const UndoFile& f) {
  isam::FileBlock& fb = vendor.block();
  const platform::FileHandle h = vendor.HandleOf(f.name);
  const bool others = IsamOtherWorkstations(&fb);
  if (!IsamSuccess) return w.Check(f.name, platform::kLockViolation);
  if (others) {
    isam::WriteDialogTable(fb, isam::FullMask(fb));
    if (!IsamSuccess) return w.Check(f.name, static_cast<std::uint32_t>(IsamErrorCode));
  } else {
    for (const UndoRange& range : f.ranges)
      if (!w.Write(h, f.name, range.offset, range.before.data(), range.before.size())) return false;
    if (!w.Truncate(h, f.name, f.old_size)) return false;
  }
  return w.Flush(h, f.name);
}

// Step 7 from the in-use mark to its clearing. At every step a repair finds
// either every vendor of the import or none of them (see the steps above).
std::optional<UndoOutcome> PutBack(const UndoRecord& record, VendorFile& vendor) {
  const UndoFile* data = FileNamed(record, ".DAT");
  const UndoFile* index = FileNamed(record, ".IX");
  const UndoFile* dialog = FileNamed(record, ".DIA");
  const platform::FileHandle dh = vendor.HandleOf(data->name);
  const platform::FileHandle ih = index != nullptr ? vendor.HandleOf(index->name) : platform::kNoHandle;
  IndexHeaders headers;
  if (index != nullptr && !ReadIndexHeaders(ih, *index, vendor.block(), headers))
    return Outcome(UndoResult::kUnreadable, {index->name});
  Writes w;
  const std::uint8_t mark = 1;
  if (!w.Write(dh, data->name, kInUseMarkOffset, &mark, 1) || !w.Flush(dh, data->name)) return w.Failure();
  if (index != nullptr && !PutBackIndexPages(w, ih, *index, headers)) return w.Failure();
  if (!PutBackDataFile(w, dh, *data)) return w.Failure();
  if (index != nullptr && !PutBackIndexHeaders(w, ih, *index, headers)) return w.Failure();
  if (dialog != nullptr && !PutBackDialogFile(w, vendor, *dialog)) return w.Failure();
  std::uint8_t was = 0;
  for (const UndoRange& range : data->ranges)
    if (range.offset == 0 && range.before.size() > kInUseMarkOffset) was = range.before[kInUseMarkOffset];
  if (!w.Write(dh, data->name, kInUseMarkOffset, &was, 1) || !w.Flush(dh, data->name)) return w.Failure();
  return std::nullopt;
}

std::optional<UndoOutcome> ReadRecord(const std::string& path, UndoRecord& record) {
  std::vector<std::uint8_t> bytes;
  if (!ReadWholeFile(path, bytes)) return Outcome(UndoResult::kUnreadable, {path});
  switch (DecodeUndoRecord(bytes, record)) {
    case UndoDecode::kOk:
      break;
    case UndoDecode::kNotAnUndoRecord:
      return Outcome(UndoResult::kNotAnUndoRecord, {path});
    case UndoDecode::kDamaged:
      return Outcome(UndoResult::kDamaged, {path});
  }
  if (record.state == kUndoUsed) return Outcome(UndoResult::kUsed, {path});
  if (FileNamed(record, ".DAT") == nullptr) return Outcome(UndoResult::kDamaged, {path});
  return std::nullopt;
}

std::optional<UndoOutcome> EnterCompany(const std::string& company_dir, const UndoRecord& record) {
  if (platform::ChangeDirectory(company_dir) != platform::kOk || !platform::FileExists("APINFO.DAT"))
    return Outcome(UndoResult::kNotACompany, {company_dir});
  platform::FileIdentity here;
  if (platform::IdentityOf(".", here) != platform::kOk || here.volume != record.company_volume ||
      here.file != record.company_file)
    return Outcome(UndoResult::kOtherCompany, {record.company});
  return std::nullopt;
}

// Steps 4 to 7 with the engine started.
UndoOutcome TakeBackWithEngine(const UndoRecord& record, const std::string& record_path, bool dry_run,
                               const UndoQuestion& ask) {
  // An undo cut short before any of its writes reached the files (a failed
  // first write, a kill before it) leaves the files as the import left them:
  // the checks then pass and it may run again. Anything else it left is for
  // the repair.
  const bool cut_short = record.state == kUndoStarted;
  const auto refused = [&](UndoOutcome o) { return cut_short ? Outcome(UndoResult::kCutShort, {record_path}) : o; };
  VendorFile vendor;
  if (!vendor.Open()) return refused(Outcome(UndoResult::kCannotOpen, {std::to_string(IsamErrorCode)}));
  if (auto changed = ChangedSinceImport(record, vendor)) return refused(*changed);
  if (dry_run) return Outcome(UndoResult::kWouldDo);
  if (ask && !ask(record)) return Outcome(UndoResult::kDeclined);
  if (!vendor.Lock()) return Outcome(UndoResult::kLocked, {std::to_string(IsamErrorCode)});
  if (auto changed = ChangedSinceImport(record, vendor)) return refused(*changed);
  if (!MarkRecord(record_path, kUndoStarted)) return Outcome(UndoResult::kUnreadable, {record_path});
  if (auto failed = PutBack(record, vendor)) return *failed;
  if (!vendor.Unlock()) return Outcome(UndoResult::kWriteFailed, {vendor.block().dialog.name, std::to_string(IsamErrorCode)});
  vendor.Close();
  if (!MarkRecord(record_path, kUndoUsed)) return Outcome(UndoResult::kNotMarkedUsed, {record_path});
  return Outcome(UndoResult::kDone);
}

}  // namespace

UndoCapture::UndoCapture() : recorder_(std::make_unique<UndoRecorder>()) {
  FileBlock* fb = datasets::AccountFileBlock(datasets::AccountFile::kApFile01);
  if (fb == nullptr) return;
  const std::string base = kVendorFile;
  recorder_->Track(fb->data.handle, base + ".DAT", false);
  if (fb->index.IsOpen()) recorder_->Track(fb->index.handle, base + ".IX", false);
  if (fb->dialog.IsOpen()) recorder_->Track(fb->dialog.handle, base + ".DIA", true);
}

UndoCapture::~UndoCapture() = default;

std::string UndoCapture::WriteRecord(const std::vector<std::string>& paths, const std::string& company_dir,
                                     const std::string& sheet, const SheetGrid& grid, const ImportLog& log,
                                     std::string& problem) {
  UndoRecord record;
  if (!recorder_->Finish(record.files, problem)) return {};
  recorder_.reset();  // the record is read and written by the layer below
  record.company = company_dir;
  platform::FileIdentity identity;
  if (platform::IdentityOf(".", identity) != platform::kOk) {
    problem = "the company folder cannot be identified";
    return {};
  }
  record.company_volume = identity.volume;
  record.company_file = identity.file;
  record.time = TimeText(platform::LocalTimeNow());
  record.sheet = sheet;
  for (const std::string& name : OtherFiles()) {
    FileFingerprint f;
    if (!FingerprintFile(name, f)) {
      problem = name + " could not be read";
      return {};
    }
    record.others.push_back(f);
  }
  for (const RowResult& row : log.rows())
    if (row.outcome == RowOutcome::kAdded) record.vendors.push_back({row.record, UpperAsciiCode(std::string(grid.Cell(0, row.row)))});
  const std::vector<std::uint8_t> bytes = EncodeUndoRecord(record);
  for (const std::string& path : paths) {
    // An earlier undo record may be replaced: once this import has run, the
    // earlier one can no longer be taken back. Any other file stays.
    const bool earlier = platform::FileExists(path);
    if (earlier && !IsUndoRecord(path)) continue;
    if (datasets::WriteWholeFile(path, bytes, earlier) == platform::kOk) return path;
  }
  problem = "no folder would take the undo record " + (paths.empty() ? std::string() : paths.front());
  return {};
}

std::vector<std::string> UndoRecordPaths(const std::string& report, const std::string& sheet,
                                         const std::string& company_dir, const std::string& temp_dir,
                                         const platform::LocalClock& now) {
  if (!report.empty()) return {report + ".undo"};
  const std::string beside = ReportPathBeside(sheet, now) + ".undo";
  std::vector<std::string> paths;
  if (!SameFolder(FolderOf(beside), company_dir)) paths.push_back(beside);
  std::string folder = temp_dir;
  if (!folder.empty() && folder.back() != platform::kSeparator) folder += platform::kSeparator;
  paths.push_back(folder + FileNameOf(beside));
  return paths;
}

UndoOutcome TakeBackImport(const std::string& company_dir, const std::string& record_path, bool dry_run,
                           const UndoQuestion& ask) {
  UndoRecord record;
  if (auto refused = ReadRecord(record_path, record)) return *refused;
  UndoOutcome outcome;
  if (auto refused = EnterCompany(company_dir, record)) {
    outcome = *refused;
  } else if (IsamInit(2, kPageBuffers) == 0) {
    outcome = Outcome(UndoResult::kCannotOpen, {std::to_string(IsamErrorCode)});
  } else {
    outcome = TakeBackWithEngine(record, record_path, dry_run, ask);
    IsamExit();  // status: the vendor file is closed by now; the exit always ends the engine
  }
  outcome.record = std::move(record);
  return outcome;
}

}  // namespace app
