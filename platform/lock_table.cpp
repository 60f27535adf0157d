/*
 * Keeps a list of held byte ranges and answers questions about it. CheckLock records nothing and
 * Add checks nothing, so a caller needs kOk from CheckLock before it calls Add. Holds and Remove
 * match only an identical offset and length, not a part of a range.
 */
#include "platform/lock_table.h"

#include <algorithm>
#include <climits>

#include "platform/files.h"

namespace platform {
namespace {

constexpr std::int64_t kMaxOffset = INT64_MAX;

bool ValidRange(std::int64_t offset, std::int64_t length) {
  // The negative test comes first so that the subtraction cannot overflow.
  if (offset < 0 || length <= 0 || length - 1 > kMaxOffset - offset) return false;
  const std::int64_t last = offset + (length - 1);
  return !(offset <= kShareSentinel && kShareSentinel <= last);
}

}  // namespace

std::uint32_t LockTable::CheckLock(std::int64_t offset, std::int64_t length) const {
  if (!ValidRange(offset, length)) return kInvalidParameter;
  // Ranges that merely touch do not conflict: with bytes 100 to 109 held, a request starting at
  // 110 passes.
  for (const Range& r : ranges_) {
    // No overflow: both ends are <= 2^63-1.
    if (offset < r.offset + r.length && r.offset < offset + length) return kLockViolation;
  }
  return kOk;
}

void LockTable::Add(std::int64_t offset, std::int64_t length) { ranges_.push_back({offset, length}); }

bool LockTable::Holds(std::int64_t offset, std::int64_t length) const {
  return std::any_of(ranges_.begin(), ranges_.end(),
                     [&](const Range& r) { return r.offset == offset && r.length == length; });
}

void LockTable::Remove(std::int64_t offset, std::int64_t length) {
  const auto it = std::find_if(ranges_.begin(), ranges_.end(),
                               [&](const Range& r) { return r.offset == offset && r.length == length; });
  if (it != ranges_.end()) ranges_.erase(it);
}

}  // namespace platform
