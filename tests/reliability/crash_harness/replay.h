// Rebuilding the states a crash can leave in a folder, from the folder as it
// was before a run (its snapshot) and the journal of the run (journal.h).
//
// Only the files of the one folder count: entries naming files elsewhere (the
// report, the profile folder) are left out, and so are handles opened on
// them. The folder is modelled as names that point at files, each file a
// string of bytes, so that a rename moves a file and a write through a handle
// reaches the file it was opened on whatever name it has now.
//
// Every change of the journal is one of two kinds:
//
//   data changes      a write, a truncate, a create that truncates a file
//                     that exists, the bytes a copy puts into its target;
//                     they belong to one file;
//   folder changes    a new name (a create or copy of a file that did not
//                     exist), a rename, a replacement, a delete; they belong
//                     to the folder.
//
// A kill after the first k changes (KillState): the program's writes stay in
// the system's file cache, so exactly the first k changes, all of them, are
// in the files: the state is the snapshot with changes 1..k applied in order.
//
// A power cut after the first k changes (PowerCutState): the disk keeps
//
//   - every data change of a file made before the last flush of that file
//     among the first k entries (a flush forces everything written to the
//     file before it), and every folder change made before the last flush
//     of the folder among them;
//   - of the later changes, those the cut's choice keeps. A choice keeps each
//     later change or not (seeded, at a rate it draws), and applies the kept
//     data changes of each file either in the order they were made or in a
//     shuffled order (a disk writes its cache back in any order). A choice
//     "with zeros" lets a write it does not keep still grow the file: the
//     new size reached the disk, the bytes did not, so the file ends in
//     zeros where the write would have put its bytes.
//
// Folder changes are applied in their order; one that no longer applies (a
// rename of a name that is not there, because its create was not kept) is
// left out, as it never reached the disk. A file whose name did not survive
// is not in the state, whatever its bytes.
//
// The snapshot is taken to be on the disk as a whole (it was in place before
// the run began).
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/reliability/crash_harness/journal.h"

namespace crash {

// A folder's files: bare name -> bytes.
using FolderFiles = std::map<std::string, std::string>;

FolderFiles ReadFolder(const std::filesystem::path& folder);
// Makes `folder` hold exactly `files` (every other file in it removed).
void WriteFolder(const std::filesystem::path& folder, const FolderFiles& files);

// How a power cut treats the changes after the last flushes.
struct CutChoice {
  std::uint32_t seed = 1;
  bool shuffled = false;  // kept data changes of a file in any order
  bool zeros = false;     // a write not kept may still grow its file with zeros
  bool keep_none = false; // nothing after the last flushes
};

class Replay {
 public:
  // `folder` is the folder's full path as the program saw it.
  Replay(std::string folder, FolderFiles snapshot, const std::vector<JournalEntry>& journal);

  // The changes of the folder's files, in the journal's order (flushes and
  // opens are not changes; they shape the power-cut states).
  std::size_t ChangeCount() const { return changes_; }
  // What change k (1-based) did, naming the file: "write APFILE01.DAT 2322 bytes at 4644".
  std::string Describe(std::size_t k) const;
  // The bare name of the file change k touched (its target for a rename).
  std::string FileOf(std::size_t k) const;

  FolderFiles KillState(std::size_t k) const;
  FolderFiles PowerCutState(std::size_t k, const CutChoice& choice) const;

  // Of the first k changes, how many no flush has covered yet (the changes a
  // power cut there may lose).
  std::size_t UnflushedChanges(std::size_t k) const;

 private:
  enum class Step { kWrite, kTruncate, kGrow, kLink, kUnlink, kMove, kReplace, kFlush, kFolderFlush };
  struct Resolved {
    Step step = Step::kWrite;
    int file = -1;            // data changes and flushes: the file
    std::int64_t offset = 0;  // write offset, truncate size
    std::string bytes;
    std::string name, name2;  // folder changes: bare names
    std::size_t change = 0;   // the number of changes up to and with this one
    std::string what;         // for a person
  };
  struct Model {
    std::map<std::string, int> names;
    std::vector<std::string> files;
  };

  void Resolve(const std::vector<JournalEntry>& journal);
  bool InFolder(const std::string& path, std::string& bare) const;
  void Add(Resolved r, Model& issued);
  static void ApplyData(const Resolved& r, std::string& bytes);
  static void ApplyFolder(const Resolved& r, std::map<std::string, int>& names);
  FolderFiles Contents(const Model& model) const;
  bool IsChange(const Resolved& r) const { return r.step != Step::kFlush && r.step != Step::kFolderFlush; }
  // Index in steps_ just after change k.
  std::size_t EndOf(std::size_t k) const;

  std::string folder_;
  Model initial_;
  std::vector<Resolved> steps_;
  std::size_t changes_ = 0;
  std::size_t file_count_ = 0;  // every file the run touched, and the snapshot's
};

}  // namespace crash
