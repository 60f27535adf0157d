/*
 * Turns header before-images into 36-byte log entries and appends them to the dialog file,
 * remembering the first entry of each key so that a later page reuse can repeat it, until the
 * commit forgets them and empties the log.
 */
#include "isam/save_log.h"

#include <array>
#include <cstring>

#include "isam/status.h"

namespace isam {

void HeaderImage(const FileBlock& fb, int k, std::uint8_t image[kKeyHeaderSize]) {
  // The data header fills only 21 of the 28 bytes, so the tail must be zeroed here.
  std::memset(image, 0, kKeyHeaderSize);
  if (k == 0)
    EncodeDataHeader(fb, 0, image);
  else
    EncodeKeyHeader(fb.desc[k], image);
}

namespace {

void EncodeHeaderEntry(int k, const std::uint8_t image[kKeyHeaderSize], std::int32_t chain,
                       std::uint8_t entry[kHeaderEntrySize]) {
  PutU16(entry, kHeaderEntryTag);
  PutU16(entry + 2, static_cast<std::uint16_t>(k));
  std::memcpy(entry + 4, image, kKeyHeaderSize);
  PutI32(entry + 32, chain);
}

}  // namespace

void LogHeader(FileBlock& fb, int k, const std::uint8_t image[kKeyHeaderSize], std::int32_t chain) {
  std::array<std::uint8_t, kHeaderEntrySize> entry;
  EncodeHeaderEntry(k, image, chain, entry.data());
  WriteNext(fb.dialog, entry.data(), entry.size());
  // emplace leaves an existing entry alone, so a second header logged for k before the commit does
  // not displace the first.
  if (Ok()) fb.first_header_entries.emplace(k, entry);
}

void LogReusedPage(FileBlock& fb, int k, const std::uint8_t image[kKeyHeaderSize], std::int32_t chain) {
  const auto first = fb.first_header_entries.find(k);
  // Without an earlier header entry for k there is nothing to repeat, and nothing is written.
  if (first == fb.first_header_entries.end()) return;
  // One request, so that an interruption never leaves the first entry without its repetition.
  std::uint8_t entries[2 * kHeaderEntrySize];
  EncodeHeaderEntry(k, image, chain, entries);
  std::memcpy(entries + kHeaderEntrySize, first->second.data(), kHeaderEntrySize);
  WriteNext(fb.dialog, entries, sizeof entries);
}

void FlushSaveLog(FileBlock& fb) {
  bool reopened = false;
  FlushFile(fb.dialog, Networked(fb), &reopened);
  // Later entries are appended at this position, so it must be the log's end again.
  if (Ok() && reopened) fb.dialog.position = FileSize(fb.dialog);
}

void CommitSaveLog(FileBlock& fb) {
  fb.first_header_entries.clear();
  WriteAt(fb.dialog, 1, nullptr, 0);  // truncate to the one byte
  if (Ok() && !Networked(fb)) FlushSaveLog(fb);
}

}  // namespace isam
