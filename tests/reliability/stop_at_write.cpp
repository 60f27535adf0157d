// Linked into a copy of impvnd-cli: with IMPVND_STOP_AFTER_WRITES=N in the
// environment, the process kills itself with SIGKILL just before its write
// number N + 1 to a file of the vendor fileblock ("APFILE01.DAT", ".IX",
// ".DIA"), so a test can stop a writer at exactly that point of its work.
// Writes that went out before stay as they are (the system's file cache
// keeps them), as with a process that is killed.
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <string>

#include "platform/files.h"
#include "tests/support/forwarding_files.h"

namespace {

bool IsVendorFile(const std::string& name) {
  const std::size_t slash = name.find_last_of(platform::kSeparator);
  const std::string bare = slash == std::string::npos ? name : name.substr(slash + 1);
  return bare.rfind("APFILE01.", 0) == 0;
}

class StoppingFiles final : public test_support::ForwardingFiles {
 public:
  explicit StoppingFiles(long writes_allowed) : left_(writes_allowed) {}

  std::uint32_t Open(const std::string& name, platform::Access access, platform::Share share,
                     platform::FileHandle& out) override {
    const std::uint32_t e = real_.Open(name, access, share, out);
    if (e == platform::kOk) watched_[out] = IsVendorFile(name);
    return e;
  }
  std::uint32_t Create(const std::string& name, platform::FileHandle& out) override {
    const std::uint32_t e = real_.Create(name, out);
    if (e == platform::kOk) watched_[out] = IsVendorFile(name);
    return e;
  }
  std::uint32_t Close(platform::FileHandle h) override {
    watched_.erase(h);
    return real_.Close(h);
  }
  std::uint32_t WriteAt(platform::FileHandle h, std::int64_t offset, const void* data, std::size_t n,
                        std::size_t& done) override {
    CountWrite(h);
    return real_.WriteAt(h, offset, data, n, done);
  }
  std::uint32_t Truncate(platform::FileHandle h, std::int64_t size) override {
    CountWrite(h);
    return real_.Truncate(h, size);
  }

 private:
  void CountWrite(platform::FileHandle h) {
    const auto it = watched_.find(h);
    if (it == watched_.end() || !it->second) return;
    if (left_-- == 0) ::kill(::getpid(), SIGKILL);
  }

  long left_;
  std::map<platform::FileHandle, bool> watched_;
};

// Installed before main runs, for the whole life of the process.
const bool installed = [] {
  const char* text = std::getenv("IMPVND_STOP_AFTER_WRITES");
  if (text == nullptr) return false;
  static StoppingFiles files(std::atol(text));
  platform::SetFiles(&files);
  return true;
}();

}  // namespace
