/*
 * Turns the accounting files' enumerators into work: two constant tables give the order of the
 * opening and closing walks, and switches map a file to its layout, its name, or the load or
 * write-back of the set that holds it. The walks in AccountFiles.cpp take each step from a table
 * and come back here for the plain-file steps. Both walks share the one object from AccountSets,
 * so the close writes back the slots that the open filled.
 */
#include "datasets/AccountFileOrder.h"

#include <array>
#include <stdexcept>

namespace datasets {
namespace {

using enum AccountFile;
using enum StepAction;

constexpr std::array kOpenOrder{
    AccountFileStep{kLoadPlainFile, kApInfo},  AccountFileStep{kLoadPlainFile, kApType},
    AccountFileStep{kLoadPlainFile, kApBuffer}, AccountFileStep{kOpenFileBlock, kApFile01},
    AccountFileStep{kOpenFileBlock, kApFile02}, AccountFileStep{kOpenFileBlock, kApFile03},
    AccountFileStep{kOpenFileBlock, kApFile04}, AccountFileStep{kOpenFileBlock, kApFile05},
    AccountFileStep{kOpenFileBlock, kPoFile01}, AccountFileStep{kLoadPlainFile, kGlInfo},
    AccountFileStep{kOpenFileBlock, kGlFile01}, AccountFileStep{kLoadPlainFile, kGlBook},
    AccountFileStep{kLoadPlainFile, kIcInfo},  AccountFileStep{kLoadPlainFile, kIcWarehouses},
};

// The release comes last because the write-backs before it send out the slots held in memory. Its
// kApInfo only fills the field; the step covers all three sets.
constexpr std::array kCloseOrder{
    AccountFileStep{kCloseByEngine, kApFile01},      AccountFileStep{kCloseByEngine, kApFile02},
    AccountFileStep{kCloseByEngine, kApFile03},      AccountFileStep{kCloseByEngine, kApFile04},
    AccountFileStep{kCloseByEngine, kApFile05},      AccountFileStep{kCloseByWrapper, kPoFile01},
    AccountFileStep{kWriteBackPlainFile, kApInfo},   AccountFileStep{kWriteBackPlainFile, kApBuffer},
    AccountFileStep{kCloseByWrapper, kGlFile01},     AccountFileStep{kWriteBackPlainFile, kGlBook},
    AccountFileStep{kReleasePlainFiles, kApInfo},
};

// Being [[noreturn]], it lets a switch default end without a value. kGlInfo at the close would
// give "GLINFO.DAT has no write-back step".
[[noreturn]] void NotAPlainFileStep(AccountFile file, const char* step) {
  throw std::invalid_argument(std::string(FileName(file)) + " has no " + step + " step");
}

}  // namespace

std::span<const AccountFileStep> OpenOrder() { return kOpenOrder; }
std::span<const AccountFileStep> CloseOrder() { return kCloseOrder; }

// Must list the same files as FileBlockOf: AccountFileBlock checks here before it hands out a
// handle, and an enumerator not listed counts as a plain file.
bool IsFileBlock(AccountFile file) {
  switch (file) {
    case kApFile01:
    case kApFile02:
    case kApFile03:
    case kApFile04:
    case kApFile05:
    case kPoFile01:
    case kGlFile01:
      return true;
    default:
      return false;
  }
}

const FileBlockLayout& FileBlockOf(AccountFile file) {
  switch (file) {
    case kApFile01: return kApFile01Layout;
    case kApFile02: return kApFile02Layout;
    case kApFile03: return kApFile03Layout;
    case kApFile04: return kApFile04Layout;
    case kApFile05: return kApFile05Layout;
    case kPoFile01: return kPoFile01Layout;
    case kGlFile01: return kGlFile01Layout;
    default: throw std::invalid_argument(std::string(FileName(file)) + " is not a fileblock");
  }
}

// Every enumerator needs a case here or in FileBlockOf. With neither, the two defaults would call
// each other without end, as FileBlockOf builds its error text from this name.
std::string_view FileName(AccountFile file) {
  switch (file) {
    case kApInfo: return apinfo::kName;
    case kApType: return aptype::kName;
    case kApBuffer: return aptbuf::kName;
    case kGlInfo: return glinfo::kName;
    case kGlBook: return glbook::kName;
    case kIcInfo: return icinfo::kName;
    case kIcWarehouses: return icsubw::kName;
    default: return FileBlockOf(file).name;
  }
}

AccountFileSets& AccountSets() {
  static AccountFileSets sets;
  return sets;
}

// An exception from a load passes through RunStep and ends the opening walk, so later files stay
// unopened.
void LoadPlainFile(AccountFileSets& sets, AccountFile file) {
  switch (file) {
    case kApInfo: return sets.ap.LoadInfo();
    case kApType: return sets.ap.LoadTypes();
    case kApBuffer: return sets.ap.LoadBuffer();
    case kGlInfo: return sets.gl.LoadInfo();
    case kGlBook: return sets.gl.LoadBooks();
    case kIcInfo: return sets.ic.LoadInfo();
    case kIcWarehouses: return sets.ic.LoadWarehouses();
    default: NotAPlainFileStep(file, "load");
  }
}

std::optional<std::string> WriteBackPlainFile(AccountFileSets& sets, AccountFile file) {
  switch (file) {
    case kApInfo: return sets.ap.WriteBackInfo();
    case kApBuffer: return sets.ap.WriteBackBuffer();
    case kGlBook:
      // The ledger set reports a number, so the text is made here. Books that were not loaded also
      // give kOk, and the file stays untouched.
      if (const std::uint32_t code = sets.gl.WriteBackBooks(); code != platform::kOk)
        return WriteBackFailureText(glbook::kName, code);
      return std::nullopt;
    default: NotAPlainFileStep(file, "write-back");
  }
}

void ReleasePlainFiles(AccountFileSets& sets) {
  sets.ap.Release();
  sets.gl.Release();
  sets.ic.Release();
}

}  // namespace datasets
