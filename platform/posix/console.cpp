// The command line and the console on Linux: UTF-8 bytes both ways.
#include "platform/console.h"

#include <cstdlib>
#include <string_view>

#include "platform/text.h"

namespace platform {

// Turns the arguments after the program name into code page 874 and judges the user's language
// from the locale variables.
std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(Utf8ToCp874(argv[i]));
  return args;
}

void PrepareConsoleOutput() {}

void PrepareParentConsoleOutput() {}

bool UserLanguageIsThai() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    // An empty variable counts as unset; the first non-empty one decides alone.
    if (value == nullptr || *value == '\0') continue;
    const std::string_view locale(value);
    // "th_TH.UTF-8" matches, "tha" does not.
    return locale.substr(0, 2) == "th" && (locale.size() == 2 || locale[2] == '_' || locale[2] == '.');
  }
  return false;
}

}  // namespace platform
