// reliability-fair-user: another program of the suite working on the vendor
// file while an importer adds to it in batches. In a loop until a stop file
// appears, it looks up every code of a list and adds a vendor of its own
// ("FAIR" and a number) under the fileblock lock (the command line, the
// opening and the checks of a lookup: vendor_file_user.h).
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
#include <iostream>
#include <string>

#include "datasets/VendorRecord.h"
#include "isam/isam.h"
#include "isam/locking.h"
#include "platform/environment.h"
#include "tests/reliability/vendor_file_user.h"

namespace {

using reliability::WithLockRetries;

std::int64_t pauses_this_operation = 0;

void CountingSleep(unsigned milliseconds) {
  ++pauses_this_operation;
  platform::SleepMilliseconds(milliseconds);
}

struct Counts {
  std::int64_t operations = 0;
  std::int64_t adds = 0;
  std::int64_t pauses = 0;
  std::int64_t most_pauses = 0;
};

// One operation ended: its pauses are the engine's own and the conflicts it
// was tried again after (each one more pause).
void CountOperation(int retried, Counts& counts) {
  pauses_this_operation += retried < 0 ? reliability::kLockRetries + 1 : retried;
  ++counts.operations;
  counts.pauses += pauses_this_operation;
  if (pauses_this_operation > counts.most_pauses) counts.most_pauses = pauses_this_operation;
  pauses_this_operation = 0;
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
  const int retried = WithLockRetries([&] { IsamLockFileBlock(fb); });
  CountOperation(retried, counts);
  if (retried < 0 || !IsamSuccess) {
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
  isam::SetLockSleep(CountingSleep);
  reliability::VendorFileUser user(argc, argv, "reliability-fair-user");
  if (!user.opened()) return 2;
  pauses_this_operation = 0;  // the open waits for the importer's open as well: not counted
  Counts counts;
  int status = 0;
  int own = 0;
  do {
    for (std::size_t i = 0; i < user.codes().size() && status != 3; ++i) {
      bool found = false;
      const int retried = user.Lookup(user.codes()[i], found);
      CountOperation(retried, counts);
      if (retried < 0) {
        status = 3;
        break;
      }
      if (!KeysAgree(user.file(), "after a lookup") || user.moved_or_vanished()) status = 1;
      if (i % 16 == 0) {
        char own_code[16];
        std::snprintf(own_code, sizeof own_code, "FAIR%05d", ++own);
        const int add = AddOwnVendor(user.file(), own_code, counts);
        if (add != 0) status = add;
      }
    }
  } while (status != 3 && !user.StopAsked());
  status = user.Close(status);
  std::cout << "operations: " << counts.operations << "\nadds: " << counts.adds
            << "\nmost pauses in one operation: " << counts.most_pauses << "\npauses: " << counts.pauses
            << std::endl;
  return status;
}
