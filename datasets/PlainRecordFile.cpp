/*
 * Holds a small table in memory as fixed-length slots and moves it to and from disk as a whole. A
 * load goes through OpenForLoading, which opens the file or creates it from the current slots, and
 * then ReadFrom, which fills the slots and sets aside what lies beyond them. A write goes the
 * other way: Image joins slots and kept bytes, and WriteWholeFile puts the result in place through
 * a temporary file. The lower functions return Windows error numbers; the helpers at the end turn
 * a failure into config::FileError.
 */
#include "datasets/PlainRecordFile.h"

#include <algorithm>
#include <cstdio>
#include <random>
#include <stdexcept>

#include "platform/environment.h"

namespace datasets {
namespace {

// A file held elsewhere without sharing, or a region of it locked.
bool IsBusy(std::uint32_t code) { return code == platform::kSharingViolation || code == platform::kLockViolation; }

// A read that succeeds but delivers fewer than n bytes counts as end of file, so callers have a
// single code to test.
std::uint32_t ReadExactly(platform::FileHandle handle, std::int64_t offset, std::uint8_t* buffer, std::size_t n) {
  if (n == 0) return platform::kOk;
  std::size_t done = 0;
  const std::uint32_t code = platform::files().ReadAt(handle, offset, buffer, n, done);
  if (code != platform::kOk) return code;
  return done == n ? platform::kOk : platform::kHandleEof;
}

// A short write without an error of its own is reported as a full disk.
std::uint32_t WriteExactly(platform::FileHandle handle, std::int64_t offset, const std::uint8_t* data,
                           std::size_t n) {
  if (n == 0) return platform::kOk;
  std::size_t done = 0;
  const std::uint32_t code = platform::files().WriteAt(handle, offset, data, n, done);
  if (code != platform::kOk) return code;
  return done == n ? platform::kOk : platform::kDiskFull;
}

// A name for one write of `name`, in its folder: other writers, in this
// process or elsewhere, draw other names.
std::string TemporaryName(const std::string& name) {
  static std::mt19937 draw{std::random_device{}()};
  // Ten bytes are used: the tilde, at most eight digits for a 32-bit draw, and the terminating
  // zero.
  char suffix[16];
  std::snprintf(suffix, sizeof suffix, "~%08x", static_cast<unsigned>(draw()));
  return name + suffix;
}

// The folder a file name lies in ("" for a bare name: the current folder).
std::string FolderOf(const std::string& name) {
  const std::size_t slash = name.find_last_of(platform::kSeparators);
  // The separator stays in the result, so a file in a root folder gives the root itself.
  return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

std::uint32_t WriteAndFlush(const std::string& file, ConstBytes content) {
  platform::FileHandle handle = platform::kNoHandle;
  if (const std::uint32_t code = platform::files().Create(file, handle); code != platform::kOk) return code;
  std::uint32_t code = WriteExactly(handle, 0, content.data(), content.size());
  if (code == platform::kOk) code = platform::files().Flush(handle);
  // The handle is closed even after a failed write or flush, since the file must be closed before
  // it can be moved or deleted. The earliest failure is the one returned; a failed close counts
  // only when all before it went well.
  const std::uint32_t closed = platform::files().Close(handle);
  return code != platform::kOk ? code : closed;
}

}  // namespace

std::uint32_t WriteWholeFile(const std::string& name, ConstBytes content, bool replace) {
  const std::string temporary = TemporaryName(name);
  std::uint32_t code = WriteAndFlush(temporary, content);
  if (code == platform::kOk) {
    code = replace ? platform::files().Replace(temporary, name) : platform::files().Rename(temporary, name);
  }
  if (code != platform::kOk) {
    // The result of the delete is ignored, so the caller sees why the write failed.
    platform::files().Delete(temporary);
    return code;
  }
  // The move is on disk only once the folder's entry is: a power cut must
  // not give back the old file after the program said it wrote the new one.
  if (code == platform::kOk) code = platform::files().FlushFolder(FolderOf(name));
  return code;
}

std::uint32_t OpenOrCreate(const std::string& name, RetryPolicy retry, platform::FileHandle& handle,
                           bool& created, ConstBytes initial) {
  created = false;
  handle = platform::kNoHandle;
  bool lost_race = false;
  for (int attempt = 1;; ++attempt) {
    std::uint32_t code =
        platform::files().Open(name, platform::Access::kReadWrite, platform::Share::kExclusive, handle);
    if (code == platform::kFileNotFound) {
      code = WriteWholeFile(name, initial, false);
      created = code == platform::kOk;
      // No handle is opened here: the caller's memory already equals the new file, so nothing
      // needs reading.
      if (created) return code;
      // Another program created the file a moment ago: read that one (once
      // more than the retry allows, so that a single try can still open it).
      if (code == platform::kFileExists && !lost_race) {
        lost_race = true;
        // Cancels the loop's increment: with one attempt allowed, attempt goes 1, 0, 1 and the
        // open is tried again. lost_race limits this to one extra round.
        --attempt;
        continue;
      }
    }
    // A failed creation also arrives here and is retried only if busy. With kBusyRetry, 250 tries
    // have 249 pauses of 20 ms between them, just under five seconds.
    if (code == platform::kOk || !IsBusy(code) || attempt >= retry.attempts) return code;
    if (retry.pause_milliseconds > 0) platform::SleepMilliseconds(retry.pause_milliseconds);
  }
}

PlainRecordFile::PlainRecordFile(std::string name, std::size_t record_length, std::size_t slot_count)
    : name_(std::move(name)),
      record_length_(record_length),
      slot_count_(slot_count),
      slots_(record_length * slot_count, 0) {}

// The span points into slots_, so it must not be used after Release. With 52-byte records, slot 2
// covers bytes 52 to 103.
Bytes PlainRecordFile::Slot(std::size_t n) {
  CheckSlot(n);
  return Bytes(slots_).subspan((n - 1) * record_length_, record_length_);
}

ConstBytes PlainRecordFile::Slot(std::size_t n) const {
  CheckSlot(n);
  return ConstBytes(slots_).subspan((n - 1) * record_length_, record_length_);
}

void PlainRecordFile::CheckSlot(std::size_t n) const {
  // Slot 0 must be refused before n - 1 wraps around; empty slots_ means the image was released.
  if (n < 1 || n > slot_count_ || slots_.empty()) {
    throw std::logic_error(name_ + ": slot " + std::to_string(n) + " is not held");
  }
}

// Also allocates the slots again after a Release. The loaded mark is left as it was.
void PlainRecordFile::ClearSlots() {
  slots_.assign(record_length_ * slot_count_, 0);
  kept_.clear();
  records_read_ = 0;
}

void PlainRecordFile::Release() {
  // Swapping with an empty vector frees the memory, which clear() would keep as capacity.
  std::vector<std::uint8_t>().swap(slots_);
  std::vector<std::uint8_t>().swap(kept_);
  records_read_ = 0;
  loaded_ = false;
}

// Slots past the end of a short file keep their earlier content, so an image being reused needs
// ClearSlots first.
std::uint32_t PlainRecordFile::ReadFrom(platform::FileHandle handle) {
  CheckSlot(1);
  records_read_ = 0;
  kept_.clear();
  std::int64_t size = 0;
  if (const std::uint32_t code = platform::files().Size(handle, size); code != platform::kOk) return code;

  const auto file_size = static_cast<std::size_t>(size);
  const std::size_t slots_bytes = record_length_ * slot_count_;
  // For 60 slots of 52 bytes the slots take 3120 bytes: a file of 3150 fills them and leaves 30
  // bytes to keep.
  const std::size_t in_slots = std::min(file_size, slots_bytes);
  if (const std::uint32_t code = ReadExactly(handle, 0, slots_.data(), in_slots); code != platform::kOk) {
    return code;
  }
  // Set before the check for a cut record: 130 bytes of 52-byte records count as 2, then fail on
  // the remaining 26, which already lie in slot 3.
  records_read_ = in_slots / record_length_;
  if (in_slots % record_length_ != 0) return platform::kHandleEof;  // last record cut short

  if (file_size > slots_bytes) {
    kept_.resize(file_size - slots_bytes);
    const std::uint32_t code =
        ReadExactly(handle, static_cast<std::int64_t>(slots_bytes), kept_.data(), kept_.size());
    if (code != platform::kOk) {
      // resize filled kept_ with zeros, which Image would otherwise append to the file as data.
      kept_.clear();
      return code;
    }
  }
  return platform::kOk;
}

std::vector<std::uint8_t> PlainRecordFile::Image(std::size_t count) const {
  CheckSlot(1);  // never write a released image
  count = std::min(count, slot_count_);
  std::vector<std::uint8_t> image(slots_.begin(), slots_.begin() + static_cast<std::ptrdiff_t>(count * record_length_));
  // With a smaller count the kept bytes would land at the wrong offset. Passing records_read()
  // loses none, as kept bytes imply that all slots were read.
  if (count == slot_count_) image.insert(image.end(), kept_.begin(), kept_.end());
  return image;
}

// Windows refuses to move a file into the place of one that another program
// has open at that moment with "access denied", not a sharing violation: a
// writable file that exists is then busy, not forbidden.
static bool ReplaceRefusedWhileOpen(std::uint32_t code, const std::string& name) {
  return code == platform::kAccessDenied && platform::FileExists(name) && !platform::IsReadOnlyFile(name);
}

// The loaded mark is not tested here; callers check it. The image is built once, and each try
// writes it under a new temporary name.
std::uint32_t PlainRecordFile::Rewrite(std::size_t count, RetryPolicy retry) const {
  const std::vector<std::uint8_t> image = Image(count);
  for (int attempt = 1;; ++attempt) {
    const std::uint32_t code = WriteWholeFile(name_, image, true);
    const bool busy = IsBusy(code) || ReplaceRefusedWhileOpen(code, name_);
    if (code == platform::kOk || !busy || attempt >= retry.attempts) return code;
    if (retry.pause_milliseconds > 0) platform::SleepMilliseconds(retry.pause_milliseconds);
  }
}

ScopedFile::~ScopedFile() {
  // There is no handle when the load created the file.
  if (handle_ != platform::kNoHandle) platform::files().Close(handle_);
}

// The initial content is built even if the file exists, so the slots must not be released.
ScopedFile OpenForLoading(const PlainRecordFile& image, RetryPolicy retry, bool& created,
                          std::size_t initial_count) {
  platform::FileHandle handle = platform::kNoHandle;
  const std::uint32_t code = OpenOrCreate(image.name(), retry, handle, created, image.Image(initial_count));
  if (code != platform::kOk) throw config::FileError(code, image.name());
  return ScopedFile(handle);
}

void ReadOrThrow(PlainRecordFile& image, platform::FileHandle handle) {
  const std::uint32_t code = image.ReadFrom(handle);
  if (code != platform::kOk) throw config::FileError(code, image.name());
}

// The handle from the load must be closed first, because it holds the file without sharing and
// would block the move.
void RewriteOrThrow(const PlainRecordFile& image, std::size_t count, RetryPolicy retry) {
  const std::uint32_t code = image.Rewrite(count, retry);
  if (code != platform::kOk) throw config::FileError(code, image.name());
}

void LoadOrThrow(PlainRecordFile& image, RetryPolicy retry) {
  bool created = false;
  const ScopedFile file = OpenForLoading(image, retry, created);
  if (!created) ReadOrThrow(image, file.get());
  // Reached only when nothing was thrown, so a failed load does not mark the image as fit for
  // writing back.
  image.set_loaded(true);
}

}  // namespace datasets
