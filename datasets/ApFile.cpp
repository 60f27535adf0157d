#include "datasets/ApFile.h"

#include "datasets/Conversions.h"
#include "platform/environment.h"
#include "platform/language.h"
#include "platform/text.h"

namespace datasets {
namespace {

const std::string& TradeVendorTypeName() {
  static const std::string name = platform::Utf8ToCp874("เจ้าหนี้การค้า");
  return name;
}

const std::string& OtherVendorTypeName() {
  static const std::string name = platform::Utf8ToCp874("เจ้าหนี้อื่น");
  return name;
}

void ThrowOnFailure(const PlainRecordFile& file, std::uint32_t code) {
  if (code != platform::kOk) throw config::FileError(code, file.name());
}

}  // namespace

// %1 the file, %2 the system's error (platform/language.h).
constexpr platform::TextTwin kCannotWriteBack{"ไม่สามารถบันทึกแฟ้มข้อมูล %1 ได้ (I/O error %2)",
                                              "Cannot write the data file %1 back (I/O error %2)"};

std::string WriteBackFailureText(const std::string& name, std::uint32_t code) {
  return platform::Say(kCannotWriteBack, {name, std::to_string(code)});
}

ApFileSet::ApFileSet()
    : info_(apinfo::kName, apinfo::kLength, 1),
      types_(aptype::kName, aptype::kLength, aptype::kSlots),
      buffer_(aptbuf::kName, aptbuf::kLength, aptbuf::kSlots) {}

void ApFileSet::SetInfoDefaults() {
  const Bytes record = info_.Slot(1);
  Put(record, apinfo::kByte482, 1);
  Put(record, apinfo::kByte483, 1);
  Put(record, apinfo::kReal894, 7.0);
  Put(record, apinfo::kByte906, 1);
}

void ApFileSet::LoadInfo(RetryPolicy busy) {
  info_.ClearSlots();
  SetInfoDefaults();
  bool migrated = false;
  {
    // A missing file is created holding the record with its defaults, so
    // that a close that cannot write never leaves it shorter than a record.
    bool created = false;
    const ScopedFile file = OpenForLoading(info_, busy, created, 1);
    if (!created) {
      ReadOrThrow(info_, file.get());
      migrated = info_.records_read() > 0 && MigrateInfo();
    }
  }
  // Written once the file is closed: the new file is moved over the old one.
  if (migrated) RewriteOrThrow(info_, 1, busy);
  info_.set_loaded(true);
}

// Older versions of the suite kept two values in other fields; a record
// that still has them there is brought up to date and written at once.
bool ApFileSet::MigrateInfo() {
  const Bytes record = info_.Slot(1);
  bool changed = false;
  const std::int16_t old_value = Get(record, apinfo::kOldReal894);
  if (IsReal10Zero(Get(record, apinfo::kReal894)) && old_value != 0) {
    Put(record, apinfo::kReal894, static_cast<double>(old_value));
    changed = true;
  }
  const std::uint8_t old_byte = Get(record, apinfo::kOldByte943);
  if (Get(record, apinfo::kByte943) == 0 && old_byte != 0) {
    Put(record, apinfo::kByte943, old_byte);
    changed = true;
  }
  return changed;
}

void ApFileSet::LoadTypes() {
  types_.ClearSlots();
  // A missing file is created as the defaulting leaves it: the two default
  // types in all 60 slots at once, never an empty file that a failed
  // rewrite would leave behind.
  FillDefaultTypes();
  bool created = false;
  {
    const ScopedFile file = OpenForLoading(types_, kBusyRetry, created, aptype::kSlots);
    if (!created) {
      types_.ClearSlots();
      ReadOrThrow(types_, file.get());
    }
  }
  types_.set_loaded(true);
  if (!created && !FillDefaultTypes()) return;
  if (!created) ThrowOnFailure(types_, types_.Rewrite(aptype::kSlots, kBusyRetry));
  ForgetType2Code();
}

// A company without vendor types gets the two the suite starts with: trade
// creditors and other creditors, with the codes the information record holds.
// True when the slots were empty and got them.
bool ApFileSet::FillDefaultTypes() {
  const Bytes first = types_.Slot(1);
  const Bytes second = types_.Slot(2);
  const bool all_empty = Get(first, aptype::kTypeName).empty() && Get(first, aptype::kTypeCode).empty() &&
                         Get(second, aptype::kTypeName).empty() && Get(second, aptype::kTypeCode).empty();
  if (!all_empty) return false;

  const Bytes info = info_.Slot(1);
  Put(first, aptype::kTypeName, TradeVendorTypeName());
  Put(first, aptype::kTypeCode, CutText(Get(info, apinfo::kType1Code), aptype::kDefaultCodeLength));
  Put(second, aptype::kTypeName, OtherVendorTypeName());
  Put(second, aptype::kTypeCode, CutText(Get(info, apinfo::kType2Code), aptype::kDefaultCodeLength));
  return true;
}

// Once the types are defaulted, the code of type 2 leaves the information
// record.
void ApFileSet::ForgetType2Code() {
  const Bytes info = info_.Slot(1);

  if (!Get(info, apinfo::kType2Code).empty() && info_.loaded()) {
    Put(info, apinfo::kType2Code, "");
    ThrowOnFailure(info_, info_.Rewrite(1, kBusyRetry));
  }
}

void ApFileSet::LoadBuffer() {
  buffer_.ClearSlots();
  buffer_read_failed_ = false;
  bool created = false;
  const ScopedFile file = OpenForLoading(buffer_, kBusyRetry, created);
  if (!created && buffer_.ReadFrom(file.get()) != platform::kOk) {
    buffer_.ClearSlots();
    buffer_read_failed_ = true;
  }
  buffer_.set_loaded(true);
}

std::optional<std::string> ApFileSet::WriteBackInfo(RetryPolicy retry) {
  if (!info_.loaded()) return std::nullopt;
  Put(info_.Slot(1), apinfo::kLastRunDate, TodayText());
  std::uint32_t code = platform::kOk;
  for (int attempt = 1;; ++attempt) {
    code = info_.Rewrite(1);
    if (code == platform::kOk) return std::nullopt;
    if (attempt >= retry.attempts) break;
    if (retry.pause_milliseconds > 0) platform::SleepMilliseconds(retry.pause_milliseconds);
  }
  return WriteBackFailureText(info_.name(), code);
}

std::optional<std::string> ApFileSet::WriteBackBuffer() {
  if (!buffer_.loaded() || buffer_read_failed_) return std::nullopt;
  const std::uint32_t code = buffer_.Rewrite(buffer_.records_read(), kBusyRetry);
  if (code == platform::kOk) return std::nullopt;
  return WriteBackFailureText(buffer_.name(), code);
}

void ApFileSet::Release() {
  info_.Release();
  types_.Release();
  buffer_.Release();
  buffer_read_failed_ = false;
}

}  // namespace datasets
