// The process-wide choice between the real file services and a test's wrapper;
// the real services come from the operating system's side of the layer.
#include "platform/files.h"

namespace platform {
namespace {

Files* g_files = nullptr;  // nullptr: the real services

}  // namespace

// Wrappers that do not intercept the replacing rename forward it to the real services.
std::uint32_t Files::Replace(const std::string& from, const std::string& to) { return RealFiles().Replace(from, to); }

std::uint32_t Files::FlushFolder(const std::string& folder) { return RealFiles().FlushFolder(folder); }

std::uint32_t Files::CreateNew(const std::string& name, FileHandle& out) { return RealFiles().CreateNew(name, out); }

Files& files() { return g_files != nullptr ? *g_files : RealFiles(); }

Files* SetFiles(Files* replacement) {
  Files* previous = &files();
  g_files = replacement;
  return previous;
}

}  // namespace platform
