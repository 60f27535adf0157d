#include "isam/lifecycle.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <memory>
#include <new>
#include <cstdio>
#include <optional>
#include <random>

#include "isam/headers.h"
#include "isam/isam.h"
#include "isam/locking.h"
#include "isam/names.h"
#include "isam/network.h"
#include "isam/open_checks.h"
#include "isam/page_pool.h"
#include "isam/save_log.h"
#include "isam/status.h"
#include "platform/environment.h"
#include "platform/files.h"

namespace isam {

FileBlock::~FileBlock() = default;

namespace {

bool exit_handler_registered = false;

// At program end the engine closes what is still open and ignores errors.
void CloseAllAtExit() {
  Engine& e = TheEngine();
  if (!e.initialised) return;
  auto list = e.open_list;
  for (FileBlock* fb : list) IsamCloseFileBlock(fb);
}

void UndoOpen(FileBlock* fb, bool removed_guard_needed, bool created_dialog, const std::string& dialog_name) {
  const std::int32_t code = IsamErrorCode;
  Engine& e = TheEngine();
  if (fb->net && fb->net->workstation) ReleaseWorkstationNumber(*fb);
  fb->net.reset();
  DiscardPages(*fb);
  if (fb->index.IsOpen()) CloseFile(fb->index);
  if (fb->data.IsOpen()) CloseFile(fb->data);
  e.open_list.erase(std::remove(e.open_list.begin(), e.open_list.end(), fb), e.open_list.end());
  if (removed_guard_needed) UnlockOpenGuard(*fb);
  if (fb->dialog.IsOpen()) CloseFile(fb->dialog);
  if (created_dialog) DeleteFile(dialog_name);
  Fail(code);
}

// Reads and checks the key headers; computes key lengths, offsets and the section size.
void OpenIndexHeaders(FileBlock& fb) {
  for (int k = 1; k <= fb.keys && Ok(); ++k) {
    KeyDescriptor& d = fb.desc[k];
    d.slot_offset = static_cast<std::int32_t>(fb.section_size);
    ReadHeaderAtOpen(fb, k);
    if (!Ok()) return;
    const int items = d.items_per_page == 0 ? kMaxPageSize : d.items_per_page;
    if (items > kMaxPageSize) return Fail(kMaxPageSizeTooSmall);
    if (d.size < 6 || (d.size - 6) % items != 0) return Fail(kPageSizeIncompatible);
    const int l = (d.size - 6) / items - 9;
    if (l < 1 || l > kMaxKeyLen) return Fail(kMaxKeyLenTooSmall);
    if (items != kMaxPageSize) return Fail(kPageSizeIncompatible);  // the engine only writes 62-item pages
    if (d.in_use < 0 || d.free_count < 0 || d.keys_stored < 0 || d.root < 0 || d.root > d.in_use)
      return ReportDamage(kNeedsReindex, fb.index.name, -1, "key header out of range");
    d.key_length = static_cast<std::uint8_t>(l);
    fb.section_size += d.size;
    fb.sections = std::max(fb.sections, d.in_use);
    d.depth = 0;
    d.dirty = d.reused_last = d.cursor_valid = false;
    d.sequential_allowed = true;
  }
}

bool DataHeaderSound(const KeyDescriptor& d) {
  return d.size >= 21 && d.in_use >= 0 && d.free_count >= 0;
}

// Opens data and index files and reads their headers.
void ReadFileBlock(FileBlock& fb, const FileNames& names, bool read_only, bool shared) {
  OpenFile(fb.data, names.data, read_only, shared);
  if (!Ok()) return;
  fb.desc.assign(1, KeyDescriptor{});
  const std::uint8_t in_use = ReadHeader(fb, 0);
  if (!Ok()) return;
  if (fb.keys > kMaxKeys) return Fail(kTooManyKeys);
  if (!DataHeaderSound(fb.desc[0])) return ReportDamage(kNeedsReindex, fb.data.name, -1, "data header out of range");
  fb.desc.resize(static_cast<std::size_t>(fb.keys) + 1);
  if (fb.keys > 0) {
    OpenFile(fb.index, names.index, read_only, shared);
    if (!Ok()) {
      if (IsamErrorCode != kTooManyOpenFiles && IsamErrorCode != kDriveNotReady) Fail(kNeedsReindex);
      return;
    }
    OpenIndexHeaders(fb);
    if (!Ok()) return;
  }
  if (in_use) return ReportDamage(kNeedsReindex, fb.data.name, -1, "in-use mark set: not closed properly");
  fb.modified = false;
}

// The dialog file of an open: existing, or created with one byte when it must be kept.
// Returns false (status set) when the open cannot go on.
bool OpenDialogFile(FileBlock& fb, const std::string& name, bool read_only, bool shared, bool keep, bool& existed,
                    bool& created) {
  existed = true;
  created = false;
  OpenFile(fb.dialog, name, read_only, shared);
  if (Ok()) return true;
  if (IsamErrorCode != kFileNotFound) return false;
  existed = false;
  ResetStatus();
  if (!keep) return true;
  if (read_only) {
    Fail(kNoDialogReadOnly);
    return false;
  }
  CreateFile(fb.dialog, name);
  if (!Ok()) return false;
  created = true;
  const std::uint8_t zero = 0;
  WriteAt(fb.dialog, 0, &zero, 1);
  if (Ok()) CloseFile(fb.dialog);
  if (Ok()) OpenFile(fb.dialog, name, read_only, shared);
  return Ok();
}

}  // namespace

}  // namespace isam

using namespace isam;

std::int32_t IsamInit(std::uint8_t mode, std::int32_t buffers) {
  ResetStatus();
  Engine& e = TheEngine();
  if (e.initialised) {
    Fail(kAlreadyInitialised);
    return 0;
  }
  if (buffers < kMaxHeight) {
    Fail(kTooFewBuffers);
    return 0;
  }
  e.open_list.clear();
  if (mode != static_cast<std::uint8_t>(EngineMode::kSingleUser) && mode != static_cast<std::uint8_t>(EngineMode::kNetwork)) {
    Fail(kNetInitError);
    return 0;
  }
  e.mode = static_cast<EngineMode>(mode);
  SetUpLocking(e.mode);
  e.highest_workstation = e.SingleUser() ? 0 : kNetworkHighestWorkstation;
  const int got = CreatePagePool(buffers);
  if (got < kMaxHeight) {
    DestroyPagePool();
    TearDownLocking();
    Fail(kPoolTooSmall);
    return 0;
  }
  e.initialised = true;
  if (!exit_handler_registered) {
    exit_handler_registered = true;
    std::atexit(&CloseAllAtExit);
  }
  return got;
}

void IsamExit() {
  ResetStatus();
  Engine& e = TheEngine();
  if (!e.initialised) return Fail(kNotInitialised);
  std::int32_t first = 0;
  auto list = e.open_list;
  for (FileBlock* fb : list) {
    IsamCloseFileBlock(fb);
    if (!IsamSuccess && first == 0) first = IsamErrorCode;
  }
  // Every close let go of its fileblock, so the engine always ends here: a
  // failed close must not leave it initialised for the next start (10450).
  e.initialised = false;
  DestroyPagePool();
  TearDownLocking();
  ResetStatus();
  if (first != 0) Fail(first);
}

namespace {

// Creating a fileblock. Several programs may find a fileblock missing at the
// same moment and all set out to create it, while others open it; a create
// must never remove or replace files that another program has just made and
// may already be writing (a file removed while open loses everything written
// to it afterwards, without an error). So:
//
//   1. In network use the create holds the fileblock's open guard (byte 3 of
//      the dialog file, the dialog file made with one byte when missing) from
//      its first look to the last move. Opens wait for the guard, so they
//      find either no data file or complete files, and creates follow one
//      another.
//   2. A data file that exists already means the fileblock was made a moment
//      ago: the create writes nothing and succeeds, and the caller opens the
//      files that are there. Existing files are never deleted.
//   3. The new files are written under "<file>$" and a suffix of this create,
//      flushed and closed, then
//      moved into place without replacing, index file first, data file last.
//      A move that finds its name taken (a program that does not follow this
//      order made the files meanwhile) loses the race: the create removes its
//      own files and succeeds, so the caller opens what is there.
//   4. An index file without its data file is what a create that stopped
//      between its two moves leaves: an empty index, exactly the one this
//      create writes, which is then kept. Any other index file without its
//      data file is damage (10010), never replaced by an empty one.
//   5. Files "<file>$" left by a create that died are removed by the next
//      create, which holds the guard (one that died with a suffixed name
//      leaves that file; nobody reads it). A dialog file left by an earlier
//      fileblock of the name (a table, or a save log that must not be
//      replayed into the new files) is cut back to the one byte of a new one.
std::string MakingName(const std::string& name) { return name + "$"; }

// The names this create writes under: the making name and a suffix drawn for
// this create alone. Two creates that both believe they hold the guard (the
// dialog file removed and made again between their opens) then never write
// into each other's files; the first to move its index wins, the other finds
// the name taken and leaves its files.
std::string OwnMakingName(const std::string& name, unsigned draw) {
  char suffix[12];
  std::snprintf(suffix, sizeof suffix, "%08x", draw);
  return MakingName(name) + suffix;
}

// Moves a finished file into place without replacing a file of that name.
// Returns false (status untouched) when the name is taken already.
bool MoveIntoPlace(const std::string& making, const std::string& name) {
  const std::uint32_t code = platform::files().Rename(making, name);
  if (code == platform::kFileExists || code == platform::kAlreadyExists) return false;
  if (code != platform::kOk) Fail(kUndefinedAccess);
  return true;
}

// The new data file: a header slot of L bytes holding the header.
void WriteNewDataFile(FileBlock& fb, const std::string& file, std::int32_t record_length) {
  CreateFile(fb.data, file);
  if (!Ok()) return;
  KeyDescriptor& d0 = fb.desc[0];
  d0.free_head = -1;
  d0.size = record_length;
  WriteZeros(fb.data, 0, record_length);
  if (Ok()) WriteHeader(fb, 0, 0);
  if (Ok()) FlushFile(fb.data, false);
  const std::int32_t code = IsamErrorCode;
  CloseFile(fb.data);
  if (code) Fail(code);
}

// The new index file: one section of zeros with the K key headers.
void WriteNewIndexFile(FileBlock& fb, const std::string& file, const KeySpecification& key_spec) {
  for (int k = 1; k <= fb.keys; ++k) {
    KeyDescriptor& d = fb.desc[static_cast<std::size_t>(k)];
    const std::uint8_t l = key_spec.bytes[static_cast<std::size_t>(2 * (k - 1))];
    if (l == 0 || l > kMaxKeyLen) return Fail(kKeyTooLongAtCreate);
    d.key_length = l;
    d.size = PageSizeFor(l);
    d.slot_offset = static_cast<std::int32_t>(fb.section_size);
    d.duplicates = key_spec.bytes[static_cast<std::size_t>(2 * (k - 1) + 1)] != 0;
    d.dirty = true;
    fb.section_size += d.size;
  }
  CreateFile(fb.index, file);
  if (!Ok()) return;
  WriteZeros(fb.index, 0, fb.section_size);
  for (int k = 1; k <= fb.keys && Ok(); ++k) WriteHeader(fb, k);
  if (Ok()) FlushFile(fb.index, false);
  const std::int32_t code = IsamErrorCode;
  CloseFile(fb.index);
  if (code) Fail(code);
}

// The whole content of a small file, or nothing when it cannot be read.
std::optional<std::string> SmallFileContent(const std::string& name, std::int64_t limit) {
  platform::Files& fs = platform::files();
  platform::FileHandle h = platform::kNoHandle;
  if (fs.Open(name, platform::Access::kReadOnly, platform::Share::kShared, h) != platform::kOk) return std::nullopt;
  std::int64_t size = 0;
  std::optional<std::string> content;
  if (fs.Size(h, size) == platform::kOk && size <= limit) {
    std::string bytes(static_cast<std::size_t>(size), '\0');
    std::size_t done = 0;
    if (fs.ReadAt(h, 0, bytes.data(), bytes.size(), done) == platform::kOk && done == bytes.size()) content = bytes;
  }
  fs.Close(h);
  return content;
}

bool SameContent(const std::string& a, const std::string& b, std::int64_t size) {
  const auto first = SmallFileContent(a, size);
  const auto second = SmallFileContent(b, size);
  return first && second && *first == *second;
}

// Cuts the dialog file held by the create back to the one byte of a new one.
void ResetDialogFile(FileBlock& fb) {
  if (FileSize(fb.dialog) == 1 || !Ok()) return;
  const std::uint8_t zero = 0;
  WriteAt(fb.dialog, 0, &zero, 1);
  if (Ok()) WriteAt(fb.dialog, 1, nullptr, 0);  // truncates at offset 1
}

// Steps 2 to 5 above; the guard is held (network use).
void CreateFiles(FileBlock& fb, const FileNames& names, std::int32_t record_length, const KeySpecification& key_spec,
                 bool networked) {
  if (platform::FileExists(names.data)) return;  // made a moment ago by another program
  static std::mt19937 draw{std::random_device{}()};
  const unsigned suffix = static_cast<unsigned>(draw());
  const std::string making_data = OwnMakingName(names.data, suffix);
  const std::string making_index = OwnMakingName(names.index, suffix);
  DeleteFile(MakingName(names.index));  // left by a create that died
  DeleteFile(MakingName(names.data));
  ResetStatus();
  if (networked) {
    ResetDialogFile(fb);
  } else {
    DeleteFile(names.dialog);
    ResetStatus();
  }
  if (!Ok()) return;

  WriteNewDataFile(fb, making_data, record_length);
  if (Ok() && fb.keys > 0) WriteNewIndexFile(fb, making_index, key_spec);
  // A write or a flush of the new files that failed is told as one (10075),
  // never as a refused access that another program's create could explain.
  if (!Ok() && (fb.data.failed != 0 || fb.index.failed != 0)) Fail(kWriteError);
  bool index_kept = false;
  if (Ok() && fb.keys > 0 && platform::FileExists(names.index)) {
    index_kept = SameContent(making_index, names.index, fb.section_size);
    if (!index_kept) ReportDamage(kNeedsReindex, names.index, -1, "index file without its data file");
  }
  bool in_place = true;
  if (Ok() && fb.keys > 0 && !index_kept) in_place = MoveIntoPlace(making_index, names.index);
  if (Ok() && in_place) MoveIntoPlace(making_data, names.data);
  // Whatever is left under the making names is this create's own.
  const std::int32_t code = IsamErrorCode;
  if (fb.keys > 0) DeleteFile(making_index);
  DeleteFile(making_data);
  ResetStatus();
  if (code) Fail(code);
}

}  // namespace

void IsamCreateFileBlock(const std::string& name, std::int32_t record_length, std::uint16_t keys,
                         const KeySpecification& key_spec) {
  if (!EntryCheck(nullptr, kNoFlags, 0, false)) return;
  std::int32_t code = 0;
  if (record_length < 21) code = kBadRecordLength;
  if (keys > kMaxKeys) code = kBadKeyCount;
  if (code) return Fail(code);

  const FileNames names = SplitBaseName(name);
  auto fb = std::make_unique<FileBlock>();
  fb->keys = keys;
  fb->desc.assign(static_cast<std::size_t>(keys) + 1, KeyDescriptor{});
  const bool networked = TheEngine().Network();
  if (!networked) return CreateFiles(*fb, names, record_length, key_spec, false);

  // Another program may be making the dialog file at this moment (it holds
  // it without sharing while it writes its one byte): try again a while.
  bool existed = false, created = false;
  for (unsigned waited = 0; !OpenDialogFile(*fb, names.dialog, false, true, true, existed, created);
       waited += kLockDelayMs) {
    const std::int32_t code = IsamErrorCode;
    if (fb->dialog.IsOpen()) CloseFile(fb->dialog);
    if (code != kUndefinedAccess || waited >= kLongBudgetMs) return Fail(code);
    platform::SleepMilliseconds(kLockDelayMs);
  }
  if (!LockOpenGuard(*fb)) {
    CloseFile(fb->dialog);
    return Fail(kOpenLocked);
  }
  CreateFiles(*fb, names, record_length, key_spec, true);
  code = IsamErrorCode;
  const bool released = UnlockOpenGuard(*fb);
  CloseFile(fb->dialog);
  ResetStatus();
  if (code) return Fail(code);
  if (!released) Fail(kUnlockFailed2);
}

void IsamOpenFileBlock(FileBlock*& out, const std::string& name, bool read_only, bool no_net_locks,
                       bool save_mode, bool net_use) {
  out = nullptr;
  if (!EntryCheck(nullptr, kNoFlags, 0, false)) return;
  Engine& e = TheEngine();
  if (no_net_locks) read_only = true;
  if (read_only) save_mode = false;
  const bool net = e.Network() && net_use;
  const bool exclusive_check = net && !no_net_locks;
  const bool keep_dialog = net_use ? !no_net_locks : save_mode;
  const FileNames names = SplitBaseName(name);

  auto owned = std::make_unique<FileBlock>();
  FileBlock* fb = owned.get();
  bool existed = false, created = false, guard = false;
  auto fail = [&] {
    if (net && IsamErrorCode == kUndefinedAccess) Fail(kOpenLocked);
    UndoOpen(fb, guard, created, names.dialog);
  };

  if (!OpenDialogFile(*fb, names.dialog, read_only, net, keep_dialog, existed, created)) return fail();
  if (exclusive_check) {
    if (!LockOpenGuard(*fb)) {
      Fail(kOpenLocked);
      return fail();
    }
    guard = true;
  }
  ReadFileBlock(*fb, names, read_only, net);
  if (!Ok()) return fail();
  e.open_list.push_back(fb);  // still owned here until the open succeeds

  const int slot_size = SlotSizeFor(fb->keys);
  std::int64_t table_size = static_cast<std::int64_t>(slot_size) * (e.highest_workstation + 1);
  DialogState state;
  if (existed || created) {
    // A dialog file this open created holds one byte (kOneByte), unless
    // another workstation that opened at the same moment has written its
    // table meanwhile: examined under the open guard, that table counts, and
    // this open needs no exclusive use.
    state = ExamineDialogFile(*fb, slot_size, net_use && e.Network(), table_size);
    if (!Ok()) return fail();
  } else {
    state = keep_dialog ? DialogState::kOneByte : DialogState::kTable;
  }
  if (read_only && (state == DialogState::kOther || (state == DialogState::kOneByte && keep_dialog))) {
    Fail(kNoDialogReadOnly);
    return fail();
  }
  // A save log to replay puts back a state the checks hold for; any other
  // fileblock is judged as its last writer left it, before a byte is written.
  if (state != DialogState::kOther && !HeadersFitTheFiles(*fb)) return fail();
  if (state != DialogState::kTable && exclusive_check && !NobodyElseUses(*fb)) {
    Fail(kNotExclusive);
    return fail();
  }
  fb->read_only = read_only;
  fb->save_mode = save_mode;
  if (net_use) {
    fb->net = std::make_unique<NetState>();
    fb->net->no_net_locks = no_net_locks;
    fb->net->slot_size = slot_size;
    fb->net->table_size = table_size;
    fb->net->highest = static_cast<int>(table_size / slot_size) - 1;
    if (net && !no_net_locks && !ObtainWorkstationNumber(*fb)) return fail();
  }
  if (state == DialogState::kOther) {
    ReplaySaveLog(*fb);
    if (!Ok()) return fail();
    state = DialogState::kOneByte;
  }
  if (state == DialogState::kOneByte && net_use) {
    fb->net->table_size = static_cast<std::int64_t>(slot_size) * (e.highest_workstation + 1);
    fb->net->highest = e.highest_workstation;
    WriteDialogTable(*fb, FullMask(*fb));
    if (Ok() && save_mode && e.SingleUser()) FlushFile(fb->dialog, false);
    if (!Ok()) return fail();
  }
  if (guard) {
    if (!UnlockOpenGuard(*fb)) {
      Fail(kUnlockFailed2);
      return fail();
    }
    guard = false;
  }
  if (fb->dialog.IsOpen() && !keep_dialog) {
    CloseFile(fb->dialog);
    if (Ok() && !read_only && existed) DeleteFile(names.dialog);
    if (!Ok()) return fail();
  }
  if (fb->save_mode && fb->dialog.IsOpen()) fb->dialog.position = 1;
  fb->marker = kValidityMarker;
  out = owned.release();
}

void IsamFlushFileBlock(FileBlock* fb) {
  if (!EntryCheck(fb, kNoFlags)) return ExitStep(fb);
  if (fb->read_only || fb->save_mode) return ExitStep(fb);
  if (fb->net && !fb->net->locked) return ExitStep(fb);
  const bool was_modified = fb->modified;
  if (fb->net) {
    if (was_modified) PublishChanges(*fb);
    if (Ok()) FlushFile(fb->data, Networked(*fb));
    if (Ok() && was_modified) FlushFile(fb->dialog, Networked(*fb));
  } else {
    if (was_modified) FlushIndexes(*fb, false);
    if (Ok()) WriteHeader(*fb, 0, 0);
    if (Ok()) {
      fb->desc[0].dirty = false;
      fb->desc[0].changed_since_lock = true;
    }
    if (Ok()) FlushFile(fb->data, false);
  }
  if (Ok() && fb->keys > 0 && was_modified) FlushFile(fb->index, Networked(*fb));
  if (Ok()) fb->modified = false;
  if (!Ok()) fb->publish_failed = IsamErrorCode;
  ExitStep(fb);
}

void IsamSyncFileBlock(FileBlock* fb) {
  if (!EntryCheck(fb, kNoFlags)) return ExitStep(fb);
  if (fb->net && fb->net->locked && fb->modified) {
    Fail(kMustBeLocked);
    return ExitStep(fb);
  }
  if (!fb->read_only) {
    if (fb->keys > 0) FlushFile(fb->index, Networked(*fb));
    if (Ok()) FlushFile(fb->data, Networked(*fb));
    if (Ok() && fb->dialog.IsOpen()) FlushFile(fb->dialog, Networked(*fb));
  }
  ExitStep(fb);
}

bool IsamAddFits(const FileBlock* fb) {
  ResetStatus();
  if (!IsOpenFileBlock(fb)) {
    Fail(kInvalidFileBlock);
    return false;
  }
  constexpr std::int64_t kLimit = std::numeric_limits<std::int32_t>::max();
  const KeyDescriptor& d0 = fb->desc[0];
  const bool data_grows = d0.free_head == -1;
  if (data_grows && (static_cast<std::int64_t>(d0.in_use) + 2) * d0.size > kLimit) return false;
  if (fb->keys == 0) return true;
  // An insert splits at most one page per level and may add a root: up to
  // kMaxHeight + 1 new pages of each key, each a section at the worst.
  std::int32_t pages = 0;
  for (int k = 1; k <= fb->keys; ++k) pages = std::max(pages, fb->desc[static_cast<std::size_t>(k)].in_use);
  const std::int64_t sections_after = static_cast<std::int64_t>(std::max(pages, fb->sections)) + kMaxHeight + 1;
  return (sections_after + 1) * fb->section_size <= kLimit;
}

std::int32_t IsamFailedCode(const FileBlock* fb) { return IsOpenFileBlock(fb) ? FailedCode(*fb) : 0; }
std::string IsamFailedFile(const FileBlock* fb) { return IsOpenFileBlock(fb) ? FailedFile(*fb) : std::string(); }

namespace {

// Lets go of a fileblock's files and forgets it; the first failure among the
// steps is the status (10160 for a file that could not be closed).
void ReleaseFileBlock(FileBlock*& fb) {
  Engine& e = TheEngine();
  bool failed = false;
  auto step = [&failed] {
    if (!Ok()) failed = true;
    ResetStatus();
  };
  if (fb->net) {
    if (fb->net->workstation) {
      ReleaseWorkstationNumber(*fb);
      step();
    }
    if (!fb->net->no_net_locks && fb->dialog.IsOpen()) {
      CloseFile(fb->dialog);
      step();
    }
    fb->net.reset();
  } else if (fb->save_mode && fb->dialog.IsOpen()) {
    CloseFile(fb->dialog);
    step();
  }
  DiscardPages(*fb);
  if (fb->keys > 0 && fb->index.IsOpen()) {
    CloseFile(fb->index);
    step();
  }
  CloseFile(fb->data);
  step();
  e.open_list.erase(std::remove(e.open_list.begin(), e.open_list.end(), fb), e.open_list.end());
  fb->marker = 0;
  delete fb;
  fb = nullptr;
  if (failed) Fail(kNotCorrectlyClosed);
}

// The writes of a close: the unlock's publish, or outside shared use the
// pages and the data header with the in-use mark 0. The status says how
// they went; a failure leaves the fileblock failed.
void WriteBackAtClose(FileBlock* fb) {
  Engine& e = TheEngine();
  if (fb->net && fb->net->locked) {
    IsamUnlockFileBlock(fb);
    if (!Ok()) return Fail(kCloseLocked);
  }
  if ((!fb->net || e.SingleUser()) && !fb->save_mode && !fb->read_only) {
    if (fb->keys > 0) FlushIndexes(*fb, true);
    if (Ok()) WriteHeader(*fb, 0, 0);
    if (!Ok()) fb->publish_failed = IsamErrorCode;
  }
}

}  // namespace

// A close always lets go of the fileblock, also when its writes failed:
// a fileblock kept open after a failure would hold its lock, and its pages
// would outlive the engine at the program's end. A failed fileblock (or one
// whose writes fail here) is closed without writing anything more, so that its
// in-use mark stays on disk; the status then says why (the failure's code).
void IsamCloseFileBlock(FileBlock*& fb) {
  ResetStatus();
  if (!TheEngine().initialised) return Fail(kNotInitialised);
  if (!IsOpenFileBlock(fb) || fb->marker != kValidityMarker) return Fail(kInvalidFileBlock);
  std::int32_t failure = FailedCode(*fb) != 0 ? kWriteError : 0;
  if (failure == 0) {
    WriteBackAtClose(fb);
    if (!Ok()) failure = IsamErrorCode;
  }
  ReleaseFileBlock(fb);
  if (failure != 0) Fail(failure);
}

std::int32_t IsamRecordLength(const FileBlock* fb) { return IsOpenFileBlock(fb) ? fb->desc[0].size : 0; }
int IsamKeyCount(const FileBlock* fb) { return IsOpenFileBlock(fb) ? fb->keys : 0; }
std::int32_t IsamKeysStored(const FileBlock* fb, int k) {
  return IsOpenFileBlock(fb) && k >= 1 && k <= fb->keys ? fb->desc[static_cast<std::size_t>(k)].keys_stored : 0;
}
std::int32_t IsamSlotsInUse(const FileBlock* fb) { return IsOpenFileBlock(fb) ? fb->desc[0].in_use : 0; }
int IsamKeyLength(const FileBlock* fb, int k) {
  return IsOpenFileBlock(fb) && k >= 1 && k <= fb->keys ? fb->desc[static_cast<std::size_t>(k)].key_length : 0;
}
bool IsamKeyAllowsDuplicates(const FileBlock* fb, int k) {
  return IsOpenFileBlock(fb) && k >= 1 && k <= fb->keys && fb->desc[static_cast<std::size_t>(k)].duplicates;
}
