// The child parts of workstations.h.
#include "tests/isam/workstations.h"

namespace {

// HoldLocks FILE [OFFSET LENGTH]...: opens FILE shared, locks every range,
// says 'L' and holds them until the parent lets go (or ends).
TEST_CHILD(HoldLocks) {
  if (args.empty() || args.size() % 2 != 1) return 2;
  platform::FileHandle h = platform::kNoHandle;
  if (platform::files().Open(args[0], platform::Access::kReadWrite, platform::Share::kShared, h) != 0) return 2;
  for (std::size_t i = 1; i + 1 < args.size(); i += 2)
    if (platform::files().Lock(h, std::stoll(args[i]), std::stoll(args[i + 1])) != 0) return 3;
  test_support::SendToParent('L');
  test_support::ReceiveFromParent();
  return 0;
}

}  // namespace
