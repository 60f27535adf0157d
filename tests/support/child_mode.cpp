// The registry of child parts and their start (process.h).
#include <cstdio>
#include <map>
#include <string>

#include "platform/console.h"
#include "tests/support/process.h"

namespace test_support {
namespace {

// Maps part names to functions and carries a part's name from parent to child on the command line.
// TEST_CHILD fills the map from static initializers, so the map is a function-local static: it
// exists at the first registration, whichever source file is initialized first. StartChild writes
// the option and name that RunChildFromCommandLine reads in the new process.
std::map<std::string, ChildBody>& Registry() {
  static std::map<std::string, ChildBody> registry;
  return registry;
}

constexpr const char* kChildOption = "--child";

}  // namespace

bool RegisterChild(const char* name, ChildBody body) {
  Registry()[name] = body;
  return true;
}

bool RunChildFromCommandLine(int argc, char** argv, int& status) {
  const std::vector<std::string> args = platform::CommandLineArguments(argc, argv);
  if (args.size() < 2 || args[0] != kChildOption) return false;
  const auto found = Registry().find(args[1]);
  if (found == Registry().end()) {
    // An unknown name still returns true, so main exits with 126 instead of running the tests.
    std::fprintf(stderr, "no child part named %s\n", args[1].c_str());
    status = 126;
    return true;
  }
  status = found->second(std::vector<std::string>(args.begin() + 2, args.end()));
  std::fflush(nullptr);
  return true;
}

std::unique_ptr<Process> StartChild(const std::string& name, const std::vector<std::string>& args,
                                    unsigned limit_seconds) {
  std::vector<std::string> command = {kChildOption, name};
  command.insert(command.end(), args.begin(), args.end());
  ProcessOptions options;
  options.pipes = true;
  options.limit_seconds = limit_seconds;
  return std::make_unique<Process>(SelfProgram(), command, options);
}

}  // namespace test_support
