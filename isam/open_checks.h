// Cheap checks, at open, that a fileblock's headers fit its files.
//
// A header that does not fit its file would make the engine hand out record
// or page numbers that are in use, write beyond what the index names, or
// add every stored key a second time. Each check below costs at most one
// small read and is made before the open writes anything to the data or
// index file; a fileblock that fails one is refused as damaged (10010):
//
//   data file   size from (slots in use + 1) x L to (slots in use + 2) x L:
//               one slot more is what an append leaves when its writer
//               stopped before the header; more slots than that are records
//               the header no longer counts (a lowered slots-in-use), fewer
//               are records cut off.
//   free chains of the records and of every key: the head -1 exactly when
//               the count is 0, otherwise a number in use whose link (the
//               first four bytes of its slot) is -1 or another number in use;
//               the count no larger than the numbers in use.
//   key headers the root 0 exactly when the index holds no keys; the index
//               file long enough for every page in use of every key (longer
//               is fine: other programs may leave sections beyond); and a
//               key's tree names no page above its pages in use (walked only
//               when the slot of the next page holds items, see
//               TreeStaysWithinCount).
//   slot beyond a data file one whole slot longer than its count is
//               accepted; its number is kept (FileBlock::slot_beyond_count)
//               so that the add that would write over it checks first
//               whether an index still names it (IsamNextRecordSlot).
//
// The checks judge a fileblock as flushed by its last writer. They are not
// made when a save log is to be replayed: that repair puts back a state in
// which they hold.
#pragma once

#include "isam/fileblock.h"
#include "isam/names.h"

namespace isam {

// True when the headers fit the files; else 10010 is reported.
// REQUIRES: the data and index files open, every header read and checked.
bool HeadersFitTheFiles(FileBlock& fb);

}  // namespace isam
