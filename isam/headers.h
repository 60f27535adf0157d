// Data file and index headers, record slots and the free chains.
//
// All integers are little-endian two's complement.
//
// Data file (".DAT"): an array of slots of exactly the record length L.
// Slot 0 is the header slot (the 21-byte DataFileHeader, then zeros); slot
// n >= 1 holds record n at offset n * L. A new data file is exactly L bytes.
//
//   DataFileHeader
//   offset width  field                                          when created
//    0      4     first free record number, -1 when none         -1
//    4      4     records on the free chain                      0
//    8      4     slots in use: highest record number handed out 0
//   12      4     record length L                                L
//   16      4     number of keys 0..100 (only the low byte read) K
//   20      1     in-use mark: 1 while changes are not flushed   0
//
// Index file (".IX"): sections of S = P(1) + ... + P(K) bytes, key k owning
// the slot at O(k) = P(1) + ... + P(k-1) of every section, P(k) = 6 + 62 *
// (l(k) + 9). Section 0 holds the key headers at O(k); page p >= 1 of key k
// lies at p * S + O(k).
//
//   KeyHeader (28 bytes)
//   offset width  field                                          when created
//    0      4     first free page number, -1 when none           -1
//    4      4     pages on the free chain                        0
//    8      4     pages in use: highest page number handed out   0
//   12      4     page size P(k)                                 6 + 62(l + 9)
//   16      4     root page, 0 for an empty tree                 0
//   20      1     duplicates allowed (1) or not (0)              from the key key_spec
//   21      1     reserved, written as 0                         0
//   22      4     keys stored in this index                      0
//   26      2     items per page, 0 read as 62                   62
//
// Free chains (records, and per key pages): the header holds the head; the
// first four bytes of each freed slot hold the next free number, -1 for the
// last; the most recently freed is the head.
#pragma once

#include <cstdint>

#include "isam/fileblock.h"
#include "isam/little_endian.h"

namespace isam {

inline constexpr int kDataHeaderSize = 21;
inline constexpr int kKeyHeaderSize = 28;

// Fills descriptor k from its header; for k = 0 also the number of keys.
// Returns the in-use mark (k = 0), else 0.
std::uint8_t ReadHeader(FileBlock& fb, int k);
// Writes header k from its descriptor; `in_use` is the data header's byte 20.
void WriteHeader(FileBlock& fb, int k, std::uint8_t in_use = 0);
// Byte images of the headers as they would be written (also the save log's before-images).
void EncodeDataHeader(const FileBlock& fb, std::uint8_t in_use, std::uint8_t out[kDataHeaderSize]);
void EncodeKeyHeader(const KeyDescriptor& d, std::uint8_t out[kKeyHeaderSize]);
void DecodeKeyHeader(const std::uint8_t in[kKeyHeaderSize], KeyDescriptor& d);

// Opening: reads header k >= 1 at the slot offset already set in its
// descriptor, in one read together with the bytes between header k - 1 and it
// while the fileblock's header area is kept (see FileBlock::header_area).
// REQUIRES: headers 1 .. k - 1 read this way, in order.
void ReadHeaderAtOpen(FileBlock& fb, int k);
// Writes every dirty key header, 1..K in order: dirty cleared, changed since
// lock set. Dirty headers close together go out in one write over the bytes
// between them, taken from the header area; a failed write stops, leaving the
// headers of that write and of the later ones dirty.
void WriteDirtyKeyHeaders(FileBlock& fb);

// The header area is kept while it is at most this long, and dirty headers
// share one write while the bytes between two of them are at most this many.
inline constexpr std::size_t kMaxHeaderArea = 64 * 1024;
inline constexpr std::int64_t kMaxHeaderGap = 4096;

// A record number (k = 0) or page number (k >= 1), reused or appended; 0 on failure.
std::int32_t AllocateNumber(FileBlock& fb, int k);
// Puts the number at the head of the free chain of k.
void FreeNumber(FileBlock& fb, int k, std::int32_t number);

// Marks the fileblock modified; at the first change writes the in-use mark
// (not in save mode, whose save log protects the file instead).
void SetInUse(FileBlock& fb);
void WriteRecord(FileBlock& fb, std::int32_t n, const void* record);
// Keeps appended record n (the slot after the last one handed out) for one
// write with the appended records next to it, when the fileblock lock is
// held outside save mode; true when kept. Records already kept go out first
// when the buffer is full (a failure of that write is the status).
bool HoldAppendedRecord(FileBlock& fb, std::int32_t n, const void* record);
// The bytes of record n while it is kept by HoldAppendedRecord; nullptr
// when it is not. Under the held lock nobody else reads the data file, so a
// kept record that is withdrawn (a key refused) is freed in memory: its link
// goes into the kept bytes, where the next add that takes the number back
// finds it without a read and writes over it without a write. What goes out
// at the end is what a write of the record, then of its link, would leave.
std::uint8_t* HeldRecord(FileBlock& fb, std::int32_t n);
// Writes the records kept by HoldAppendedRecord in one request. On failure
// the data file is cut back to the slots before them, the status tells, and
// they stay kept for the next attempt.
void WriteHeldRecords(FileBlock& fb);

}  // namespace isam
