/*
 * Derives a fileblock's three file names from one caller string: SplitBaseName separates the bases
 * and BuildFileName gives each its extension, working on text alone without touching the disk.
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
  // A dot inside a directory name does not count: A.B\C becomes A.B\C.DAT.
  if (dot != std::string::npos && base.find_first_of("\\/", dot) == std::string::npos)
    result = base.substr(0, dot + 1) + extension;
  else
    result = base + "." + extension;
  // A dotless base of 62 characters keeps one letter of its extension.
  return result.substr(0, kCut);
}

FileNames SplitBaseName(const std::string& name_in) {
  const std::string name = name_in.substr(0, 192);
  const std::size_t first = name.find(';');
  std::string data_base = name.substr(0, first);
  std::string index_base = data_base;
  if (first != std::string::npos) {
    const std::size_t second = name.find(';', first + 1);
    // "A;B;C" yields A.DAT, B.IX and A.DIA; "A;" leaves the index base empty, giving ".IX".
    index_base = name.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
  }
  return FileNames{BuildFileName(data_base, "DAT"), BuildFileName(index_base, "IX"),
                   BuildFileName(data_base, "DIA")};
}

}  // namespace isam
