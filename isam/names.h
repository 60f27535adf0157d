// File names of a fileblock.
//
// A caller names a fileblock by a base name of up to 192 characters holding
// up to three parts separated by ";": the data-file base, the index-file base
// (a third part is ignored); without ";" one name serves both. A file name is
// built from a base and an extension:
//   1. base and extension are each cut to 64 characters;
//   2. when the base has a "." with no separator after it, the base already
//      has an extension, which the new one replaces (FOO.BAK gives FOO.DAT);
//   3. otherwise base + "." + extension;
//   4. the result is cut to 64 characters.
// The dialog file ("DIA") always takes the data-file base. The engine cuts a
// base name to 192 characters first and is handed bare names in the current
// folder; the checker names files by any path the system takes, so it keeps
// the folders before the name whole and applies the rule to the name after
// the last folder separator (FileNameInFolder).
#pragma once

#include <string>

namespace isam {

struct FileNames {
  std::string data, index, dialog;
};

// The ";" parts of a base name: the data-file base and the index-file base.
struct BaseParts {
  std::string data, index;
};
BaseParts SplitBaseParts(const std::string& name);

std::string BuildFileName(const std::string& base, const std::string& extension);
FileNames SplitBaseName(const std::string& name);
// BuildFileName for the name after the last folder separator of `base`; the
// folders before it are kept whole.
std::string FileNameInFolder(const std::string& base, const std::string& extension);

}  // namespace isam
