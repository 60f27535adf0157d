/*
 * Decides whether a new file may be made at a path the user named. The target is reduced to its
 * folder, which is compared with the run's company folder and searched for the names the
 * accounting sets use. It keeps no state, so the answer describes only the moment of the call.
 */
#include "app/DataFolderGuard.h"

#include "datasets/AccountFileOrder.h"
#include "platform/files.h"

namespace app {
namespace {

constexpr datasets::AccountFile kAccountFiles[] = {
    datasets::AccountFile::kApInfo,   datasets::AccountFile::kApType,   datasets::AccountFile::kApBuffer,
    datasets::AccountFile::kApFile01, datasets::AccountFile::kApFile02, datasets::AccountFile::kApFile03,
    datasets::AccountFile::kApFile04, datasets::AccountFile::kApFile05, datasets::AccountFile::kPoFile01,
    datasets::AccountFile::kGlInfo,   datasets::AccountFile::kGlFile01, datasets::AccountFile::kGlBook,
    datasets::AccountFile::kIcInfo,   datasets::AccountFile::kIcWarehouses,
};

std::string Inside(const std::string& folder, std::string_view name) {
  std::string path = folder;
  // An empty folder gets no separator, so the name stays relative to the current directory instead
  // of pointing at the root.
  if (!path.empty() && path.back() != platform::kSeparator && path.back() != '/') path += platform::kSeparator;
  return path + std::string(name);
}

bool SameFolder(const std::string& a, const std::string& b) {
  platform::FileIdentity first, second;
  // An empty `b` means no company was given; a folder whose identity cannot be read counts as
  // different.
  return !b.empty() && platform::IdentityOf(a, first) == platform::kOk &&
         platform::IdentityOf(b, second) == platform::kOk && first == second;
}

}  // namespace

std::string FolderToOpen(const std::string& path) {
  const std::size_t slash = path.find_last_of(platform::kSeparators);
  if (slash == std::string::npos) return ".";
  std::string folder = path.substr(0, slash + 1);
  // "data/x.csv" gives "data", while "/x.csv" keeps "/", since a root without its separator would
  // no longer name the root.
  if (folder.size() > 1 && folder != platform::RootOfPath(folder)) folder.pop_back();
  return folder;
}

bool HoldsCompanyFiles(const std::string& folder) {
  for (const datasets::AccountFile file : kAccountFiles) {
    const std::string_view name = datasets::FileName(file);
    // Plain files carry their extension in the name; a fileblock's name needs each of the three
    // added.
    if (!datasets::IsFileBlock(file)) {
      if (platform::FileExists(Inside(folder, name))) return true;
      continue;
    }
    for (const char* extension : {".DAT", ".IX", ".DIA"})
      if (platform::FileExists(Inside(folder, std::string(name) + extension))) return true;
  }
  return false;
}

std::optional<TargetFault> NewFileTargetFault(const std::string& target, const std::string& company_dir) {
  if (platform::IsSymbolicLink(target)) return TargetFault::kLink;
  const std::string folder = FolderToOpen(target);
  if (!platform::DirectoryExists(folder)) return TargetFault::kNoFolder;
  if (SameFolder(folder, company_dir) || HoldsCompanyFiles(folder)) return TargetFault::kDataFolder;
  return std::nullopt;
}

}  // namespace app
