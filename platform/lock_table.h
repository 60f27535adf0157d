// The byte ranges one handle holds locked, kept by the file layer itself on
// both systems.
//
// The layer answers as Windows does whatever the system underneath says: a
// lock whose range overlaps one the same handle already holds is refused
// (33) before the system is asked (Linux descriptor locks would merge the two
// silently), and an unlock must name a range held exactly so (158; Linux
// would unlock anything, and some implementations of the Windows calls answer
// 33). A range is valid when its length is at least 1, it starts at 0 or
// above, ends at 2^63-1 at the latest and leaves the share sentinel byte
// alone (87 otherwise).
//
// Ranges are kept in the order taken; a handle holds a few at a time.
#pragma once

#include <cstdint>
#include <vector>

namespace platform {

class LockTable {
 public:
  // 0 when [offset, offset + length) may be locked: 87 for an invalid range,
  // 33 when it overlaps a range of this table.
  std::uint32_t CheckLock(std::int64_t offset, std::int64_t length) const;
  // REQUIRES: CheckLock gave 0 and the system took the lock.
  void Add(std::int64_t offset, std::int64_t length);
  // True when exactly [offset, offset + length) is held.
  bool Holds(std::int64_t offset, std::int64_t length) const;
  // REQUIRES: Holds(offset, length) and the system released it.
  void Remove(std::int64_t offset, std::int64_t length);

 private:
  struct Range {
    std::int64_t offset;
    std::int64_t length;
  };
  std::vector<Range> ranges_;
};

}  // namespace platform
