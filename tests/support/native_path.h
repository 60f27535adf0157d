// Paths in test expectations are written with "/" between the folders;
// NativePath gives them as the program builds them, with the system's
// separator ("\" on Windows). Expectations that differ between the systems
// beyond the separator say so per system instead.
#pragma once

#include <string>

#include "platform/files.h"

namespace testing_support {

inline std::string NativePath(std::string path) {
  for (char& c : path)
    if (c == '/') c = platform::kSeparator;
  return path;
}

}  // namespace testing_support
