// The inventory files loaded with the accounts-payable set.
//
//   name          record  held  content
//   "ICINFO.DAT"  1499    1     inventory module information
//   "ICSUBW.DAT"  141     150   warehouses
//
// "ICINFO.DAT" defaults (bytes; all others zero, a record read replaces them):
//   474: 1   475: 1   482: 2   485: 1
// A record read with 0 at offset 482 gets 2 there and is written at once.
//
// A missing "ICSUBW.DAT" is created with 150 records, the first holding the
// name of the main warehouse as a CountedString at offset 0, the others zero.
//
// Neither file is written at the close.
#pragma once

#include "datasets/FieldKinds.h"
#include "datasets/PlainRecordFile.h"

namespace datasets {

namespace icinfo {
inline constexpr const char* kName = "ICINFO.DAT";
inline constexpr std::size_t kLength = 1499;
inline constexpr Byte kByte482{482};
}  // namespace icinfo

namespace icsubw {
inline constexpr const char* kName = "ICSUBW.DAT";
inline constexpr std::size_t kLength = 141;
inline constexpr std::size_t kSlots = 150;
// Only the length and the characters of the default name are written; the
// name's full width belongs to the inventory module.
inline constexpr CountedString kWarehouseName{0, 30};
}  // namespace icsubw

class IcFileSet {
 public:
  IcFileSet();

  // Loading raises config::FileError when a file exists but cannot be opened,
  // read or rewritten; a missing "ICINFO.DAT" is created empty.
  void LoadInfo(RetryPolicy busy = kBusyRetry);
  void LoadWarehouses();

  void Release();

  PlainRecordFile& info() { return info_; }
  PlainRecordFile& warehouses() { return warehouses_; }

 private:
  PlainRecordFile info_;
  PlainRecordFile warehouses_;
};

}  // namespace datasets
