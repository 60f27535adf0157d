// The accounts-payable file set of a company.
//
// Five fileblocks and three plain record files in the company directory:
//
//   name          record  keys (length, duplicates)
//   "APFILE01"    2322    (10,no) (30,yes)                              vendors
//   "APFILE02"    640     (46,no) (47,no) (40,yes) (30,yes) (46,yes) (47,no) (52,no)
//   "APFILE03"    293     (30,no) (47,no) (31,no) (36,no)
//   "APFILE04"    525     (67,yes) (46,yes) (42,yes) (46,yes) (66,yes) (76,yes) (70,yes)
//   "APFILE05"    255     (30,yes) (36,yes)
//
//   name          record  slots  content
//   "APINFO.DAT"  1487    1      AP module information
//   "APTYPE.DAT"  52      60     vendor types; slot n is vendor type n
//   "APTBUF.DAT"  640     10     buffered "APFILE02" records, carried unchanged
//
// "APINFO.DAT" record, the fields this program touches (every other byte is
// carried unchanged, zero in a new file):
//
//   offset  width  kind              default  use
//   446     9      DisplayDate       empty    the day of the last run, set at every close
//   482     1      Byte              1
//   483     1      Byte              1
//   507     11     CountedString 10  empty    code of vendor type 1 when the types are defaulted
//   518     11     CountedString 10  empty    code of vendor type 2 then, emptied afterwards
//   894     10     Real10            7.0      takes the value of 904 when it is 0
//   904     2      Int16             0        older form of 894
//   906     1      Byte              1
//   909     1      Byte              0        older form of 943
//   943     1      Byte              0        takes the value of 909 when it is 0
//
// "APTYPE.DAT" record: offset 0 the type name (CountedString 30), offset 31
// the type code (CountedString 20; this program writes at most 10).
#pragma once

#include <optional>
#include <string>

#include "datasets/FieldKinds.h"
#include "datasets/FileBlockLayout.h"
#include "datasets/PlainRecordFile.h"

namespace datasets {

inline constexpr KeyDefinition kApFile01Keys[] = {{10, false}, {30, true}};
inline constexpr KeyDefinition kApFile02Keys[] = {{46, false}, {47, false}, {40, true}, {30, true},
                                                  {46, true},  {47, false}, {52, false}};
inline constexpr KeyDefinition kApFile03Keys[] = {{30, false}, {47, false}, {31, false}, {36, false}};
inline constexpr KeyDefinition kApFile04Keys[] = {{67, true}, {46, true}, {42, true}, {46, true},
                                                  {66, true}, {76, true}, {70, true}};
inline constexpr KeyDefinition kApFile05Keys[] = {{30, true}, {36, true}};

inline constexpr FileBlockLayout kApFile01Layout{"APFILE01", 2322, kApFile01Keys};
inline constexpr FileBlockLayout kApFile02Layout{"APFILE02", 640, kApFile02Keys};
inline constexpr FileBlockLayout kApFile03Layout{"APFILE03", 293, kApFile03Keys};
inline constexpr FileBlockLayout kApFile04Layout{"APFILE04", 525, kApFile04Keys};
inline constexpr FileBlockLayout kApFile05Layout{"APFILE05", 255, kApFile05Keys};

namespace apinfo {
inline constexpr const char* kName = "APINFO.DAT";
inline constexpr std::size_t kLength = 1487;
inline constexpr CountedString kLastRunDate = DisplayDate(446);
inline constexpr Byte kByte482{482};
inline constexpr Byte kByte483{483};
inline constexpr CountedString kType1Code{507, 10};
inline constexpr CountedString kType2Code{518, 10};
inline constexpr Real10 kReal894{894};
inline constexpr Int16 kOldReal894{904};
inline constexpr Byte kByte906{906};
inline constexpr Byte kOldByte943{909};
inline constexpr Byte kByte943{943};
}  // namespace apinfo

namespace aptype {
inline constexpr const char* kName = "APTYPE.DAT";
inline constexpr std::size_t kLength = 52;
inline constexpr std::size_t kSlots = 60;
inline constexpr CountedString kTypeName{0, 30};
inline constexpr CountedString kTypeCode{31, 20};
inline constexpr std::size_t kDefaultCodeLength = 10;
}  // namespace aptype

namespace aptbuf {
inline constexpr const char* kName = "APTBUF.DAT";
inline constexpr std::size_t kLength = 640;
inline constexpr std::size_t kSlots = 10;
}  // namespace aptbuf

// How often "APINFO.DAT" is tried at the close before the failure is
// reported: about two seconds, whatever the failure.
inline constexpr RetryPolicy kInfoCloseRetry{10, 200};

// The text shown when a file cannot be written back at the close.
std::string WriteBackFailureText(const std::string& name, std::uint32_t code);

// The in-memory part of the AP set: the information record, the type slots
// and the buffered records, from the open of the set to its close.
class ApFileSet {
 public:
  ApFileSet();

  // Loading. Each raises config::FileError when the file exists but cannot be
  // opened or read, or cannot be rewritten for a migration or the defaults.
  // A missing file is created empty.
  void LoadInfo(RetryPolicy busy = kBusyRetry);
  // Loads the vendor types and, when slots 1 and 2 are empty, gives them the
  // two default types. REQUIRES: LoadInfo ran (the defaults take codes from it).
  void LoadTypes();
  // An unreadable file is not reported: the slots stay empty and the file is
  // left as it is at the close.
  void LoadBuffer();

  // Write-back at the close. Each returns the text to report when the file
  // could not be written, nullopt otherwise; a file that was not loaded is
  // never written (it would be overwritten with defaults).
  // Stamps the day of the run and rewrites "APINFO.DAT", trying again as
  // `retry` allows.
  std::optional<std::string> WriteBackInfo(RetryPolicy retry = kInfoCloseRetry);
  // Rewrites "APTBUF.DAT" with the records that were read.
  std::optional<std::string> WriteBackBuffer();

  void Release();

  PlainRecordFile& info() { return info_; }
  PlainRecordFile& types() { return types_; }
  PlainRecordFile& buffer() { return buffer_; }
  bool buffer_read_failed() const { return buffer_read_failed_; }

 private:
  void SetInfoDefaults();
  // True when the record was changed and must be written at once.
  bool MigrateInfo();
  bool FillDefaultTypes();
  void ForgetType2Code();

  PlainRecordFile info_;
  PlainRecordFile types_;
  PlainRecordFile buffer_;
  bool buffer_read_failed_ = false;
};

}  // namespace datasets
