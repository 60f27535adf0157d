// Where a file the user names may be made: never in a company's data folder.
//
// The company's folder belongs to the suite: the other programs read every
// file there, and the recovery takes some names there (APFILE01.SAV,
// APFILE01.IX~) for files an interrupted repair left. The report and the
// template are the two files of ours that a user names, so both are checked
// here before anything is written.
//
// THE RULE
//
// A folder is a company's data folder when
//   - it is the company folder of the run (compared by what the folder is,
//     not how it is spelt: "..", another letter case on Windows, a linked
//     folder all reach the same identity); or
//   - it holds any file the program opens in a company: "APINFO.DAT", the
//     other plain files of the accounting sets ("APTYPE.DAT", "APTBUF.DAT",
//     "GLINFO.DAT", "GLBOOK.DAT", "ICINFO.DAT", "ICSUBW.DAT") or the data,
//     index or dialog file of a fileblock ("APFILE01" to "APFILE05",
//     "POFILE01", "GLFILE01" with ".DAT", ".IX", ".DIA"). The names are those
//     of datasets/AccountFileOrder.h; the file system finds them in any
//     letter case on Windows.
// The second rule needs no company to be named (the template has none) and
// also keeps our files out of every other company's folder.
//
// A target that is itself a symbolic link is refused too, whether or not what
// it names exists: it may be made to point into a data folder between the
// check and the write, and a new file "made" there would land wherever the
// link points at that moment.
#pragma once

#include <optional>
#include <string>

namespace app {

enum class TargetFault {
  kNoFolder,    // the target's folder does not exist
  kDataFolder,  // the target's folder is a company's data folder
  kLink,        // the target is a symbolic link
};

// The folder of `path` as a name the file system takes: "." for a bare name,
// a root kept with its separator.
std::string FolderToOpen(const std::string& path);

// True when `folder` holds any file the program opens in a company.
bool HoldsCompanyFiles(const std::string& folder);

// What keeps a file of ours from being made at `target`; nullopt when
// nothing does. `company_dir` is the company folder of the run (empty:
// none). Whether the target exists already is the caller's question.
std::optional<TargetFault> NewFileTargetFault(const std::string& target, const std::string& company_dir = {});

}  // namespace app
