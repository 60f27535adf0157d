// The journal of a recorded run: every change a program made to files, in
// the order it made it, so that the states a crash can leave are rebuilt
// afterwards (replay.h).
//
// A journal is a sequence of entries, each a header line and, for a write,
// the bytes written:
//
//   KIND HANDLE OFFSET LENGTH NAME<TAB>NAME2<LF>  then LENGTH bytes (W only)
//
//   KIND  O  a file opened (HANDLE, NAME)
//         C  a file created or truncated to nothing (HANDLE, NAME)
//         X  a handle closed (HANDLE)
//         W  LENGTH bytes written at OFFSET through HANDLE
//         T  the file of HANDLE cut or grown to OFFSET bytes
//         F  the file of HANDLE forced to the disk
//         D  NAME deleted
//         R  NAME renamed to NAME2 (NAME2 did not exist)
//         P  NAME renamed over NAME2 in one step (NAME2 replaced)
//         Y  NAME copied to NAME2 (a new file, or NAME2's bytes replaced)
//         L  the folder NAME's entries forced to the disk
//
// HANDLE, OFFSET and LENGTH are decimal (0 where an entry has none). Names
// are full paths as the program resolved them (relative names made full
// against the current folder at the moment of the call); they never hold a
// tab or a line end. Only calls that succeeded are written, and a write is
// written with the bytes that were really written.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace crash {

enum class OpKind : char {
  kOpen = 'O',
  kCreate = 'C',
  kClose = 'X',
  kWrite = 'W',
  kTruncate = 'T',
  kFlush = 'F',
  kDelete = 'D',
  kRename = 'R',
  kReplace = 'P',
  kCopy = 'Y',
  kFolderFlush = 'L',
};

struct JournalEntry {
  OpKind kind = OpKind::kWrite;
  std::int64_t handle = 0;
  std::int64_t offset = 0;
  std::string bytes;  // W: what was written
  std::string name;
  std::string name2;
};

// One entry as the journal holds it.
std::string EncodeEntry(const JournalEntry& entry);

// Reads a journal. Returns false (with `error`) when it is cut or malformed;
// `out` then holds the entries before the fault.
bool ReadJournal(const std::string& path, std::vector<JournalEntry>& out, std::string& error);

// One line that names an entry for a person: "write APFILE01.DAT 2322 bytes at 4644".
std::string DescribeEntry(const JournalEntry& entry);

}  // namespace crash
