// The fileblock checker: a read-only, independent proof that a fileblock's
// data file (".DAT") and index file (".IX") keep the format.
//
// It reads the raw bytes and never goes through the engine, so that it can
// judge what the engine wrote. fbcheck prints its report; the engine tests run
// it after every batch of operations.
//
// What is proven, per file:
//   data file   the 21-byte header, record length >= 21, number of keys 0..100,
//               in-use mark 0, the rest of the header slot zero, file size
//               exactly (slots in use + 1) x record length, the record free
//               chain (links in range, no cycle, count as in the header).
//   index file  every key header (items per page 62, page size 6 + 62 x (l + 9)
//               with key length l in 1..100, the rest of the header slot zero),
//               file size a whole number of sections covering every page in
//               use, the page free chain of each key, and each B-tree: every
//               page reached once, 1..62 items and 31..62 below the root, all
//               leaves at one depth of at most 8, child pointers present exactly
//               in inner pages, key length bytes within the key length, entries
//               in strict order inside pages and within their parent's
//               separators (key string bytewise unsigned, shorter first; the
//               record number breaks ties when duplicates are allowed), record
//               numbers in use and not freed, keys stored = entries found, pages
//               in use = pages in the tree + free pages.
//   both        when the caller knows how the records' keys are built (the
//               vendor file: fbcheck knows its key builder), both directions:
//               every index entry against its record (the key its record
//               gives must be the entry's key, else the entry points at the
//               wrong record), and every live record (1..slots in use, not on
//               the free chain) against every index: exactly one entry names
//               it, holding the key its record gives. A stale index beside a
//               newer data file fails here. A caller that knows only that
//               every record is keyed in every index (kKeysNotKnown) gets the
//               second direction by record number alone.
//
// Damaged input never makes it read outside its buffers or loop: every walk is
// guarded by a visited set and a depth limit, and every count read from disk is
// checked before it is used. Every loop is bounded by what the files really
// hold, never by a header's claim: a header counting more record slots than
// the data file holds (up to 2,147,483,647) is one fault, named at once, and
// only the whole slots the file holds are read; a free chain or a tree ends at
// the first slot or page beyond the end of its file.
//
// `fault_count` counts every fault, with no cap; only the listed texts are
// capped (kMaxListedFaults). A verdict is read from `fault_count` (Sound()),
// never from the length of a list.
//
// Faults name their place: "APFILE01.IX key 2 page 12 item 3: out of order".
// Names are code page 874 text like everything else in the program. Places and
// faults are said in the program's chosen language (isam/CheckerTexts.h),
// English until one is chosen.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace isam {

// What the checker learnt about one index (zero where it could not be read).
struct CheckedKey {
  int key_number = 0;
  int key_length = 0;
  bool duplicates = false;
  std::int32_t root = 0;
  std::int32_t pages_in_use = 0;
  std::int32_t free_pages = 0;   // from the header
  std::int32_t keys_stored = 0;  // from the header
  std::int64_t entries_found = 0;
  std::int64_t pages_in_tree = 0;
  int height = 0;  // levels of the tree; 0 when empty
  bool walked = false;  // the tree was walked to its end
};

// A live record that no entry of an index names.
struct MissingEntry {
  int key_number = 0;
  std::int32_t record = 0;
  std::string key;  // the key its record gives; empty when not known
};

struct CheckReport {
  std::string data_name;   // file names as built from the base name
  std::string index_name;  // empty when the fileblock has no keys

  // False when a file could not be opened or read at all (as opposed to
  // holding damaged content); `unreadable` then says why.
  bool readable = true;
  std::string unreadable;

  std::vector<std::string> faults;  // at most kMaxListedFaults of them
  std::int64_t fault_count = 0;     // all faults found, listed or not
  // Of those, the faults that say the index and the records do not belong
  // together: an entry naming a record outside the slots in use or freed,
  // a live record without exactly one entry in a key (the second only with a
  // key builder). A stale index or data file shows here; a damage that a
  // stopped writer leaves within a pair that belongs together mostly does not.
  std::int64_t misfit_count = 0;

  // Facts from the data header.
  std::int32_t record_length = 0;
  std::int32_t slots_in_use = 0;
  std::int32_t free_records = 0;
  std::int32_t number_of_keys = 0;
  bool in_use_mark = false;
  std::vector<CheckedKey> keys;
  // Live records without an entry (only with a key builder; each is also a
  // fault), at most kMaxListedFaults of them.
  std::vector<MissingEntry> missing_entries;

  bool Sound() const { return readable && fault_count == 0; }
};

inline constexpr std::size_t kMaxListedFaults = 1000;

// Checks the fileblock named by `base_name` (";" parts and extension rule as
// the engine forms file names). Opens both files read-only and shared.
CheckReport CheckFileBlock(const std::string& base_name);

// Key `key_number` (1..K) built from a record's bytes (the whole record of the
// header's record length), exactly as the program that fills the fileblock
// hands it to the engine; nullopt when no key can be built from such a record
// (then the entry is not compared).
using RecordKeyBuilder = std::function<std::optional<std::string>(std::string_view record, int key_number)>;
// The same check in both directions: every index entry compared with the key
// its record gives, and every live record with exactly one entry in every key.
CheckReport CheckFileBlock(const std::string& base_name, const RecordKeyBuilder& record_keys);
// For fileblocks whose key builder is not known here but whose writer adds
// every record with all its keys: no key is compared, the second direction is
// checked by record number.
extern const RecordKeyBuilder kKeysNotKnown;

// The same check on file contents already in memory (for example files that the
// engine holds open without sharing); `base_name` only names the places.
CheckReport CheckFileBlockBytes(const std::string& base_name, std::string_view data_file,
                                std::string_view index_file);
CheckReport CheckFileBlockBytes(const std::string& base_name, std::string_view data_file,
                                std::string_view index_file, const RecordKeyBuilder& record_keys);

struct KeyEntry {
  std::int32_t record = 0;
  std::string key;  // the significant bytes of the key string
};

struct KeyListing {
  bool readable = true;      // false: a file could not be opened or read
  bool no_such_key = false;  // the key number is not one of the fileblock's
  std::string error;         // why the listing is missing or incomplete
  bool complete = true;      // false: damage stopped or disturbed the walk
  std::vector<std::string> faults;  // damage met on the way (not a full check)
  std::vector<KeyEntry> entries;    // in tree order
};

// Lists index `key_number` (1..number of keys) in key order: the in-order walk
// of its tree, guarded like the check and reporting the damage it meets on the
// way (key headers, pages of that tree); it is no full check of the fileblock.
KeyListing ListKeys(const std::string& base_name, int key_number);
KeyListing ListKeysBytes(const std::string& base_name, std::string_view data_file,
                         std::string_view index_file, int key_number);

// File name of a fileblock file: `extension` is "DAT", "IX" or "DIA". The base
// may hold up to three ";" parts: data base, index base, ignored; "DIA" always
// takes the data base. The engine's cut to 64 characters applies to the name
// after the last folder separator; the folders before it are kept whole.
std::string CheckerFileName(const std::string& base_name, const std::string& extension);

}  // namespace isam
