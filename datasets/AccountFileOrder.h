// The accounting files opened at start-up and closed at the end, and the
// fixed order of both walks.
//
// Open order (OpenAccountFiles):
//    1 load  "APINFO.DAT"
//    2 load  "APTYPE.DAT", defaulting the vendor types
//    3 load  "APTBUF.DAT"
//    4 open  "APFILE01" .. "APFILE05"          (the wrapper's open; created when missing)
//    5 open  "POFILE01"
//    6 load  "GLINFO.DAT"
//    7 open  "GLFILE01"
//    8 load  "GLBOOK.DAT"
//    9 load  "ICINFO.DAT"
//   10 load  "ICSUBW.DAT"
//
// Close order (CloseAccountFiles):
//    1 close "APFILE01" .. "APFILE05" by the engine
//    2 close "POFILE01" by the wrapper
//    3 write "APINFO.DAT" with the day of the run (retried)
//    4 write "APTBUF.DAT" with the records read
//    5 close "GLFILE01" by the wrapper
//    6 write "GLBOOK.DAT" with all 30 slots
//    7 release the slots of every plain file
//
// Every step runs whatever the steps before it met. A write-back that fails
// is reported in an error box naming the file, and the close as a whole tells
// which files were not written back, so that the run never ends as if all
// were saved. A failed close of a fileblock is ignored: every change went out
// at its unlock.
//
// The other suite programs expect exactly these files to exist after a run,
// and the order matters to them: do not reorder the tables.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "datasets/AccFile.h"
#include "datasets/ApFile.h"
#include "datasets/FileBlockLayout.h"
#include "datasets/InvFile.h"
#include "datasets/PoFile.h"

namespace datasets {

enum class AccountFile {
  kApInfo,
  kApType,
  kApBuffer,
  kApFile01,
  kApFile02,
  kApFile03,
  kApFile04,
  kApFile05,
  kPoFile01,
  kGlInfo,
  kGlFile01,
  kGlBook,
  kIcInfo,
  kIcWarehouses,
};

enum class StepAction {
  kLoadPlainFile,         // LoadPlainFile
  kOpenFileBlock,         // the wrapper's open with FileBlockOf(file)
  kCloseByEngine,         // the engine's close; a failure is told only when it lost changes
  kCloseByWrapper,        // the wrapper's close; the same
  kWriteBackPlainFile,    // WriteBackPlainFile; a returned text is shown as an error
  kReleasePlainFiles,     // ReleasePlainFiles (file: not used)
};

struct AccountFileStep {
  StepAction action;
  AccountFile file;
};

std::span<const AccountFileStep> OpenOrder();
std::span<const AccountFileStep> CloseOrder();

bool IsFileBlock(AccountFile file);
// REQUIRES: IsFileBlock(file) (std::invalid_argument otherwise).
const FileBlockLayout& FileBlockOf(AccountFile file);
// The base name of a fileblock ("APFILE01") or the file name of a plain file.
std::string_view FileName(AccountFile file);

// The in-memory part of every set, from the open to the close.
struct AccountFileSets {
  ApFileSet ap;
  GlFileSet gl;
  IcFileSet ic;
};

// The program's file sets.
AccountFileSets& AccountSets();

// The load step of a plain file (raises config::FileError, the input/output
// error report). REQUIRES: !IsFileBlock(file).
void LoadPlainFile(AccountFileSets& sets, AccountFile file);
// The write-back step of a plain file at the close: the text to show with
// the error box (naming the file), or nullopt. Never raises for a failed
// write.
std::optional<std::string> WriteBackPlainFile(AccountFileSets& sets, AccountFile file);
void ReleasePlainFiles(AccountFileSets& sets);

}  // namespace datasets
