// reliability-lookup: a second kind of user of a company's vendor file while
// importers write to it. It opens "APFILE01" as the suite's programs do (the
// engine in network mode, the fileblock with NetUse) and looks vendor codes
// up by key 1 in a loop, the way a clerk's program would, until a stop file
// appears.
//
//   reliability-lookup COMPANY_DIR CODES_FILE STOP_FILE
//
// CODES_FILE holds one code a line (code page 874). Every pass looks up every
// code; the stop file is tested once per pass, so at least one whole pass is
// made. Lock conflicts (engine errors of class 2) are retried, as the
// program's wrapper does; any other failure but "not found" is an engine
// failure.
//
// What it proves besides "no failure": a code, once found, stays found under
// the same record number (importers only add; nothing may vanish or move, not
// even for a moment while a writer is splitting pages).
//
// Exit status: 0 fine, 1 a found code vanished or moved, 2 bad arguments or
// the fileblock could not be opened, 3 an engine failure during the lookups.
// On stdout: "lookups: N", "found: F", "conflicts retried: C".
#include <cstdint>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "isam/isam.h"
#include "platform/files.h"

namespace {

// Lock conflicts tried again on one lookup before it counts as a failure:
// the wrapper's 900 immediate retries.
constexpr int kRetries = 900;
constexpr std::int32_t kNotFound = 10200;

std::vector<std::string> ReadCodes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> codes;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) codes.push_back(line);
  }
  return codes;
}

struct Counts {
  std::int64_t lookups = 0;
  std::int64_t found = 0;
  std::int64_t conflicts = 0;
};

// One lookup with the wrapper's retry; false on an engine failure.
bool Find(FileBlock* fb, const std::string& code, std::int32_t& record, Counts& counts) {
  for (int attempt = 0;; ++attempt) {
    IsamFindKey(fb, 1, record, code);
    if (IsamSuccess || IsamErrorCode == kNotFound) return true;
    if (IsamErrorGroup() != 2 || attempt == kRetries) return false;
    ++counts.conflicts;
  }
}

bool OpenVendorFile(FileBlock*& fb, Counts& counts) {
  for (int attempt = 0;; ++attempt) {
    IsamOpenFileBlock(fb, "APFILE01", false, false, false, true);
    if (IsamSuccess) return true;
    if (IsamErrorGroup() != 2 || attempt == kRetries) return false;
    ++counts.conflicts;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: reliability-lookup COMPANY_DIR CODES_FILE STOP_FILE\n";
    return 2;
  }
  const std::vector<std::string> codes = ReadCodes(argv[2]);
  const std::string stop_file = argv[3];
  if (codes.empty() || platform::ChangeDirectory(argv[1]) != platform::kOk) {
    std::cerr << "no codes, or no company directory\n";
    return 2;
  }
  Counts counts;
  FileBlock* fb = nullptr;
  if (IsamInit(2, 64) == 0 || !OpenVendorFile(fb, counts)) {
    std::cerr << "cannot open APFILE01: engine code " << IsamErrorCode << "\n";
    return 2;
  }
  std::map<std::string, std::int32_t> seen;  // code -> record number where it was found
  int status = 0;
  do {
    for (const std::string& code : codes) {
      std::int32_t record = 0;
      ++counts.lookups;
      if (!Find(fb, code, record, counts)) {
        std::cerr << "lookup of " << code << " failed: engine code " << IsamErrorCode << "\n";
        status = 3;
        break;
      }
      const auto known = seen.find(code);
      if (IsamSuccess) {
        ++counts.found;
        if (known == seen.end()) {
          seen.emplace(code, record);
        } else if (known->second != record) {
          std::cerr << code << " moved from record " << known->second << " to " << record << "\n";
          status = 1;
        }
      } else if (known != seen.end()) {
        std::cerr << code << " vanished (was record " << known->second << ")\n";
        status = 1;
      }
    }
  } while (status != 3 && !platform::FileExists(stop_file));
  IsamCloseFileBlock(fb);
  if (!IsamSuccess && status == 0) {
    std::cerr << "close failed: engine code " << IsamErrorCode << "\n";
    status = 3;
  }
  IsamExit();
  std::cout << "lookups: " << counts.lookups << "\nfound: " << counts.found
            << "\nconflicts retried: " << counts.conflicts << std::endl;
  return status;
}
