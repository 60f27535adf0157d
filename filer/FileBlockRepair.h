// Rebuilding a fileblock from its data file: the way back for a fileblock
// left with the in-use mark (a program died in the middle of a change) or
// whose index does not fit its records. It ends with files that pass the
// whole check (fbcheck's, in both directions, every fault counted), every
// key of a unique index held once, or it changes nothing.
//
// Records stay where they are; only the data header, the links of freed
// records (and of the records it sets aside, below) and the index file are
// written. Steps, each one finished and flushed before the next begins:
//
//   1. Hold the fileblock: its open guard (byte 3 of the dialog file, as an
//      open takes it), the test that no workstation holds a number on it
//      (bytes 2147418113..2147483647), and the data and index files opened
//      without sharing. Anything held by another program refuses the repair,
//      which then changes nothing. Held until the end: the guard held while
//      the data file is open without sharing is how the recovery check of
//      another program knows that a repair is running (RepairRunningText).
//   2. Read the data file and the old index, and judge what an earlier
//      repair left (below). What counts as a record comes from the file,
//      never from a header count that may be the damage: every whole slot is
//      judged by its own bytes and the old index (a slot an index entry
//      names, or whose first four bytes are 0, is a record; one whose first
//      four bytes are -1 or a slot number and that no entry names is a freed
//      record; anything else cannot be told and refuses the repair). Every
//      loop runs over the whole slots the file holds.
//   3. Decide which records become live vendors. A record is not placed when
//        - its key 1 (the vendor's code) is empty, or the target's describer
//          finds the code unreadable (a slot of zeros that a power cut left:
//          its size reached the disk, its bytes did not);
//        - another record holds the same key in an index without duplicates.
//          Which one stays: the record the old index's entry for that key
//          named (when the record gives that key), else the lower record
//          number. The others are not placed.
//      A record not placed is freed in the rebuilt file (it joins the free
//      chain) and written whole to the side sheet first (step 5).
//   4. Build a new index with every key of every placed record, in record
//      order, through the engine (a private fileblock "<name>$RB" that is
//      removed afterwards), and the new data file image in memory. The freed
//      records make the new free chain: the part the header's chain reaches,
//      in its order, then the rest in record order, so a chain cut by a
//      writer that stopped after reusing its head, or one that loops, is
//      rebuilt rather than refused. Check both as fbcheck does, in both
//      directions; any fault at all (counted, with no cap) refuses the
//      repair, nothing changed.
//   5. The side sheet (RepairTarget::side_sheet, a CSV file in the report
//      folder, never in the data folder), when a record is not placed: one
//      line per record with its number, code, name, why, and all its bytes in
//      hexadecimal, written under a name of its own, flushed, moved to its
//      name, its folder flushed. No side sheet named: such a record refuses
//      the repair, nothing changed.
//   6. Set aside what an earlier repair left and this one does not use
//      (renamed to "<file>.kept-N", a name the suite never opens; never
//      deleted), and flush the folder.
//   7. Copy the data file to "<name>.SAV" and the index file to "<name>.IX~"
//      (each written under a name of its own, flushed, then moved to that
//      name), and flush the folder: from here on the copies are on disk
//      before anything is changed in place.
//   8. Write the new index over the index file; write the links of the freed
//      records that changed, the data header (free chain, slots, in-use mark
//      0), and cut off a part of a slot at the end; flush both. Read both
//      back and check them again; should they not check, the old contents
//      are written back.
//   9. Remove "<name>.IX~", then "<name>.SAV" (in that order: a copy of the
//      old index must never come back beside the new data header), and
//      flush the folder. A copy that cannot be removed is set aside instead;
//      when even that fails, the report names the next step (run the repair
//      again once the file is free: it sets the leftover aside).
// Any failed write, flush, rename or delete ends the repair with the failure
// told and without "done".
//
// What an earlier repair left is judged from the files, not from a phase
// record: a phase record is one more file whose own writes a crash can cut,
// while the files already tell the phase, because the copies are only moved
// to their names once whole and flushed, and the records are never changed
// but in their first four bytes (links):
//   - "<name>.SAV$" or "<name>.IX~$": a copy that was being written; set
//     aside (the files it was copied from are as they were).
//   - "<name>.SAV" and/or "<name>.IX~" beside a data and index file that
//     pass the whole check: the leftover of a repair that had finished its
//     writes (cut between its removals, or a power cut before the folder
//     reached the disk); set aside, with a line saying so, never a refusal.
//   - "<name>.SAV" that holds the same whole slots as the data file, equal
//     from the fifth byte of each record on: the copy an interrupted repair
//     made of this data file. The repair starts again from the copies (the
//     data and index as they were before the earlier repair), so that it
//     ends as the earlier one would have, and removes them at its end.
//   - anything else ("<name>.SAV" with other records, a lone "<name>.IX~"):
//     not this data file's copy, or an index, which holds nothing its data
//     file does not; set aside, kept whole, and the files are rebuilt from
//     the data file as it is.
//
// The dialog file: a one-byte file, a valid workstation table or no file at
// all is left as it is (the table stays valid: nobody holds the fileblock, and
// every workstation reads the headers afresh when it opens). Anything else is
// a save log that the next open would replay, or damage: the repair refuses
// it, because replaying old pages over a new index would undo the repair.
//
// REQUIRES: the engine is initialised; names are bare names in the current
// directory.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "filer/MyFiler.h"

// What a record shows a person: its code and name as stored (code page
// 874), and whether the code can be read at all.
struct RecordText {
  std::string code;
  std::string name;
  bool code_readable = true;
};
using RecordDescriber = RecordText (*)(std::span<const std::uint8_t> record);

// The fileblock to rebuild: its base name, its record and key layout, the
// key builder that makes each key string from a record, and where the
// records that cannot be placed go.
struct RepairTarget {
  std::string name;  // base name, no extension ("APFILE01")
  std::int32_t record_length = 0;
  std::uint16_t key_count = 0;
  KeySpecification keys;
  FilerKeyBuilder build_key = nullptr;
  // Null: the code is key 1 and the name key 2, both readable.
  RecordDescriber describe = nullptr;
  // The side sheet's path (a CSV file outside the data folder); when that
  // file exists already, "-2", "-3" ... go before its extension. Empty: a
  // record that cannot be placed refuses the repair.
  std::string side_sheet;
};

enum class RepairResult {
  kDone,
  kInUse,              // another program holds the fileblock: nothing changed
  kNotFound,           // no data file: nothing to repair
  kDamaged,            // a damage the rebuild cannot mend: nothing changed
  kFailed,             // a file could not be read or written (see `problem`)
};

// A record the repair did not make live (freed in the rebuilt file, written
// to the side sheet).
struct NotPlacedRecord {
  std::int32_t record = 0;
  std::string code;  // as stored, code page 874
  std::string name;
  std::string why;   // English; `why_thai` the same in Thai (code page 874)
  std::string why_thai;
  std::int32_t kept_record = 0;  // the record that holds its key; 0 when none
};

struct RepairReport {
  RepairResult result = RepairResult::kFailed;
  std::vector<std::string> found;  // what the repair found, one line each
  std::vector<std::string> done;   // what it did, one line each
  std::string problem;             // why it stopped, when not done
  // The same in Thai (code page 874), for the window's box: one line for
  // each line of `found` and `done`, and `problem`. The command line shows
  // the one of the user's language.
  std::vector<std::string> found_thai;
  std::vector<std::string> done_thai;
  std::string problem_thai;
  std::int64_t key1_before = -1;   // entries of key 1 the old index header counted (-1: unknown)
  std::int64_t key1_after = -1;    // entries of key 1 in the new index
  std::int32_t records_in_use = 0;
  std::vector<NotPlacedRecord> not_placed;
  std::string side_sheet;             // the file they were written to; empty when none
  std::vector<std::string> set_aside;  // the names leftovers were renamed to
};

RepairReport RepairFileBlock(const RepairTarget& target);

// The fileblock that `impvnd-cli repair` rebuilds (the one this program
// changes), and the line the failure report adds when that fileblock is
// found needing a rebuild (10010): the command with the company folder.
inline constexpr const char* kRepairableFileBlock = "APFILE01";
std::string RepairCommandLine(const std::string& company_dir);

// The recovery check's first step, before it looks at "<name>.SAV" or
// "<name>.IX~": when a repair is running on `name` now (some workstation
// holds the open guard, byte 3 of the dialog file, while the data file is
// held open without sharing, as only the repair holds it), the line to tell
// (code page 874): a repair is running, nothing was asked or moved, what to
// do. A fileblock without a dialog file has no guard: then the data file held
// without sharing alone tells it. Empty when no repair is running, and at once
// when no file of a repair exists (then there is nothing to ask about). Takes
// no lock that it keeps and changes nothing.
std::string RepairRunningText(const std::string& name);
