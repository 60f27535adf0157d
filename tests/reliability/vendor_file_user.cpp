/*
 * Opens one vendor fileblock, checks repeated key lookups against each other and closes it again.
 * Lookup remembers the record number first seen for a code and measures later answers against it.
 * Outcomes are read from the engine's shared IsamSuccess and IsamErrorCode, so they are tested
 * before another engine call is made.
 */
#include "tests/reliability/vendor_file_user.h"

#include <fstream>
#include <iostream>

#include "platform/files.h"

namespace reliability {
namespace {

// The one failed lookup that counts as an answer, not as an engine failure.
constexpr std::int32_t kNotFound = 10200;

std::vector<std::string> ReadCodes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> codes;
  for (std::string line; std::getline(in, line);) {
    // Binary mode can leave the CR of a CRLF line: "P1\r" becomes "P1", and a lone "\r" becomes
    // empty and is skipped.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) codes.push_back(line);
  }
  return codes;
}

}  // namespace

VendorFileUser::VendorFileUser(int argc, char** argv, const char* program) {
  if (argc != 4) {
    std::cerr << "usage: " << program << " COMPANY_DIR CODES_FILE STOP_FILE\n";
    return;
  }
  // Read before the directory changes, so a relative CODES_FILE is resolved from the starting
  // directory.
  codes_ = ReadCodes(argv[2]);
  stop_file_ = argv[3];
  if (codes_.empty() || platform::ChangeDirectory(argv[1]) != platform::kOk) {
    std::cerr << "no codes, or no company directory\n";
    return;
  }
  FileBlock* file = nullptr;
  // If the engine does not start, `file` stays null and the check below reports it.
  if (IsamInit(2, 64) != 0)
    open_conflicts_ = WithLockRetries([&] { IsamOpenFileBlock(file, "APFILE01", false, false, false, true); });
  if (file == nullptr || !IsamSuccess) {
    std::cerr << "cannot open APFILE01: engine code " << IsamErrorCode << "\n";
    return;
  }
  file_ = file;
}

bool VendorFileUser::StopAsked() const { return platform::FileExists(stop_file_); }

int VendorFileUser::Lookup(const std::string& code, bool& found) {
  std::int32_t record = 0;
  const int conflicts = WithLockRetries([&] { IsamFindKey(file_, 1, record, code); });
  if (conflicts < 0 || (!IsamSuccess && IsamErrorCode != kNotFound)) {
    std::cerr << "lookup of " << code << " failed: engine code " << IsamErrorCode << "\n";
    return -1;
  }
  found = IsamSuccess;
  const auto known = seen_.find(code);
  // The first record number is never replaced: a code seen at 7 and then at 9 is reported again on
  // each later lookup that finds 9.
  if (found && known == seen_.end()) {
    seen_.emplace(code, record);
  } else if (found && known->second != record) {
    std::cerr << code << " moved from record " << known->second << " to " << record << "\n";
    moved_or_vanished_ = true;
  } else if (!found && known != seen_.end()) {
    std::cerr << code << " vanished (was record " << known->second << ")\n";
    moved_or_vanished_ = true;
  }
  return conflicts;
}

int VendorFileUser::Close(int status) {
  if (file_ != nullptr) IsamCloseFileBlock(file_);
  // An earlier nonzero status outranks a failed close.
  if (file_ != nullptr && !IsamSuccess && status == 0) {
    std::cerr << "close failed: engine code " << IsamErrorCode << "\n";
    status = 3;
  }
  file_ = nullptr;
  IsamExit();
  return status;
}

}  // namespace reliability
