// The installation's company list files.
//
// Files (8-bit code page 874, CR LF line ends), in the list folder:
//   ListFileName ("USERDRV.INI", or "USERDRV" + n + ".INI" as chosen by the
//   installation settings)  the list: line k holds position k as
//                           Name ";" Directory [ "|" TemplateDir ]
//                           an empty position is an empty line; written with
//                           exactly ListCapacity lines
//   "USERDRV.DEF"            the suite's default list: one data directory a
//                           line, empty lines skipped
// and, in the start directory,
//   "USERDRV.DIR"            redirect: its first line names the list folder
//
// When reading a list line, the first ";" ends the name and the first "|"
// after it ends the directory; a line without ";" is no entry and leaves its
// position as it was. The list is positional: an empty position between two
// companies stays where it is.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace company {

struct CompanyEntry {
  std::string Name;         // never holds ";"
  std::string Directory;    // empty: the position holds no company
  std::string TemplateDir;  // empty: the suite's default report templates

  // Both name and directory empty.
  bool IsEmpty() const { return Name.empty() && Directory.empty(); }
  bool operator==(const CompanyEntry&) const = default;
};

// The folder of the list files; the current directory at start-up until the
// redirect names another.
const std::string& ListFolder();
void SetListFolder(const std::string& folder);
// The list file's name and number of positions (from the installation settings).
const std::string& ListFileName();
std::int32_t ListCapacity();
// Set by EnsureListFile when it had to create a fresh one-line list; cleared
// by the company dialog once it has acted on it.
bool ListCreated();
void ClearListCreated();

// Parses one list line; false for a line without ";" (no entry).
bool ParseListLine(const std::string& line, CompanyEntry& entry);
// The line of one position: empty for an empty position.
std::string FormatListLine(const CompanyEntry& entry);

// If "USERDRV.DIR" in the current directory names an existing folder on its
// first line, that folder becomes the list folder and the place of the
// installation settings file "KTLGR.INI". Otherwise nothing changes (a
// redirect file that cannot be opened included); a read error after it was
// opened throws config::FileError.
void ApplyListRedirect();

// For a numbered list file that does not exist yet, asks whether to start it
// as a copy of "USERDRV.INI" and copies on yes (replacing; a failed copy is
// not reported).
void OfferNumberedListCopy();

// Makes the list folder current and sees that the list file exists there:
// created from "USERDRV.DEF" when that exists, else as a fresh one-line list
// naming the folder's "DATAFILE" directory (which sets ListCreated). True
// when the list file exists afterwards.
bool EnsureListFile();

// Lays the list file's lines onto `positions` (resized to ListCapacity),
// line k onto position k; lines after ListCapacity are ignored. `on_entry` is
// called for each line that holds an entry, after its position was set, with
// the position number (from 1). Throws config::FileError when the file cannot
// be read.
void LoadList(std::vector<CompanyEntry>& positions,
              const std::function<void(std::int32_t position, const CompanyEntry&)>& on_entry = {});

// Replaces the list file with positions 1 to ListCapacity (missing positions
// are empty). Throws config::FileError when it cannot be written.
void SaveList(const std::vector<CompanyEntry>& positions);

// Opens the list file with the desktop's opener, the path passed as one
// argument and never through a shell. Returns 0 or a Windows error number.
std::uint32_t OpenListInEditor();

}  // namespace company
