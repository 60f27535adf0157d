// The general-ledger files opened with the accounts-payable set.
//
//   name          kind        record  held  keys (length, duplicates)
//   "GLINFO.DAT"  plain file  3259    1
//   "GLFILE01"    fileblock   1398          (10,no) (11,no) (21,no)
//   "GLBOOK.DAT"  plain file  270     30
//
// The ledger's other files ("GLFILE02".."GLFILE08", "GLTBUF.DAT",
// "GLTBFS.DAT", "GLDIR.DAT", "GLFAGRP.DAT") are not opened here. "GLFILE01"
// also has a 1248-byte layout, behind a switch that is off in this program.
//
// "GLINFO.DAT" defaults (bytes; all others zero, a record read replaces them):
//   494: 1   495: 3   496: 1   2244: 1   2248: 1   2251: 2   2254: 1
//
// "GLINFO.DAT" is never written; "GLBOOK.DAT" is written back with all 30
// slots at the close (a file of 12 books is 30 records long afterwards), and
// a missing one is created with all 30 at once.
#pragma once

#include "datasets/FieldKinds.h"
#include "datasets/FileBlockLayout.h"
#include "datasets/PlainRecordFile.h"

namespace datasets {

inline constexpr KeyDefinition kGlFile01Keys[] = {{10, false}, {11, false}, {21, false}};
inline constexpr FileBlockLayout kGlFile01Layout{"GLFILE01", 1398, kGlFile01Keys};

namespace glinfo {
inline constexpr const char* kName = "GLINFO.DAT";
inline constexpr std::size_t kLength = 3259;
}  // namespace glinfo

namespace glbook {
inline constexpr const char* kName = "GLBOOK.DAT";
inline constexpr std::size_t kLength = 270;
inline constexpr std::size_t kSlots = 30;
}  // namespace glbook

class GlFileSet {
 public:
  GlFileSet();

  // Loading raises config::FileError when a file exists but cannot be opened or
  // read; a missing file is created empty.
  void LoadInfo(RetryPolicy busy = kBusyRetry);
  void LoadBooks();

  // Rewrites "GLBOOK.DAT" with all its slots; a Windows error number (0 also
  // when the file was not loaded: it is never written then).
  std::uint32_t WriteBackBooks();

  void Release();

  PlainRecordFile& info() { return info_; }
  PlainRecordFile& books() { return books_; }

 private:
  PlainRecordFile info_;
  PlainRecordFile books_;
};

}  // namespace datasets
