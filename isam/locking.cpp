/*
 * Takes and releases byte ranges through the platform's file layer and mirrors them in one
 * process-wide map, so that repeated locks of one range reach the operating system once. LockRange
 * adds to the map, UnlockRange counts down, and ReleaseAllRanges empties a handle's list before
 * its file is closed. SetUpLocking must first name a mode other than single-user; until then lock
 * and unlock calls return true at once.
 */
#include "isam/locking.h"

#include <algorithm>
#include <map>
#include <vector>

#include "platform/environment.h"

namespace isam {
namespace {

constexpr std::size_t kTableLimit = 4000;

struct HeldRange {
  std::int64_t offset;
  std::int64_t length;
  int uses;
};

bool single_user = true;
bool set_up = false;
std::map<platform::FileHandle, std::vector<HeldRange>> held;  // ranges sorted by offset
SleepFunction sleep_function = &platform::SleepMilliseconds;

// With a budget of 100 and a delay of 30 the counter reads 30, 60, 90 and 120, giving four
// attempts and three sleeps; a budget of 0 gives one attempt.
bool TryLock(platform::FileHandle handle, std::int64_t offset, std::int64_t length, unsigned budget_ms, unsigned delay_ms) {
  unsigned elapsed = 0;
  for (;;) {
    elapsed += delay_ms;
    if (platform::files().Lock(handle, offset, length) == 0) return true;
    if (elapsed >= budget_ms) return false;
    sleep_function(delay_ms);
  }
}

}  // namespace

void SetUpLocking(EngineMode mode) {
  single_user = mode == EngineMode::kSingleUser;
  set_up = true;
  held.clear();
}

// The map stays as it is, and ReleaseAllRanges, which does not look at the mode, can still unlock
// what it lists.
void TearDownLocking() {
  set_up = false;
  single_user = true;
}

bool LockRange(platform::FileHandle handle, std::int64_t offset, std::int64_t length, unsigned budget_ms, unsigned delay_ms) {
  if (single_user) return true;
  auto& ranges = held[handle];
  auto it = std::lower_bound(ranges.begin(), ranges.end(), offset,
                             [](const HeldRange& r, std::int64_t o) { return r.offset < o; });
  if (it != ranges.end() && it->offset == offset) {
    if (it->length != length) return false;
    ++it->uses;
    return true;
  }
  // A handle's list is created by the lookup above; a refused lock must not
  // leave an empty one behind to count against the limit.
  if (ranges.size() >= kTableLimit || held.size() > kTableLimit ||
      !TryLock(handle, offset, length, budget_ms, delay_ms)) {
    if (ranges.empty()) held.erase(handle);
    return false;
  }
  ranges.insert(it, HeldRange{offset, length, 1});
  return true;
}

bool UnlockRange(platform::FileHandle handle, std::int64_t offset, std::int64_t length) {
  if (single_user) return true;
  auto table = held.find(handle);
  if (table == held.end()) return false;
  auto& ranges = table->second;
  auto it = std::find_if(ranges.begin(), ranges.end(),
                         [&](const HeldRange& r) { return r.offset == offset && r.length == length; });
  if (it == ranges.end()) return false;
  if (it->uses > 1) {
    --it->uses;
    return true;
  }
  // A refused unlock keeps the entry with its count of 1, so the caller can try again.
  if (platform::files().Unlock(handle, offset, length) != 0) return false;
  ranges.erase(it);
  if (ranges.empty()) held.erase(table);
  return true;
}

// Use counts are ignored: a range locked three times is unlocked once.
bool ReleaseAllRanges(platform::FileHandle handle) {
  auto table = held.find(handle);
  if (table == held.end()) return true;
  auto& ranges = table->second;
  bool all = true;
  while (all && !ranges.empty()) {
    const HeldRange& r = ranges.back();
    all = platform::files().Unlock(handle, r.offset, r.length) == 0;
    ranges.pop_back();
  }
  held.erase(table);  // the close that follows drops whatever is left
  return all;
}

// A null argument puts the platform's sleep back.
SleepFunction SetLockSleep(SleepFunction sleep) {
  SleepFunction previous = sleep_function;
  sleep_function = sleep ? sleep : &platform::SleepMilliseconds;
  return previous;
}

}  // namespace isam
