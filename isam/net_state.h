// What a workstation keeps of its shared use of one open fileblock: its
// number, its slot, its locks and the working room of the dialog table (the
// protocol itself is in dialog_protocol.h).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "isam/dialog_protocol.h"
#include "isam/fileblock.h"

namespace isam {

// A change slot or mask: Z bytes are used, Z = SlotSizeFor(K), at most 13.
inline constexpr int kMaxSlotSize = SlotSizeFor(kMaxKeys);
using ChangeSlot = std::array<std::uint8_t, kMaxSlotSize>;

struct NetState {
  bool locked = false;          // this workstation holds the write lock
  bool temp_read_lock = false;  // taken by an operation's entry check
  bool no_net_locks = false;    // opened with NoNetLocks: locking does nothing
  bool reset_pending = false;   // the own slot could not be cleared
  std::int64_t table_size = 0;  // dialog file size minus 3
  int slot_size = 0;            // Z
  int workstation = 0;          // 0 when none is held
  int highest = 0;              // table size / Z - 1

  // Working room kept between calls, so that a lock or an unlock allocates nothing:
  // bytes 0 .. 3 + w * Z + Z - 1 of the dialog file, read at every lock.
  std::vector<std::uint8_t> head;
  // Bytes 1 .. 3 + (highest + 1) * Z - 1 of a table: the marker and every slot.
  std::vector<std::uint8_t> table;
  // What `table` holds when it was built for a full mask (workstation -1: nothing).
  // Between such publishes the image does not change, so it is built once.
  int table_workstation = -1;
  int table_highest = -1;
  ChangeSlot table_mask{};
};

}  // namespace isam
