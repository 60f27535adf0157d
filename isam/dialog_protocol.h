// The dialog-file protocol: how workstations share a fileblock.
//
// Workstations coordinate without a server through exclusive, non-waiting
// byte-range locks on each fileblock's dialog file (".DIA") and a table in
// it. Every offset, length, value and timing below is shared with every
// program of the suite; moving any of them breaks compatibility. This header
// is their only home: the engine (network.cpp, lock_ops.cpp, lifecycle.cpp)
// and the repair of the wrapper (filer/FileBlockRepair.cpp) both read them
// from here.
//
// The file (little-endian)
//
//   offset       width  content
//   0            1      not interpreted
//   1            2      marker 2000: the table is valid
//   3 + w * Z    Z      ChangeSlot of workstation w, w = 0 .. highest (1000)
//
// Z = (K + 1) div 8 + 1 bytes (SlotSizeFor). Bit i (0..K, counted from bit 0
// of the slot's first byte) says header i (0 the data file) was changed by
// another workstation since this one last looked; bit K + 1 says the slot
// holds any change. A new table has 1001 slots; slot 0 is unused. While a
// writer in save mode holds the write lock the table is replaced by its save
// log (no marker). What an open finds is one of three states (DialogState):
// a valid table, a one-byte file (nobody has written a table yet), anything
// else (a save log to replay, or damage).
//
// The lock regions
//
//   region                         meaning                             budget
//   3, 1                           open guard                          long (3072 ms)
//   3, table size                  fileblock write lock                long
//   3 + w*Z, Z                     read lock of workstation w          normal (768 ms)
//   every slot but w's own         exclusive hold of a repairing reader single attempts
//   2147483647 - w, 1              workstation number w held           single attempt
//   2147418113, 65535              is any workstation number held?     single attempt
//   the same but w's own byte      is any other number held? (two      single attempts
//                                  ranges, by the holder of w)
//
// Who may hold what, when
//
//   who                  holds                      while
//   opener               the open guard (3, 1)      from before it reads the
//                                                   headers until its table is
//                                                   written (and a create: its
//                                                   whole create)
//   every user           its number (2147483647-w)  from open to close
//   writer               the write lock (3, table)  from IsamLockFileBlock to
//                                                   the unlock; it excludes the
//                                                   guard and every read lock
//   reader               its own slot (3 + w*Z, Z)  one lookup (the temporary
//                                                   read lock)
//   repairing reader     every slot but its own     the replay of a save log a
//                                                   writer left
//   repair of the wrapper the open guard, the data  the whole repair; it asks
//                        and index files unshared   the numbers range once and
//                                                   refuses while any is held
//   checker (fbcheck)    the open guard (3, 1)      while it reads the files,
//                                                   tried every 64 ms for at
//                                                   most 10 s
//
// Reads and writes under these locks. Windows refuses a read or a write that
// touches a byte another handle holds locked (33), also on a shared folder, so
// every request touches only bytes that this workstation holds locked at that
// moment, or bytes that the protocol guarantees nobody holds then. Two pieces
// go out as one request only where both are such bytes; elsewhere the request
// is split. What nobody ever locks: bytes 0..2 of the dialog file, its bytes
// from the end of the table up to 2147418112, and every byte of the data and
// index files (the share-mode sentinel of the file layer lies far beyond any
// data and is no byte-range lock).
//
//   who (holding)                  dialog-file requests it makes
//   writer (3, table size)         one read 0 .. end of its own slot; the
//                                  slots read 3 .. end of table and the table
//                                  written 1 .. end of table, one request
//                                  each; the save log appended, replayed and
//                                  cut back to one byte
//   reader (its own slot)          bytes 0..2, then its own slot: two requests
//                                  (the slots between may be other readers',
//                                  byte 3 an opener's); its own slot zeroed
//   repairing reader (every slot)  as a writer: the log replayed, the table
//                                  written 1 .. end of table
//   opener (byte 3)                bytes 1..2 (is there a table?); once it has
//                                  found nobody else holding a workstation
//                                  number, the whole file (replay, new table)
//   opener with no lock            creates the file alone (exclusive) and
//                                  writes its one byte
//   repair of the wrapper (byte 3, bytes 0..2 (is there a table?); the data and
//   nobody holding a number)       index files it opens without sharing
//
// A new request on the dialog file needs a line in this table.
//
// Timings. Lock attempts are retried: before each attempt the delay (64 ms)
// is added to an elapsed counter; after a failed attempt, while the counter
// is below the budget, the process sleeps for the delay and tries again (768
// gives 12 attempts, 3072 gives 48, a budget of 0 one attempt).
#pragma once

#include <cstddef>
#include <cstdint>

namespace isam {

// ---- the engine's modes (the values IsamInit takes)

// A single-user engine takes no lock at all: every lock and unlock succeeds
// without touching a file. A network engine follows this protocol.
enum class EngineMode : std::uint8_t { kSingleUser = 0, kNetwork = 2 };

// ---- the table

inline constexpr std::int64_t kMarkerOffset = 1;
inline constexpr std::uint16_t kTableMarker = 2000;
inline constexpr std::int64_t kTableOffset = 3;  // slot 0; the table size counts from here
inline constexpr int kNetworkHighestWorkstation = 1000;
inline constexpr std::int64_t kMostSlots = 65536;  // a larger table is not one

// Z, the bytes of one change slot for a fileblock of `keys` keys.
constexpr int SlotSizeFor(int keys) { return (keys + 1) / 8 + 1; }
// Where workstation w's slot starts.
constexpr std::int64_t DialogSlotOffset(int slot_size, int w) { return kTableOffset + std::int64_t{w} * slot_size; }

// What an open finds in a dialog file.
enum class DialogState {
  kTable,    // a valid table
  kOneByte,  // a file of one byte: no table written yet
  kOther,    // anything else: a save log to replay, or damage
};

// The state of a dialog file of `size` bytes whose bytes 1..2 are `marker`
// (read only when size >= 3), for fileblocks with slots of `slot_size` bytes.
// The number of slots is not judged here (an open wants more than one in
// network use and exactly one otherwise).
constexpr DialogState DialogStateOf(std::int64_t size, std::uint16_t marker, int slot_size) {
  if (size == 1) return DialogState::kOneByte;
  if (size < kTableOffset || marker != kTableMarker || (size - kTableOffset) % slot_size != 0)
    return DialogState::kOther;
  return DialogState::kTable;
}

// ---- the lock regions

inline constexpr std::int64_t kOpenGuardOffset = 3;
inline constexpr std::int64_t kOpenGuardLength = 1;
inline constexpr std::int64_t kWorkstationBase = 2147483647;  // number w is the byte base - w
inline constexpr std::int64_t kAllWorkstationsOffset = 2147418113;
inline constexpr std::int64_t kAllWorkstationsLength = 65535;

constexpr std::int64_t WorkstationByte(int w) { return kWorkstationBase - w; }

// ---- the timings

inline constexpr unsigned kLockDelayMs = 64;
inline constexpr unsigned kNormalBudgetMs = 768;
inline constexpr unsigned kLongBudgetMs = 3072;
// The checker's wait for the open guard before it calls a fileblock busy.
inline constexpr unsigned kCheckerBudgetMs = 10000;

// How many attempts a budget gives (at least one).
constexpr int AttemptsWithin(unsigned budget_ms) {
  return budget_ms <= kLockDelayMs ? 1 : static_cast<int>((budget_ms + kLockDelayMs - 1) / kLockDelayMs);
}
static_assert(AttemptsWithin(kLongBudgetMs) == 48 && AttemptsWithin(kNormalBudgetMs) == 12 && AttemptsWithin(0) == 1);
static_assert(AttemptsWithin(kCheckerBudgetMs) == 157);

}  // namespace isam
