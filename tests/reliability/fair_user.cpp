// reliability-fair-user: another program of the suite working on the vendor
// file while an importer adds to it in batches. It opens "APFILE01" as the
// suite's programs do (the engine in network mode, the fileblock with NetUse)
// and, in a loop until a stop file appears, looks up every code of a list and
// adds a vendor of its own ("FAIR" and a number) under the fileblock lock.
//
//   reliability-fair-user COMPANY_DIR CODES_FILE STOP_FILE
//
// It counts the engine's pauses between two lock attempts (the engine's own
// sleep, replaced by one that counts and then sleeps as before) and the
// conflicts it retries itself after the engine gave up, per operation: the
// largest number of pauses one operation met tells how long the importer made
// it wait, in whole retry pauses, without measuring any time.
//
// What it checks on the way: a code once found stays found under the same
// record number; and every time it holds a lock, key 1 and key 2 hold the
// same number of entries, as they do between two published changes (each
// vendor has both keys), so a change seen half published shows as a
// difference.
//
// Exit status: 0 fine, 1 a check failed, 2 bad arguments or the fileblock
// could not be opened, 3 an engine failure. On stdout: "operations: N",
// "adds: A", "most pauses in one operation: P", "pauses: S".
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "datasets/VendorRecord.h"
#include "isam/isam.h"
#include "isam/locking.h"
#include "platform/environment.h"
#include "platform/files.h"

namespace {

constexpr int kRetries = 900;
constexpr std::int32_t kNotFound = 10200;

std::int64_t pauses_this_operation = 0;

void CountingSleep(unsigned milliseconds) {
  ++pauses_this_operation;
  platform::SleepMilliseconds(milliseconds);
}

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
  std::int64_t operations = 0;
  std::int64_t adds = 0;
  std::int64_t pauses = 0;
  std::int64_t most_pauses = 0;
};

// Runs `step` until it ends other than by a lock conflict (engine errors of
// class 2), as the program's wrapper does; an engine retry after it gave up
// counts as one more pause. False when it still conflicts after kRetries.
template <typename Step>
bool WithRetries(Step step, Counts& counts) {
  pauses_this_operation = 0;
  bool ended = false;
  for (int attempt = 0; attempt <= kRetries; ++attempt) {
    step();
    if (IsamSuccess || IsamErrorGroup() != 2) {
      ended = true;
      break;
    }
    ++pauses_this_operation;
  }
  ++counts.operations;
  counts.pauses += pauses_this_operation;
  if (pauses_this_operation > counts.most_pauses) counts.most_pauses = pauses_this_operation;
  return ended;
}

bool KeysAgree(FileBlock* fb, const char* when) {
  if (IsamKeysStored(fb, 1) == IsamKeysStored(fb, 2)) return true;
  std::cerr << when << ": key 1 holds " << IsamKeysStored(fb, 1) << " entries, key 2 " << IsamKeysStored(fb, 2)
            << "\n";
  return false;
}

// Adds vendor `code` with both keys under the fileblock lock. 0 done, 1 a
// check failed, 3 an engine failure.
int AddOwnVendor(FileBlock* fb, const std::string& code, Counts& counts) {
  if (!WithRetries([&] { IsamLockFileBlock(fb); }, counts) || !IsamSuccess) {
    std::cerr << "lock failed: engine code " << IsamErrorCode << "\n";
    return 3;
  }
  int status = KeysAgree(fb, "at the lock") ? 0 : 1;
  datasets::VendorRecord record;
  record.Clear();
  record.SetVendorCode(code);
  record.SetVendorName("fair user " + code);
  std::int32_t n = 0;
  IsamAddRecord(fb, n, record.bytes().data(), record.bytes().size());
  for (int k = 1; k <= 2 && IsamSuccess; ++k) IsamAddKey(fb, k, n, datasets::BuildVendorKey(record.bytes(), k));
  if (!IsamSuccess) {
    std::cerr << "add of " << code << " failed: engine code " << IsamErrorCode << "\n";
    status = 3;
  }
  IsamUnlockFileBlock(fb);
  if (!IsamSuccess) {
    std::cerr << "unlock failed: engine code " << IsamErrorCode << "\n";
    return 3;
  }
  if (status == 0) ++counts.adds;
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: reliability-fair-user COMPANY_DIR CODES_FILE STOP_FILE\n";
    return 2;
  }
  const std::vector<std::string> codes = ReadCodes(argv[2]);
  const std::string stop_file = argv[3];
  if (codes.empty() || platform::ChangeDirectory(argv[1]) != platform::kOk) {
    std::cerr << "no codes, or no company directory\n";
    return 2;
  }
  isam::SetLockSleep(CountingSleep);
  Counts counts;
  FileBlock* fb = nullptr;
  if (IsamInit(2, 64) == 0 ||
      !WithRetries([&] { IsamOpenFileBlock(fb, "APFILE01", false, false, false, true); }, counts) || !IsamSuccess) {
    std::cerr << "cannot open APFILE01: engine code " << IsamErrorCode << "\n";
    return 2;
  }
  counts = {};  // the open waits for the importer's open as well: not counted
  std::map<std::string, std::int32_t> seen;
  int status = 0;
  int own = 0;
  do {
    for (std::size_t i = 0; i < codes.size() && status != 3; ++i) {
      const std::string& code = codes[i];
      std::int32_t record = 0;
      if (!WithRetries([&] { IsamFindKey(fb, 1, record, code); }, counts) ||
          (!IsamSuccess && IsamErrorCode != kNotFound)) {
        std::cerr << "lookup of " << code << " failed: engine code " << IsamErrorCode << "\n";
        status = 3;
        break;
      }
      const bool found = IsamSuccess;
      if (!KeysAgree(fb, "after a lookup")) status = 1;
      const auto known = seen.find(code);
      if (found && known == seen.end()) seen.emplace(code, record);
      if (found && known != seen.end() && known->second != record) {
        std::cerr << code << " moved from record " << known->second << " to " << record << "\n";
        status = 1;
      }
      if (!found && known != seen.end()) {
        std::cerr << code << " vanished (was record " << known->second << ")\n";
        status = 1;
      }
      if (i % 16 == 0) {
        char own_code[16];
        std::snprintf(own_code, sizeof own_code, "FAIR%05d", ++own);
        const int add = AddOwnVendor(fb, own_code, counts);
        if (add != 0) status = add;
      }
    }
  } while (status != 3 && !platform::FileExists(stop_file));
  IsamCloseFileBlock(fb);
  if (!IsamSuccess && status == 0) {
    std::cerr << "close failed: engine code " << IsamErrorCode << "\n";
    status = 3;
  }
  IsamExit();
  std::cout << "operations: " << counts.operations << "\nadds: " << counts.adds
            << "\nmost pauses in one operation: " << counts.most_pauses << "\npauses: " << counts.pauses
            << std::endl;
  return status;
}
