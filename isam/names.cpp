/*
 * Turns a fileblock's base name into its data, index and dialog file names, with BuildFileName
 * joining base and extension both for the parts split at ";" and for a name inside a folder.
 */
#include "isam/names.h"

#include "platform/files.h"

namespace isam {

std::string BuildFileName(const std::string& base_in, const std::string& extension_in) {
  constexpr std::size_t kCut = 64;
  const std::string base = base_in.substr(0, kCut);
  const std::string extension = extension_in.substr(0, kCut);
  const std::size_t dot = base.rfind('.');
  std::string result;
  if (dot != std::string::npos && base.find_first_of("\\/", dot) == std::string::npos)
    result = base.substr(0, dot + 1) + extension;
  else
    result = base + "." + extension;
  // A base of 62 characters without a dot grows to 66 with ".DAT" and is cut to end in ".D"; one
  // of 64 loses the extension whole.
  return result.substr(0, kCut);
}

BaseParts SplitBaseParts(const std::string& name) {
  const std::size_t first = name.find(';');
  BaseParts parts{name.substr(0, first), name.substr(0, first)};
  if (first != std::string::npos) {
    const std::size_t second = name.find(';', first + 1);
    // "A;B;C" has separators at 1 and 3, so one character from position 2, "B", is taken; "A;"
    // leaves the index base empty.
    parts.index = name.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
  }
  return parts;
}

FileNames SplitBaseName(const std::string& name) {
  const BaseParts parts = SplitBaseParts(name.substr(0, 192));
  return FileNames{BuildFileName(parts.data, "DAT"), BuildFileName(parts.index, "IX"),
                   BuildFileName(parts.data, "DIA")};
}

std::string FileNameInFolder(const std::string& base, const std::string& extension) {
  const std::size_t separator = base.rfind(platform::kSeparator);
  if (separator == std::string::npos) return BuildFileName(base, extension);
  return base.substr(0, separator + 1) + BuildFileName(base.substr(separator + 1), extension);
}

}  // namespace isam
