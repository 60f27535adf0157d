// Save mode: before-images of pages and headers in the dialog file.
//
// A fileblock opened in save mode protects each change operation as a whole.
// Before a page or header changes for the first time in an operation, its
// before-image is appended to the save log in the dialog file (".DIA"); a
// successful operation empties the log (commit), a failed one, or a later open
// or lock that finds a log left behind, writes the images back (replay).
//
// Dialog file in save mode (little-endian):
//   offset 0     one byte, not interpreted (written as 0)
//   offset 1..   log entries up to the end of the file
// An empty, committed log is a file of exactly one byte.
//
//   Page entry (6 + m(l + 9) + 8 bytes)
//   0      2          tag: the page's item count m, 1..62
//   2      2          key number
//   4      2          reserved: the upper two bytes of p0 (ignored when read)
//   6      m(l + 9)   the items, packed as on disk
//   6+m(l+9)  4       page number
//   10+m(l+9) 4       leftmost child p0
//
//   Header entry (36 bytes)
//   0      2          tag 1000
//   2      2          key number: 0 the data file, else the index
//   4      28         header image: the 21-byte data header (in-use 0) and 7
//                     zero bytes, or the 28-byte key header
//   32     4          chain value: -2 none, else the free head to restore
//
//   End tag: the 16-bit value 2000 (also where a dialog table's marker stands).
//
// Entries are replayed in the order they were written. An operation logs each
// page and its header once, except that an insert taking several pages from
// the free chain logs, for every reused page after the first, an entry that
// restores that page's link followed by its first header entry again.
//
// Write-ahead: when the fileblock is not networked, the log is flushed after a
// record operation wrote its header entry, at the end of each key operation,
// and before any page whose buffer carries the logged mark is written or
// freed (a page taken from the free chain carries the mark too).
#pragma once

#include <cstdint>
#include <set>

#include "isam/fileblock.h"
#include "isam/headers.h"

namespace isam {

struct PageBuffer;  // page_pool.h

inline constexpr std::uint16_t kHeaderEntryTag = 1000;
inline constexpr std::uint16_t kEndTag = 2000;
inline constexpr std::int32_t kNoChain = -2;

// Appends a page entry for a buffered page and sets the buffer's logged mark
// (save_log_pages.cpp, with the replay: both go through the page pool).
void LogPage(PageBuffer* b);
// Appends a header entry from an image taken before the change.
void LogHeader(FileBlock& fb, int k, const std::uint8_t image[kKeyHeaderSize], std::int32_t chain);
// A page of index k was taken from the free chain (`image` the header before
// that allocation, `chain` the free head after it). Its slot held the link to
// the next free page, which the page's new content overwrites. The header
// entry of an operation restores the link of the first page it reuses only;
// so when the header is already logged, this appends an entry that restores
// this page's link, followed by the operation's first header entry again, so
// that a replay in order still ends with the header as it was before the
// operation. Both go in one request.
void LogReusedPage(FileBlock& fb, int k, const std::uint8_t image[kKeyHeaderSize], std::int32_t chain);
// Flushes the dialog file; moves to its end when the flush had to reopen it.
void FlushSaveLog(FileBlock& fb);
// Truncates the log to one byte; unless networked also flushes it.
void CommitSaveLog(FileBlock& fb);
// Writes every before-image back and commits.
void ReplaySaveLog(FileBlock& fb);

// The before-image of header k as a 28-byte entry image.
void HeaderImage(const FileBlock& fb, int k, std::uint8_t image[kKeyHeaderSize]);

// What one change operation has logged so far (-2 stands for the header).
struct OperationLog {
  std::set<std::int32_t> pages;
  bool Has(std::int32_t page) const { return pages.count(page) != 0; }
};

}  // namespace isam
