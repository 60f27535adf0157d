// The command line and the console on Linux: UTF-8 bytes both ways.
#include "platform/console.h"

#include "platform/text.h"

namespace platform {

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(Utf8ToCp874(argv[i]));
  return args;
}

void PrepareConsoleOutput() {}

}  // namespace platform
