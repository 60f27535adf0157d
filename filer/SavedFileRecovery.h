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
// A "Yes" puts files back only when the pair it would leave fits together:
// before anything is replaced, that pair (the saved files where they would be
// put back, the regular ones elsewhere) is read and checked as fbcheck checks
// it, in both directions (every index entry names a live record, every live
// record has exactly one entry in every key). A pair that does not fit is
// refused with nothing changed (TakeSavedFileRefusal says why); a stale copy
// never replaces a newer file. The question names what each side holds: the
// records (or index-1 keys) its header counts and its last change.
//
// A lone ".IX~" (no ".SAV") is put back only when it fits the current data
// file; one that does not is refused, and the way on is to rebuild the index
// from the data file (for the vendor file: impvnd-cli repair), since an index
// holds nothing that its data file does not.
//
// A file "cannot be opened" when it is missing or the open (read-write,
// shared) fails for any other reason (held without sharing by another
// process, read-only, no access); both count as absent. All names are bare
// names resolved in the current directory.
#pragma once

#include <cstdint>
#include <string>

// Asks about "<name>.SAV" when both it and "<name>.DAT" can be opened.
// Yes: RestoreSavedFiles when the pair fits; No: the end of the application
// is requested.
void CheckSavedDataFile(const std::string& name);

// Asks about "<name>.IX~" when it can be opened (whether or not "<name>.IX"
// can). Yes: when "<name>.DAT" and the saved index fit, the index file is
// deleted and the saved one renamed to it.
void CheckSavedIndexFile(const std::string& name);

// Puts "<name>.SAV" in place of "<name>.DAT" and "<name>.IX~" in place of
// "<name>.IX"; when the data file cannot be deleted, neither pair is touched
// (the saved index belongs to the saved data file). Failures
// are silent: the open that follows reports the state the files are in.
void RestoreSavedFiles(const std::string& name);

// How many times files were moved back in place since the program started
// (a Yes to either question). The open compares it before and after the
// checks: a restored pair must be checked before anything is written to it.
int SavedFileRestores();

// Why the last "Yes" was refused (the pair does not fit, or a file cannot be
// read), and forgets it; empty when none was.
std::string TakeSavedFileRefusal();

// `count` in decimal digits with "," between groups of three from the right:
// 100000 -> "100,000"; below 1,000 no comma. Negative counts keep their sign.
std::string FormatByteCount(std::int64_t count);
