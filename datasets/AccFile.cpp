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
  // A missing file is created as the close leaves it: all 30 records, so
  // that a close that cannot write never leaves it shorter.
  bool created = false;
  const ScopedFile file = OpenForLoading(books_, kBusyRetry, created, glbook::kSlots);
  if (!created) ReadOrThrow(books_, file.get());
  books_.set_loaded(true);
}

std::uint32_t GlFileSet::WriteBackBooks() {
  if (!books_.loaded()) return platform::kOk;
  return books_.Rewrite(glbook::kSlots, kBusyRetry);
}

void GlFileSet::Release() {
  info_.Release();
  books_.Release();
}

}  // namespace datasets
