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
// A file "cannot be opened" when it is missing or the open (read-write,
// shared) fails for any other reason (held without sharing by another
// process, read-only, no access); both count as absent. All names are bare
// names resolved in the current directory.
#pragma once

#include <cstdint>
#include <string>

// Asks about "<name>.SAV" when both it and "<name>.DAT" can be opened.
// Yes: RestoreSavedFiles; No: the end of the application is requested.
void CheckSavedDataFile(const std::string& name);

// Asks about "<name>.IX~" when it can be opened (whether or not "<name>.IX"
// can). Yes: the index file is deleted and the saved one renamed to it.
void CheckSavedIndexFile(const std::string& name);

// Puts "<name>.SAV" in place of "<name>.DAT" (only when the delete of the
// data file succeeded) and "<name>.IX~" in place of "<name>.IX". Failures
// are silent: the open that follows reports the state the files are in.
void RestoreSavedFiles(const std::string& name);

// How many times files were moved back in place since the program started
// (a Yes to either question). The open compares it before and after the
// checks: a restored pair must be checked before anything is written to it.
int SavedFileRestores();

// `count` in decimal digits with "," between groups of three from the right:
// 100000 -> "100,000"; below 1,000 no comma. Negative counts keep their sign.
std::string FormatByteCount(std::int64_t count);
