// Files left behind by an interrupted repair.
//
// The suite's repair of a damaged fileblock works on temporary copies: the
// data file may exist as "<name>.SAV" and the index file as "<name>.IX~"
// beside the regular "<name>.DAT" and "<name>.IX". The repair deletes them
// when it completes; after an interruption the user's real data may be in
// either file of a pair. This program never writes such files: before every
// open it looks for them, shows both sizes and, when the user agrees, moves
// the temporary files back in place of the regular ones. A "No" changes
// nothing and requests the end of the application (the start-up still runs
// to its end, then the program ends without its close steps).
//
// What is put back. A saved file goes back only when the pair it would leave
// (the saved files where they would be put back, the regular ones elsewhere)
// passes the check fbcheck makes, read before anything is replaced:
//   - its data file has the record length and the number of keys that the
//     program keeps in that fileblock, and every index its key length and
//     duplicates rule (ExpectSavedFileShape; a fileblock never named there
//     is judged by its own header);
//   - whole slots only: the file holds exactly (slots in use + 1) x record
//     length bytes, the free chain and every count stays within them;
//   - every key in both directions: every entry names a live record with the
//     key that record gives (by the program's own key builder where it is
//     known), every live record has exactly one entry in every key.
// The one fault let through is the in-use mark of the data file: a repair's
// copy is often of a file left in use, and the open after the restore then
// refuses it with 10010, which the repair mends. Anything else is refused
// with every file as it was and a reason naming the file and what is wrong
// with it (TakeSavedFileRefusal), and the next step that gets the user out.
//
// Nothing is deleted: the files a restore replaces are kept beside under
// names the suite never opens (filer/SavedFileRestore.h), and the message
// after the restore names them, so every restore can be undone by renaming.
// A failed copy, rename or flush is told as such, never as done.
//
// The question shows only figures the files really hold: the records of a
// data file whose header counts fit its size, the entries of index 1 that a
// walk of its tree found; "not known" otherwise, with the verdict on the
// pair (will it be put back, or why not). Its lines are Thai on a Thai system
// and English otherwise (ui::cli::UserLanguage). No answers Enter when the
// saved file is older, holds fewer records or cannot be put back.
//
// A file "cannot be opened" when it is missing or the open (read-write,
// shared) fails for any other reason (held without sharing by another
// process, read-only, no access); both count as absent. All names are bare
// names resolved in the current directory.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

#include "isam/checker.h"
#include "isam/isam.h"

// What the program keeps in a fileblock: a saved file is put back only when
// the pair it leaves has this shape. The file set names every fileblock
// before it is opened.
struct SavedFileShape {
  std::int32_t record_length = 0;
  std::uint16_t key_count = 0;
  KeySpecification keys{};
  // How a record's keys are built; empty: not known here (entries are then
  // matched to records by record number only).
  isam::RecordKeyBuilder record_keys{};
};
void ExpectSavedFileShape(const std::string& name, const SavedFileShape& shape);

// Asks about "<name>.SAV" when both it and "<name>.DAT" can be opened.
// Yes: RestoreSavedFiles when the pair fits; No: the end of the application
// is requested.
void CheckSavedDataFile(const std::string& name);

// Asks about "<name>.IX~" when it can be opened (whether or not "<name>.IX"
// can). Yes: when "<name>.DAT" and the saved index fit, the saved index is
// put in place of the index file (which is kept beside).
void CheckSavedIndexFile(const std::string& name);

// Puts "<name>.SAV" in place of "<name>.DAT" and "<name>.IX~" in place of
// "<name>.IX", keeping the replaced files (filer/SavedFileRestore.h); when
// the data file cannot be replaced, neither is the index (the saved index
// belongs to the saved data file). No check and no message: the questions
// above check first and tell the outcome.
void RestoreSavedFiles(const std::string& name);

// How many times files were moved back in place since the program started
// (a Yes to either question). The open compares it before and after the
// checks: a restored pair must be checked before anything is written to it.
int SavedFileRestores();

// How many times a recovery question was answered No since the program
// started: the start-up that follows ends as after a No (exit 4 for the
// command line), whatever the open then met.
int SavedFileDeclines();

// Why the last "Yes" was refused or did not finish (code page 874, a whole
// sentence naming the file, what is wrong and the next step), and forgets
// it; empty when none was.
std::string TakeSavedFileRefusal();

// The clock that names the kept copies (tests inject one); returns the
// previous one. nullptr restores the system's.
using SavedFileClock = std::time_t (*)();
SavedFileClock SetSavedFileClock(SavedFileClock clock);

// `count` in decimal digits with "," between groups of three from the right:
// 100000 -> "100,000"; below 1,000 no comma. Negative counts keep their sign.
std::string FormatByteCount(std::int64_t count);
