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
  for (const DefaultByte& entry : kIcInfoDefaults) Put(info_.Slot(1), entry.field, entry.value);
  bool created = false;
  const ScopedFile file = OpenForLoading(info_, busy, created);
  if (!created) ReadOrThrow(info_, file.get());
  if (Get(info_.Slot(1), icinfo::kByte482) == 0) {
    Put(info_.Slot(1), icinfo::kByte482, 2);
    WriteOrThrow(info_, file.get(), 1);
  }
  info_.set_loaded(true);
}

void IcFileSet::LoadWarehouses() {
  warehouses_.ClearSlots();
  Put(warehouses_.Slot(1), icsubw::kWarehouseName, MainWarehouseName());
  bool created = false;
  const ScopedFile file = OpenForLoading(warehouses_, kBusyRetry, created);
  if (created) {
    WriteOrThrow(warehouses_, file.get(), icsubw::kSlots);
  } else {
    ReadOrThrow(warehouses_, file.get());
  }
  warehouses_.set_loaded(true);
}

void IcFileSet::Release() {
  info_.Release();
  warehouses_.Release();
}

}  // namespace datasets
