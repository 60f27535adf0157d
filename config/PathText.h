// Joining folder paths and names with the native separator.
#pragma once

#include <string>

#include "platform/files.h"

namespace config {

// `folder` + separator + `name`, without doubling a separator that `folder`
// already ends in (a root folder "/" gives "/name"). An empty folder stands for
// the root, as an empty drive path does on the suite's home platform.
inline std::string JoinPath(const std::string& folder, const std::string& name) {
  if (!folder.empty() && folder.back() == platform::kSeparator) return folder + name;
  return folder + platform::kSeparator + name;
}

// `folder` ending in exactly one separator (a root stays "/").
inline std::string WithTrailingSeparator(const std::string& folder) {
  if (!folder.empty() && folder.back() == platform::kSeparator) return folder;
  return folder + platform::kSeparator;
}

}  // namespace config
