/*
 * Carries the bookkeeping of a fileblock between its descriptors in memory and the headers in its
 * data and index files, and hands out and takes back record and page numbers. Opening decodes
 * headers into descriptors; allocating and freeing then change the descriptor and mark it dirty,
 * and a later pass encodes the dirty key headers and writes neighbours together. Free-chain links
 * live in the freed slots themselves, so a link goes to the file at once unless its record is
 * still held in memory. Failures travel through the shared status, which has to be tested before
 * the state that depends on a read or write is changed.
 */
#include "isam/headers.h"

#include "isam/net_state.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <vector>

#include "isam/status.h"

namespace isam {
namespace {

// The offset of the first byte of slot `number` of k: a record or a page.
std::int64_t SlotOffset(const FileBlock& fb, int k, std::int32_t number) {
  if (k == 0) return static_cast<std::int64_t>(number) * fb.desc[0].size;
  return PageOffset(fb, k, number);
}

EngineFile& FileOf(FileBlock& fb, int k) { return k == 0 ? fb.data : fb.index; }

// Header k's bytes in the header area (which begins at O(1) = 0), or nullptr
// when the area is not kept.
std::uint8_t* AreaOf(FileBlock& fb, int k) {
  const auto at = static_cast<std::size_t>(fb.desc[k].slot_offset);
  // The area may end before this header, as it grows header by header during opening. The pointer
  // returned goes into a vector, so it must not be kept across a resize.
  if (fb.header_area.size() < at + kKeyHeaderSize) return nullptr;
  return fb.header_area.data() + at;
}

// Writes the dirty headers first..last (and the bytes between them, from the
// header area) in one request. False when the write failed; those headers are
// then dirty again, so that the next flush writes them.
bool WriteHeaderRun(FileBlock& fb, int first, int last) {
  // Serves only a run of one header: without a header area WriteDirtyKeyHeaders never extends a
  // run, so first equals last and the length written is exactly 28.
  std::uint8_t single[kKeyHeaderSize];
  // Remembers which headers this run cleaned, so that a failure does not mark the clean ones lying
  // between them as dirty.
  std::array<bool, kMaxKeys + 1> written{};
  for (int k = first; k <= last; ++k) {
    KeyDescriptor& d = fb.desc[k];
    if (!d.dirty) continue;
    written[static_cast<std::size_t>(k)] = true;
    d.dirty = false;
    d.changed_since_lock = true;
    EncodeKeyHeader(d, AreaOf(fb, k) ? AreaOf(fb, k) : single);
  }
  // With key lengths 10 and 20 the headers lie at 0 and 1184 (6 + 62 * 19), so a run over both
  // writes 1212 bytes from offset 0.
  const std::int64_t from = fb.desc[first].slot_offset;
  const std::int64_t to = fb.desc[last].slot_offset + kKeyHeaderSize;
  const std::uint8_t* bytes = AreaOf(fb, first) ? AreaOf(fb, first) : single;
  WriteAt(fb.index, from, bytes, static_cast<std::size_t>(to - from));
  if (Ok()) return true;
  for (int k = first; k <= last; ++k)
    if (written[static_cast<std::size_t>(k)]) fb.desc[k].dirty = true;
  return false;
}

// Appends a new page number for key k, growing the index file by one section
// when the number lies beyond the last one.
std::int32_t AppendPage(FileBlock& fb, int k) {
  KeyDescriptor& d = fb.desc[k];
  const std::int32_t n = d.in_use + 1;
  // Page n of every key lies in section n, so one new section gives each key a page. With 3
  // sections, a key using 3 pages needs page 4 and grows the file, while a key using 1 takes page
  // 2 without growth.
  if (n > fb.sections) {
    WriteZeros(fb.index, static_cast<std::int64_t>(fb.sections + 1) * fb.section_size, fb.section_size);
    if (!Ok()) return 0;
    ++fb.sections;
  }
  // Counted only once the section exists, so a failed growth hands out no number.
  d.in_use = n;
  return n;
}

}  // namespace

void EncodeDataHeader(const FileBlock& fb, std::uint8_t in_use, std::uint8_t out[kDataHeaderSize]) {
  const KeyDescriptor& d = fb.desc[0];
  PutI32(out + 0, d.free_head);
  PutI32(out + 4, d.free_count);
  PutI32(out + 8, d.in_use);
  PutI32(out + 12, d.size);
  PutI32(out + 16, fb.keys);
  out[20] = in_use;
}

void DecodeKeyHeader(const std::uint8_t b[kKeyHeaderSize], KeyDescriptor& d) {
  d.free_head = GetI32(b + 0);
  d.free_count = GetI32(b + 4);
  d.in_use = GetI32(b + 8);
  d.size = GetI32(b + 12);
  d.root = GetI32(b + 16);
  d.duplicates = b[20] != 0;
  d.keys_stored = GetI32(b + 22);
  d.items_per_page = GetU16(b + 26);
}

void EncodeKeyHeader(const KeyDescriptor& d, std::uint8_t out[kKeyHeaderSize]) {
  PutI32(out + 0, d.free_head);
  PutI32(out + 4, d.free_count);
  PutI32(out + 8, d.in_use);
  PutI32(out + 12, d.size);
  PutI32(out + 16, d.root);
  out[20] = d.duplicates ? 1 : 0;
  out[21] = 0;
  PutI32(out + 22, d.keys_stored);
  PutU16(out + 26, d.items_per_page);
}

std::uint8_t ReadHeader(FileBlock& fb, int k) {
  KeyDescriptor& d = fb.desc[k];
  if (k == 0) {
    std::uint8_t b[kDataHeaderSize];
    ReadAt(fb.data, 0, b, sizeof b);
    if (!Ok()) return 0;
    d.free_head = GetI32(b + 0);
    d.free_count = GetI32(b + 4);
    d.in_use = GetI32(b + 8);
    d.size = GetI32(b + 12);
    fb.keys = b[16];
    return b[20];
  }
  std::uint8_t b[kKeyHeaderSize];
  ReadAt(fb.index, d.slot_offset, b, sizeof b);
  if (!Ok()) return 0;
  // Keeps the area equal to the disk, since a later run writes its bytes back between dirty
  // headers.
  if (std::uint8_t* area = AreaOf(fb, k)) std::memcpy(area, b, sizeof b);
  DecodeKeyHeader(b, d);
  return 0;
}

void ReadHeaderAtOpen(FileBlock& fb, int k) {
  KeyDescriptor& d = fb.desc[k];
  std::vector<std::uint8_t>& area = fb.header_area;
  const std::size_t from = area.size();  // just after header k - 1
  const std::size_t to = static_cast<std::size_t>(d.slot_offset) + kKeyHeaderSize;
  // An empty area after key 1 means it was given up earlier. It cannot be restarted in the middle,
  // as it must hold every byte from offset 0, so the remaining headers are read singly.
  if ((k > 1 && area.empty()) || to > kMaxHeaderArea) {
    area.clear();
    area.shrink_to_fit();
    ReadHeader(fb, k);
    return;
  }
  area.resize(to);
  ReadAt(fb.index, static_cast<std::int64_t>(from), area.data() + from, to - from);
  if (!Ok()) return;
  DecodeKeyHeader(area.data() + d.slot_offset, d);
}

void WriteDirtyKeyHeaders(FileBlock& fb) {
  for (int first = 1; first <= fb.keys; ++first) {
    if (!fb.desc[first].dirty) continue;
    int last = first;
    if (AreaOf(fb, first)) {
      for (int k = first + 1; k <= fb.keys; ++k) {
        // A clean header does not end the run; the gap is measured from the last dirty one, so the
        // clean header's bytes count towards it.
        if (!fb.desc[k].dirty) continue;
        const std::int64_t gap = fb.desc[k].slot_offset - (fb.desc[last].slot_offset + kKeyHeaderSize);
        if (!AreaOf(fb, k) || gap > kMaxHeaderGap) break;
        last = k;
      }
    }
    if (!WriteHeaderRun(fb, first, last)) return;
    first = last;
  }
}

void WriteHeader(FileBlock& fb, int k, std::uint8_t in_use) {
  if (k == 0) {
    std::uint8_t b[kDataHeaderSize];
    EncodeDataHeader(fb, in_use, b);
    WriteAt(fb.data, 0, b, sizeof b);
    return;
  }
  std::uint8_t b[kKeyHeaderSize];
  EncodeKeyHeader(fb.desc[k], b);
  WriteAt(fb.index, fb.desc[k].slot_offset, b, sizeof b);
  // Copied only after a successful write, so the area never shows bytes the file did not take.
  if (std::uint8_t* area = AreaOf(fb, k); area && Ok()) std::memcpy(area, b, sizeof b);
}

std::int32_t AllocateNumber(FileBlock& fb, int k) {
  KeyDescriptor& d = fb.desc[k];
  d.dirty = true;
  if (d.free_head == -1) {
    // Stops before the increment would overflow a signed 32-bit number.
    if (d.in_use < 0 || d.in_use == std::numeric_limits<std::int32_t>::max()) {
      ReportDamage(kConsistency, FileOf(fb, k).name, -1, "no number left to hand out");
      return 0;
    }
    d.reused_last = false;
    if (k == 0) return ++d.in_use;
    return AppendPage(fb, k);
  }
  if (d.free_head < 1 || d.free_head > d.in_use) {
    ReportDamage(kConsistency, FileOf(fb, k).name, d.free_head, "free chain head out of range");
    return 0;
  }
  std::uint8_t link[4];
  // The link of a freed record that is still held exists only in memory, so the file must not be
  // asked for it.
  if (const std::uint8_t* held = k == 0 ? HeldRecord(fb, d.free_head) : nullptr) {
    std::copy(held, held + sizeof link, link);
  } else {
    ReadAt(FileOf(fb, k), SlotOffset(fb, k, d.free_head), link, sizeof link);
    if (!Ok()) return 0;
  }
  const std::int32_t next = GetI32(link);
  // A link is either -1 or a number in 1..in_use; 0 would name the header slot. With head 5 and
  // link 7, the call returns 5 and 7 becomes the head.
  if (next == 0 || next > d.in_use || next < -1) {
    ReportDamage(kConsistency, FileOf(fb, k).name, d.free_head, "free chain link out of range");
    return 0;
  }
  const std::int32_t number = d.free_head;
  d.free_head = next;
  d.reused_last = true;
  --d.free_count;
  return number;
}

void FreeNumber(FileBlock& fb, int k, std::int32_t number) {
  KeyDescriptor& d = fb.desc[k];
  d.dirty = true;
  std::uint8_t link[4];
  // The old head goes into the slot before the descriptor names it: freeing 8 while the head is 5
  // stores 5 in slot 8, then makes 8 the head. If the write fails, the chain in memory stays as it
  // was.
  PutI32(link, d.free_head);
  if (std::uint8_t* held = k == 0 ? HeldRecord(fb, number) : nullptr) {
    std::copy(link, link + sizeof link, held);
  } else {
    WriteAt(FileOf(fb, k), SlotOffset(fb, k, number), link, sizeof link);
    if (!Ok()) return;
  }
  d.free_head = number;
  ++d.free_count;
}

void SetInUse(FileBlock& fb) {
  if (fb.modified) return;
  fb.modified = true;
  if (fb.save_mode) return;
  const std::uint8_t one = 1;
  // Touches only byte 20, so the counts and chain head on disk stay as last published.
  WriteAt(fb.data, 20, &one, 1);
  // A batch's mark is on the disk before any of its changes (see
  // PublishChanges): a power cut can then never keep a change and lose the mark.
  if (Ok() && fb.batch) FlushFile(fb.data, Networked(fb));
}

void WriteRecord(FileBlock& fb, std::int32_t n, const void* record) {
  WriteAt(fb.data, static_cast<std::int64_t>(n) * fb.desc[0].size, record,
          static_cast<std::size_t>(fb.desc[0].size));
}

namespace {
// The most bytes of records kept for one write.
constexpr std::size_t kMaxHeldBytes = 1 << 20;
}  // namespace

bool HoldAppendedRecord(FileBlock& fb, std::int32_t n, const void* record) {
  // False without an error status means the record was not kept and still has to be written by the
  // caller.
  if (!fb.batch || fb.save_mode || !fb.net || !fb.net->locked) return false;
  const auto size = static_cast<std::size_t>(fb.desc[0].size);
  std::vector<std::uint8_t>& held = fb.held_records;
  // Kept records must stay consecutive, as their position in the buffer gives their number: with
  // held_first 40 and three kept, only 43 may follow. The size limit is not applied to an empty
  // buffer, so a single record is kept whatever its length.
  if (!held.empty() && (held.size() + size > kMaxHeldBytes ||
                        n != fb.held_first + static_cast<std::int32_t>(held.size() / size))) {
    WriteHeldRecords(fb);
    if (!Ok()) return false;
  }
  if (held.empty()) fb.held_first = n;
  const auto* bytes = static_cast<const std::uint8_t*>(record);
  held.insert(held.end(), bytes, bytes + size);
  return true;
}

std::uint8_t* HeldRecord(FileBlock& fb, std::int32_t n) {
  const auto size = static_cast<std::size_t>(fb.desc[0].size);
  if (fb.held_records.empty() || n < fb.held_first) return nullptr;
  const auto at = static_cast<std::size_t>(n - fb.held_first) * size;
  // With held_first 40 and three records of 100 bytes, record 42 starts at 200 and fits exactly,
  // while 43 would end at 400 and gives nullptr.
  return at + size <= fb.held_records.size() ? fb.held_records.data() + at : nullptr;
}

void WriteHeldRecords(FileBlock& fb) {
  std::vector<std::uint8_t>& held = fb.held_records;
  if (held.empty()) return;
  const std::int64_t at = static_cast<std::int64_t>(fb.held_first) * fb.desc[0].size;
  WriteAt(fb.data, at, held.data(), held.size());
  if (Ok()) return held.clear();
  // Kept: a later publish (the close's unlock) writes them again before the
  // headers that count them, never the headers without them.
  const bool success = IsamSuccess;
  const std::int32_t code = IsamErrorCode;
  // The cut needs a fresh status to judge its own steps; the write's failure is put back
  // afterwards, so the caller sees that one whatever the cut does.
  ResetStatus();
  const std::int64_t size = FileSize(fb.data);
  // Cuts only when the file reaches past the first held slot; otherwise nothing of these records
  // arrived.
  if (Ok() && size > at) WriteAt(fb.data, at, nullptr, 0);
  IsamSuccess = success;
  IsamErrorCode = code;
}

}  // namespace isam
