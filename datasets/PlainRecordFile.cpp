#include "datasets/PlainRecordFile.h"

#include <algorithm>
#include <stdexcept>

#include "platform/environment.h"

namespace datasets {
namespace {

// A file held elsewhere without sharing, or a region of it locked.
bool IsBusy(std::uint32_t code) { return code == platform::kSharingViolation || code == platform::kLockViolation; }

std::uint32_t ReadExactly(platform::FileHandle handle, std::int64_t offset, std::uint8_t* buffer, std::size_t n) {
  if (n == 0) return platform::kOk;
  std::size_t done = 0;
  const std::uint32_t code = platform::files().ReadAt(handle, offset, buffer, n, done);
  if (code != platform::kOk) return code;
  return done == n ? platform::kOk : platform::kHandleEof;
}

std::uint32_t WriteExactly(platform::FileHandle handle, std::int64_t offset, const std::uint8_t* data,
                           std::size_t n) {
  if (n == 0) return platform::kOk;
  std::size_t done = 0;
  const std::uint32_t code = platform::files().WriteAt(handle, offset, data, n, done);
  if (code != platform::kOk) return code;
  return done == n ? platform::kOk : platform::kDiskFull;
}

}  // namespace

std::uint32_t OpenOrCreate(const std::string& name, RetryPolicy retry, platform::FileHandle& handle,
                           bool& created) {
  created = false;
  handle = platform::kNoHandle;
  std::uint32_t code = platform::kOk;
  for (int attempt = 1;; ++attempt) {
    code = platform::files().Open(name, platform::Access::kReadWrite, platform::Share::kExclusive, handle);
    if (code == platform::kFileNotFound) {
      code = platform::files().Create(name, handle);
      created = code == platform::kOk;
      // Busy: another program created the file a moment ago and holds it.
      if (created || !IsBusy(code) || attempt >= retry.attempts) return code;
    } else if (code == platform::kOk || !IsBusy(code) || attempt >= retry.attempts) {
      return code;
    }
    if (retry.pause_milliseconds > 0) platform::SleepMilliseconds(retry.pause_milliseconds);
  }
}

PlainRecordFile::PlainRecordFile(std::string name, std::size_t record_length, std::size_t slot_count)
    : name_(std::move(name)),
      record_length_(record_length),
      slot_count_(slot_count),
      slots_(record_length * slot_count, 0) {}

Bytes PlainRecordFile::Slot(std::size_t n) {
  CheckSlot(n);
  return Bytes(slots_).subspan((n - 1) * record_length_, record_length_);
}

ConstBytes PlainRecordFile::Slot(std::size_t n) const {
  CheckSlot(n);
  return ConstBytes(slots_).subspan((n - 1) * record_length_, record_length_);
}

void PlainRecordFile::CheckSlot(std::size_t n) const {
  if (n < 1 || n > slot_count_ || slots_.empty()) {
    throw std::logic_error(name_ + ": slot " + std::to_string(n) + " is not held");
  }
}

void PlainRecordFile::ClearSlots() {
  slots_.assign(record_length_ * slot_count_, 0);
  kept_.clear();
  records_read_ = 0;
}

void PlainRecordFile::Release() {
  std::vector<std::uint8_t>().swap(slots_);
  std::vector<std::uint8_t>().swap(kept_);
  records_read_ = 0;
  loaded_ = false;
}

std::uint32_t PlainRecordFile::ReadFrom(platform::FileHandle handle) {
  CheckSlot(1);
  records_read_ = 0;
  kept_.clear();
  std::int64_t size = 0;
  if (const std::uint32_t code = platform::files().Size(handle, size); code != platform::kOk) return code;

  const auto file_size = static_cast<std::size_t>(size);
  const std::size_t slots_bytes = record_length_ * slot_count_;
  const std::size_t in_slots = std::min(file_size, slots_bytes);
  if (const std::uint32_t code = ReadExactly(handle, 0, slots_.data(), in_slots); code != platform::kOk) {
    return code;
  }
  records_read_ = in_slots / record_length_;
  if (in_slots % record_length_ != 0) return platform::kHandleEof;  // last record cut short

  if (file_size > slots_bytes) {
    kept_.resize(file_size - slots_bytes);
    const std::uint32_t code =
        ReadExactly(handle, static_cast<std::int64_t>(slots_bytes), kept_.data(), kept_.size());
    if (code != platform::kOk) {
      kept_.clear();
      return code;
    }
  }
  return platform::kOk;
}

// The new content is written over the old one before the file is cut to its
// new length: a write that fails part-way (a full disk) then leaves the old
// records after the point it reached, instead of a file already emptied.
std::uint32_t PlainRecordFile::WriteTo(platform::FileHandle handle, std::size_t count) const {
  CheckSlot(1);  // never write a released image
  count = std::min(count, slot_count_);
  const std::size_t slots_bytes = count * record_length_;
  if (const std::uint32_t code = WriteExactly(handle, 0, slots_.data(), slots_bytes); code != platform::kOk) {
    return code;
  }
  std::size_t total = slots_bytes;
  if (count == slot_count_) {
    const std::uint32_t code = WriteExactly(handle, static_cast<std::int64_t>(slots_bytes), kept_.data(), kept_.size());
    if (code != platform::kOk) return code;
    total += kept_.size();
  }
  return platform::files().Truncate(handle, static_cast<std::int64_t>(total));
}

std::uint32_t PlainRecordFile::Rewrite(std::size_t count, RetryPolicy retry) const {
  platform::FileHandle handle = platform::kNoHandle;
  bool created = false;
  if (const std::uint32_t code = OpenOrCreate(name_, retry, handle, created); code != platform::kOk) return code;
  ScopedFile file(handle);
  return WriteTo(file.get(), count);
}

ScopedFile::~ScopedFile() {
  if (handle_ != platform::kNoHandle) platform::files().Close(handle_);
}

ScopedFile OpenForLoading(const PlainRecordFile& image, RetryPolicy retry, bool& created) {
  platform::FileHandle handle = platform::kNoHandle;
  const std::uint32_t code = OpenOrCreate(image.name(), retry, handle, created);
  if (code != platform::kOk) throw config::FileError(code, image.name());
  return ScopedFile(handle);
}

void ReadOrThrow(PlainRecordFile& image, platform::FileHandle handle) {
  const std::uint32_t code = image.ReadFrom(handle);
  if (code != platform::kOk) throw config::FileError(code, image.name());
}

void WriteOrThrow(const PlainRecordFile& image, platform::FileHandle handle, std::size_t count) {
  const std::uint32_t code = image.WriteTo(handle, count);
  if (code != platform::kOk) throw config::FileError(code, image.name());
}

void LoadOrThrow(PlainRecordFile& image, RetryPolicy retry) {
  bool created = false;
  const ScopedFile file = OpenForLoading(image, retry, created);
  if (!created) ReadOrThrow(image, file.get());
  image.set_loaded(true);
}

}  // namespace datasets
