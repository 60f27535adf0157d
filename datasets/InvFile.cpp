/*
 * Prepares two inventory images and loads their files over them. Each load clears the slots, sets
 * the defaults and then opens the file, in that order, because a read replaces the defaults while
 * a creation leaves them standing. The loaded mark is set last, so a load that throws does not set
 * it.
 */
#include "datasets/InvFile.h"

#include "platform/text.h"

namespace datasets {
namespace {

struct DefaultByte {
  Byte field;
  std::uint8_t value;
};

constexpr DefaultByte kIcInfoDefaults[] = {{{474}, 1}, {{475}, 1}, {icinfo::kByte482, 2}, {{485}, 1}};

const std::string& MainWarehouseName() {
  static const std::string name = platform::Utf8ToCp874("คลังสินค้าหลัก");
  return name;
}

}  // namespace

IcFileSet::IcFileSet()
    : info_(icinfo::kName, icinfo::kLength, 1), warehouses_(icsubw::kName, icsubw::kLength, icsubw::kSlots) {}

void IcFileSet::LoadInfo(RetryPolicy busy) {
  info_.ClearSlots();
  // These also stand when the file exists but is empty, since reading zero bytes succeeds.
  for (const DefaultByte& entry : kIcInfoDefaults) Put(info_.Slot(1), entry.field, entry.value);
  {
    bool created = false;
    const ScopedFile file = OpenForLoading(info_, busy, created);
    if (!created) ReadOrThrow(info_, file.get());
  }
  // Written once the file is closed: the new file is moved over the old one.
  if (Get(info_.Slot(1), icinfo::kByte482) == 0) {
    Put(info_.Slot(1), icinfo::kByte482, 2);
    RewriteOrThrow(info_, 1, busy);
  }
  info_.set_loaded(true);
}

void IcFileSet::LoadWarehouses() {
  warehouses_.ClearSlots();
  // Must precede the open, which writes this image into a new file.
  Put(warehouses_.Slot(1), icsubw::kWarehouseName, MainWarehouseName());
  // A missing file is created complete: all 150 records at once.
  bool created = false;
  const ScopedFile file = OpenForLoading(warehouses_, kBusyRetry, created, icsubw::kSlots);
  if (!created) ReadOrThrow(warehouses_, file.get());
  warehouses_.set_loaded(true);
}

void IcFileSet::Release() {
  info_.Release();
  warehouses_.Release();
}

}  // namespace datasets
