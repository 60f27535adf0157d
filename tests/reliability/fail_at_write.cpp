// Linked into a copy of impvnd-cli: a disk or a shared folder that fails a
// write while the program goes on. With IMPVND_FAIL_AT_WRITE=N in the
// environment, change number N (counted from 0) to a file of the vendor
// fileblock ("APFILE01.DAT", ".IX", ".DIA", and the repair's copies and
// temporaries whose names start with "APFILE01") fails without reaching the
// file; a change is a write, a truncate or a flush. IMPVND_FAIL_MODE=always
// fails every change from then on as well (a share that is gone), anything
// else only that one (a time-out). IMPVND_FAIL_ERROR is the Windows error
// number the failure reports (112 a full disk, 31 a device error as EIO
// gives; 31 by default). When the failure is injected the process writes
// "injected write failure N (FILE)" to its standard error once, so that a test
// knows the fault point was reached.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "platform/files.h"
#include "tests/support/forwarding_files.h"

namespace {

bool IsVendorFile(const std::string& name) {
  const std::size_t slash = name.find_last_of(platform::kSeparators);
  const std::string bare = slash == std::string::npos ? name : name.substr(slash + 1);
  return bare.rfind("APFILE01", 0) == 0;
}

class FailingFiles final : public test_support::ForwardingFiles {
 public:
  FailingFiles(long fail_at, bool always, std::uint32_t error) : fail_at_(fail_at), always_(always), error_(error) {}

  std::uint32_t Open(const std::string& name, platform::Access access, platform::Share share,
                     platform::FileHandle& out) override {
    const std::uint32_t e = real_.Open(name, access, share, out);
    return Watch(name, e, out);
  }
  std::uint32_t Create(const std::string& name, platform::FileHandle& out) override {
    const std::uint32_t e = real_.Create(name, out);
    return Watch(name, e, out);
  }
  std::uint32_t CreateNew(const std::string& name, platform::FileHandle& out) override {
    const std::uint32_t e = real_.CreateNew(name, out);
    return Watch(name, e, out);
  }
  std::uint32_t Close(platform::FileHandle h) override {
    watched_.erase(h);
    return real_.Close(h);
  }
  std::uint32_t WriteAt(platform::FileHandle h, std::int64_t offset, const void* data, std::size_t n,
                        std::size_t& done) override {
    done = 0;
    if (Fails(h)) return error_;
    return real_.WriteAt(h, offset, data, n, done);
  }
  std::uint32_t Truncate(platform::FileHandle h, std::int64_t size) override {
    return Fails(h) ? error_ : real_.Truncate(h, size);
  }
  std::uint32_t Flush(platform::FileHandle h) override { return Fails(h) ? error_ : real_.Flush(h); }

 private:
  std::uint32_t Watch(const std::string& name, std::uint32_t e, platform::FileHandle h) {
    if (e == platform::kOk && IsVendorFile(name)) watched_[h] = name;
    return e;
  }

  bool Fails(platform::FileHandle h) {
    const auto it = watched_.find(h);
    if (it == watched_.end()) return false;
    const long number = count_++;
    if (number < fail_at_ || (number > fail_at_ && !always_)) return false;
    if (number == fail_at_) {
      const std::string line = "injected write failure " + std::to_string(number) + " (" + it->second + ")\n";
      [[maybe_unused]] const ssize_t ignored = ::write(2, line.data(), line.size());
    }
    return true;
  }

  long fail_at_;
  bool always_;
  std::uint32_t error_;
  long count_ = 0;
  std::map<platform::FileHandle, std::string> watched_;  // vendor files only
};

// Installed before main runs, for the whole life of the process.
const bool installed = [] {
  const char* at = std::getenv("IMPVND_FAIL_AT_WRITE");
  if (at == nullptr) return false;
  const char* mode = std::getenv("IMPVND_FAIL_MODE");
  const char* error = std::getenv("IMPVND_FAIL_ERROR");
  static FailingFiles files(std::atol(at), mode != nullptr && std::strcmp(mode, "always") == 0,
                            error != nullptr ? static_cast<std::uint32_t>(std::atol(error)) : 31u);
  platform::SetFiles(&files);
  return true;
}();

}  // namespace
