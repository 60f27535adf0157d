// The in-memory state of the engine and of every open fileblock.
//
// A fileblock is a data file (".DAT", fixed-length records), an index file
// (".IX", one B-tree per key) and a dialog file (".DIA", save log or network
// dialog table). The engine owns every FileBlock from open to close and hands
// callers a pointer; it is used from one thread.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "isam/dialog_protocol.h"
#include "isam/engine_file.h"

namespace isam {

inline constexpr int kMaxPageSize = 62;   // items per tree page
inline constexpr int kHalfPage = 31;      // least items in a page other than the root
inline constexpr int kMaxKeyLen = 100;    // longest key string
inline constexpr int kMaxHeight = 8;      // depth of the key path, least number of page buffers
inline constexpr int kMaxKeys = 100;      // indexes per fileblock
inline constexpr std::uint32_t kValidityMarker = 0x11195851;
inline constexpr int kHeaderEntrySize = 36;  // a header entry of the save log

// One level of a search path: the page and the item index (0 = leftmost child).
struct PathStep {
  std::int32_t page = 0;
  std::uint8_t index = 0;
};

// One per index (1..K) plus number 0 for the data file.
struct KeyDescriptor {
  std::int32_t keys_stored = 0;   // index header offset 22
  std::int32_t free_head = -1;    // offset 0
  std::int32_t free_count = 0;    // offset 4
  std::int32_t in_use = 0;        // offset 8: slots or pages ever handed out
  std::int32_t size = 0;          // record length (0) or page size
  std::int32_t root = 0;          // offset 16
  std::uint16_t items_per_page = kMaxPageSize;
  bool duplicates = false;
  bool dirty = false;             // changed in memory, not yet written
  bool changed_since_lock = false;
  bool reused_last = false;       // the last allocation came from the free chain
  bool sequential_allowed = true;
  bool cursor_valid = false;
  std::uint8_t key_length = 0;
  std::int32_t slot_offset = 0;   // O(k) within a section
  std::array<PathStep, kMaxHeight + 1> path{};  // entries 1..depth
  std::uint8_t depth = 0;
};

struct NetState;  // shared use, see net_state.h

struct FileBlock {
  std::uint32_t marker = 0;
  EngineFile data, index, dialog;
  int keys = 0;                      // K
  std::int64_t section_size = 0;     // S
  std::int32_t sections = 0;         // sections beyond section 0
  std::vector<KeyDescriptor> desc;   // 0..K
  bool modified = false;
  // A publish of the changes (an unlock, a flush, a close) that did not
  // complete: 0, or the code it failed with. See FailedCode.
  std::int32_t publish_failed = 0;
  bool read_only = false;
  bool save_mode = false;
  std::unique_ptr<NetState> net;     // present when opened with NetUse
  // Bytes O(1) .. O(K) + 27 of the index file, the key headers and the bytes
  // between them, as they are on disk: read at open, kept up to date by every
  // header read and write, so that several dirty headers go out in one write
  // that rewrites the bytes between them unchanged. Empty when not kept (a
  // large section, or a fileblock that is being created).
  std::vector<std::uint8_t> header_area;
  // Records appended under a held fileblock lock and not yet written: the
  // slots held_first, held_first + 1, ... one after another in one buffer.
  // Nobody else reads the data file while the lock is held, so they go out in
  // one request: before the slot of one of them is changed again (a record
  // withdrawn), when the buffer is full, and at the latest first thing when
  // the changes are published, before the pages and headers that name them.
  // Only inside a batch (IsamBeginBatch to the unlock): a single add under its
  // own lock writes its record at once, as it always did.
  bool batch = false;
  std::vector<std::uint8_t> held_records;
  // The record number of a whole slot the data file held beyond its slots in
  // use when it was opened (0: none). Such a slot is what an append whose
  // save log was replayed leaves, or a record that a lowered count no longer
  // names; the add that would be handed this number reads it first.
  std::int32_t slot_beyond_count = 0;
  std::int32_t held_first = 0;
  // Save mode: the first header entry of each key in the log since its last
  // commit or replay (see LogReusedPage in save_log.h).
  std::map<int, std::array<std::uint8_t, kHeaderEntrySize>> first_header_entries;

  ~FileBlock();
};

// The process-wide engine state.
struct Engine {
  bool initialised = false;
  EngineMode mode = EngineMode::kSingleUser;
  int highest_workstation = 0;       // 0 single-user, 1000 network
  bool SingleUser() const { return mode == EngineMode::kSingleUser; }
  bool Network() const { return mode == EngineMode::kNetwork; }
  std::vector<FileBlock*> open_list; // in open order
};

Engine& TheEngine();

// True when fb is a fileblock the engine holds open (a stale or foreign
// pointer is never read).
bool IsOpenFileBlock(const FileBlock* fb);

// The rule of a failed write. A fileblock is failed from the first failed
// write, truncate or flush of one of its three files (EngineFile::failed), or
// the first publish of its changes that did not complete, until it is closed:
// its memory then says more than its files hold. Every later operation on it
// fails with 10075 and writes nothing; its close writes nothing and only lets
// go of its files, so no unlock, flush or close ever clears its in-use mark.
// The mark was written before the first change of the lock (SetInUse), so the
// next program that locks the fileblock refuses it with 10010 and the repair
// rebuilds it from what the files really hold. FailedCode is the code of the
// first failure (0: the fileblock is sound), FailedFile the file it met.
std::int32_t FailedCode(const FileBlock& fb);
const std::string& FailedFile(const FileBlock& fb);
// In save mode a failed operation is rolled back from the save log: once
// every image is written back, the files are again what memory says, and the
// fileblock is sound again. Only that roll back forgets a failure.
void ForgetFailure(FileBlock& fb);

// Offset of page p of key k in the index file.
inline std::int64_t PageOffset(const FileBlock& fb, int k, std::int32_t p) {
  return static_cast<std::int64_t>(p) * fb.section_size + fb.desc[k].slot_offset;
}
// Page size for a key length: 6 + 62 * (l + 9).
inline std::int32_t PageSizeFor(int key_length) { return 6 + kMaxPageSize * (key_length + 9); }

// True when the fileblock is networked in a network-mode engine: the save log
// is then not forced to disk before data and index writes.
bool Networked(const FileBlock& fb);

}  // namespace isam
