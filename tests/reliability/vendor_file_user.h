// What the programs that use a company's vendor file while importers write
// to it share (reliability-lookup, reliability-fair-user):
//
//   PROGRAM COMPANY_DIR CODES_FILE STOP_FILE
//
// CODES_FILE holds one code a line (code page 874); the program works in
// passes over the codes until STOP_FILE appears. The vendor file is opened
// as the suite's programs open it (the engine in network mode, "APFILE01"
// with NetUse). Lock conflicts (engine errors of class 2) are tried again,
// as the program's wrapper does, up to 900 times. A code once found must
// stay found under the same record number: importers only add, so nothing
// may vanish or move, not even for a moment while a writer splits pages.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "isam/isam.h"

namespace reliability {

inline constexpr int kLockRetries = 900;

// Runs `step` (one engine call) until it ends other than by a lock conflict,
// at most 1 + kLockRetries times. Returns the conflicts tried again, or -1
// when the last attempt still met one.
template <typename Step>
int WithLockRetries(Step step) {
  for (int attempt = 0;; ++attempt) {
    step();
    if (IsamSuccess || IsamErrorGroup() != 2) return attempt;
    if (attempt == kLockRetries) return -1;
  }
}

class VendorFileUser {
 public:
  // Reads the command line (`program` names it in the usage line), enters
  // the company directory, starts the engine and opens the vendor file.
  // What fails is said on standard error, and opened() is then false.
  VendorFileUser(int argc, char** argv, const char* program);

  bool opened() const { return file_ != nullptr; }
  FileBlock* file() const { return file_; }
  const std::vector<std::string>& codes() const { return codes_; }
  // Lock conflicts tried again while opening.
  int open_conflicts() const { return open_conflicts_; }
  bool StopAsked() const;

  // Looks `code` up by key 1 and checks it against the earlier lookups.
  // Returns the conflicts tried again, or -1 on an engine failure (said on
  // standard error); `found` tells whether the code is stored.
  int Lookup(const std::string& code, bool& found);
  // Whether a found code has moved or vanished (each said on standard error).
  bool moved_or_vanished() const { return moved_or_vanished_; }

  // Closes the vendor file and the engine: `status`, or 3 when the close
  // failed and `status` was 0.
  int Close(int status);

 private:
  std::vector<std::string> codes_;
  std::string stop_file_;
  FileBlock* file_ = nullptr;
  int open_conflicts_ = 0;
  std::map<std::string, std::int32_t> seen_;  // code -> record number where it was found
  bool moved_or_vanished_ = false;
};

}  // namespace reliability
