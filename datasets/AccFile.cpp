#include "datasets/AccFile.h"

namespace datasets {
namespace {

struct DefaultByte {
  Byte field;
  std::uint8_t value;
};

constexpr DefaultByte kGlInfoDefaults[] = {{{494}, 1},  {{495}, 3},  {{496}, 1}, {{2244}, 1},
                                           {{2248}, 1}, {{2251}, 2}, {{2254}, 1}};

}  // namespace

GlFileSet::GlFileSet()
    : info_(glinfo::kName, glinfo::kLength, 1), books_(glbook::kName, glbook::kLength, glbook::kSlots) {}

void GlFileSet::LoadInfo(RetryPolicy busy) {
  info_.ClearSlots();
  for (const DefaultByte& entry : kGlInfoDefaults) Put(info_.Slot(1), entry.field, entry.value);
  LoadOrThrow(info_, busy);
}

void GlFileSet::LoadBooks() {
  books_.ClearSlots();
  LoadOrThrow(books_, kBusyRetry);
}

bool GlFileSet::WriteBackBooks() {
  if (!books_.loaded()) return false;
  return books_.Rewrite(glbook::kSlots, kBusyRetry) == platform::kOk;
}

void GlFileSet::Release() {
  info_.Release();
  books_.Release();
}

}  // namespace datasets
