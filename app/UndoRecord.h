// The undo record of an import: what the import of a sheet leaves beside its
// report so that it can be taken back exactly, and only while nothing in the
// company has changed since it ended.
//
// It lives in the report folder, never in the company's data folder, and is
// written whole under a temporary name beside its target, then moved into
// place (never over an existing file).
//
// FORMAT (integers little-endian; a "text" is a u32 byte count and that many
// bytes of code page 874)
//
//   offset  size  meaning
//   0       8     "IMPVNDU1"
//   8       1     state: 'R' ready, 'S' an undo has started writing, 'D' used
//   9       7     zero
//   16      8     checksum: ContentHash of every byte from offset 24 to the end
//   24      ...   the body:
//
//   u32   version 1
//   text  the company's data folder as the import named it (full path)
//   u64   the folder's identity: volume, then file (platform::IdentityOf)
//   text  the time the import ended, "yyyy-mm-dd hh:mm:ss"
//   text  the sheet (full path)
//   u32   number of vendor-file files, then for each:
//           text  its name ("APFILE01.DAT", "APFILE01.IX", "APFILE01.DIA")
//           i64   its size when the import began adding
//           i64   its size when the import ended
//           u64   hash of the bytes from the first size to the second
//           u32   number of changed ranges, then for each:
//                   i64   offset (a multiple of kUndoChunk)
//                   u32   length (at most kUndoChunk; the last one of the
//                         old size may be shorter)
//                   u64   hash of the range as the import left it
//                   bytes the range as it was before the import's first
//                         write into it (its first image)
//   u32   number of other files, then for each (the data and index files of
//         every other fileblock of the company's accounting set, and its
//         plain files):
//           text  its name
//           i64   its size when the import had ended, -1 when missing
//           u64   hash of its bytes (0 when missing)
//   u32   number of vendors added, then for each:
//           i32   record number
//           text  vendor code
//
// The checksum covers everything but the state, so that marking a record
// used is one byte written in place; any other change of a byte (an edit, a
// cut) makes the checksum fail and the record is refused.
//
// The ranges cover the headers the import rewrote (the data header, the key
// headers) as well as every index page and reused record slot it overwrote:
// their hashes are the fingerprint of the vendor file's headers as the import
// left them. The dialog file's range is its whole content before the import:
// it is put back only when no other program uses the fileblock (its slots then
// mean nothing to anybody); otherwise the other workstations are told of the
// change through it as for any change.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

// The granularity of a first image.
inline constexpr std::int64_t kUndoChunk = 4096;

inline constexpr char kUndoReady = 'R';
inline constexpr char kUndoStarted = 'S';
inline constexpr char kUndoUsed = 'D';

// The content hash of every fingerprint and of the checksum, continued from
// `hash` (the start value for a new one): FNV-1a's 64-bit prime over the
// bytes taken as little-endian 64-bit words, each step folded (h ^= h >> 29),
// the last n mod 8 bytes one at a time as FNV-1a. Only a hash of what is
// split at multiples of 8 bytes can be continued.
std::uint64_t ContentHash(const void* data, std::size_t n, std::uint64_t hash = 14695981039346656037ull);

struct UndoRange {
  std::int64_t offset = 0;
  std::uint64_t after_hash = 0;
  std::vector<std::uint8_t> before;
};

struct UndoFile {
  std::string name;
  std::int64_t old_size = 0;
  std::int64_t new_size = 0;
  std::uint64_t tail_hash = 0;
  std::vector<UndoRange> ranges;
};

struct FileFingerprint {
  std::string name;
  std::int64_t size = -1;  // -1: missing
  std::uint64_t hash = 0;
  bool operator==(const FileFingerprint&) const = default;
};

struct UndoVendor {
  std::int32_t record = 0;
  std::string code;
};

struct UndoRecord {
  char state = kUndoReady;
  std::string company;
  std::uint64_t company_volume = 0;
  std::uint64_t company_file = 0;
  std::string time;
  std::string sheet;
  std::vector<UndoFile> files;
  std::vector<FileFingerprint> others;
  std::vector<UndoVendor> vendors;
};

std::vector<std::uint8_t> EncodeUndoRecord(const UndoRecord& record);

enum class UndoDecode { kOk, kNotAnUndoRecord, kDamaged };
UndoDecode DecodeUndoRecord(const std::vector<std::uint8_t>& bytes, UndoRecord& out);

// The offset of the state byte, written in place to mark a record.
inline constexpr std::int64_t kUndoStateOffset = 8;

// Fingerprint of a file of the current folder (size -1 when it is missing).
// False when it exists and cannot be read.
bool FingerprintFile(const std::string& name, FileFingerprint& out);

}  // namespace app
