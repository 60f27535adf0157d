// Rebuilding a fileblock from its data file: the way back for a fileblock
// left with the in-use mark (a program died in the middle of a change) or
// whose index does not fit its records.
//
// The records stay where they are; only the data header, the links of freed
// records and the index file are written. Steps, each one finished and flushed before the next begins:
//
//   1. Hold the fileblock: its open guard (byte 3 of the dialog file, as an
//      open takes it), the test that no workstation holds a number on it
//      (bytes 2147418113..2147483647), and the data and index files opened
//      without sharing. Anything held by another program refuses the repair,
//      which then changes nothing. Held until the end.
//   2. Read the data file and the old index. What counts as a record comes
//      from the file, never from a header count that may be the damage:
//      every whole slot is judged by its own bytes and the old index (a slot
//      an index entry names, or whose first four bytes are 0, is a record and
//      is kept; one whose first four bytes are -1 or a slot number and that
//      no entry names is a freed record; anything else cannot be told and
//      refuses the repair). The freed records make the new free chain: the
//      part the header's chain reaches, in its order, then the rest in record
//      order, so a chain cut by a writer that stopped after reusing its head,
//      or one that loops, is rebuilt rather than refused.
//   3. Build a new index with every key of every record, in record order,
//      through the engine (a private fileblock "<name>$RB" that is removed
//      afterwards), and the new data file image in memory; check both as
//      fbcheck does, in both directions (every entry has its record, every
//      record exactly its entries). A result that does not check refuses the
//      repair, nothing changed.
//   4. Copy the data file to "<name>.SAV" and the index file to "<name>.IX~"
//      (each written under a name of its own, flushed, then moved to that
//      name). These are the suite's repair copies: a repair cut short from
//      here on is undone by the start-up recovery ("Yes" puts both back).
//   5. Write the new index over the index file; write the links of the freed
//      records that changed, the data header (free chain, slots, in-use mark
//      0), and cut off a part of a slot at the end. Read both back and check
//      them again; should they not check, the old contents are written back.
//   6. Remove "<name>.IX~", then "<name>.SAV" (in that order: a copy of the
//      old index must never come back beside the new data header).
//
// A key that another record holds already in an index without duplicates
// stays with the lower record number; the record is kept, has its other keys,
// and is listed. No record is deleted.
//
// The dialog file: a one-byte file, a valid workstation table or no file at
// all is left as it is (the table stays valid: nobody holds the fileblock, and
// every workstation reads the headers afresh when it opens). Anything else is
// a save log that the next open would replay, or damage: the repair refuses
// it, because replaying old pages over a new index would undo the repair.
//
// Files left by an earlier interrupted repair ("<name>.SAV", "<name>.IX~")
// refuse the repair: they may hold the user's data, and the start-up
// recovery must be answered first.
//
// REQUIRES: the engine is initialised; names are bare names in the current
// directory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "filer/MyFiler.h"

// The fileblock to rebuild: its base name, its record and key layout, and the
// key builder that makes each key string from a record.
struct RepairTarget {
  std::string name;  // base name, no extension ("APFILE01")
  std::int32_t record_length = 0;
  std::uint16_t key_count = 0;
  KeySpecification keys;
  FilerKeyBuilder build_key = nullptr;
};

enum class RepairResult {
  kDone,
  kInUse,              // another program holds the fileblock: nothing changed
  kNotFound,           // no data file: nothing to repair
  kSavedFilesPresent,  // files of an interrupted repair: nothing changed
  kDamaged,            // a damage the rebuild cannot mend: nothing changed
  kFailed,             // a file could not be read or written (see `problem`)
};

struct RepairCollision {
  int key = 0;
  std::int32_t record = 0;       // the record left without this key
  std::int32_t kept_record = 0;  // the record that holds it
  std::string key_text;
};

struct RepairReport {
  RepairResult result = RepairResult::kFailed;
  std::vector<std::string> found;  // what the repair found, one line each
  std::vector<std::string> done;   // what it did, one line each
  std::string problem;             // why it stopped, when not done
  // The same in Thai (code page 874), for the window's box: one line for
  // each line of `found` and `done`, and `problem`. The command line keeps
  // the English lines above.
  std::vector<std::string> found_thai;
  std::vector<std::string> done_thai;
  std::string problem_thai;
  std::int64_t key1_before = -1;   // entries of key 1 the old index header counted (-1: unknown)
  std::int64_t key1_after = -1;    // entries of key 1 in the new index
  std::int32_t records_in_use = 0;
  std::vector<RepairCollision> collisions;
};

RepairReport RepairFileBlock(const RepairTarget& target);

// The fileblock that `impvnd-cli repair` rebuilds (the one this program
// changes), and the line the failure report adds when that fileblock is
// found needing a rebuild (10010): the command with the company folder.
inline constexpr const char* kRepairableFileBlock = "APFILE01";
std::string RepairCommandLine(const std::string& company_dir);
