// A file layer that passes every call to the real one: the base of the test
// wrappers that watch, count, fail or record some of the calls a program
// makes (a wrapper overrides only those and calls the base for the rest).
#pragma once

#include <string>

#include "platform/files.h"

namespace test_support {

// Each method makes exactly one call to the same method of the real layer and hands back its code
// unchanged. No method goes through another, so an override catches only calls made to that very
// method.
class ForwardingFiles : public platform::Files {
 public:
  // Binds to RealFiles() rather than to whatever SetFiles installed, so a wrapper that is itself
  // installed does not forward to itself.
  ForwardingFiles() : real_(platform::RealFiles()) {}

  // The handle put in `out` is the real layer's own, so a wrapper can key its notes by it, as
  // StoppingFiles does.
  std::uint32_t Open(const std::string& name, platform::Access access, platform::Share share,
                     platform::FileHandle& out) override {
    return real_.Open(name, access, share, out);
  }
  std::uint32_t Create(const std::string& name, platform::FileHandle& out) override { return real_.Create(name, out); }
  // Does not pass through Create: a wrapper that tracks new files by overriding Create alone
  // misses these.
  std::uint32_t CreateNew(const std::string& name, platform::FileHandle& out) override {
    return real_.CreateNew(name, out);
  }
  std::uint32_t Close(platform::FileHandle h) override { return real_.Close(h); }
  std::uint32_t ReadAt(platform::FileHandle h, std::int64_t offset, void* buffer, std::size_t n,
                       std::size_t& done) override {
    return real_.ReadAt(h, offset, buffer, n, done);
  }
  // `done` is filled in by the real layer; an override that returns without forwarding has to set
  // it itself.
  std::uint32_t WriteAt(platform::FileHandle h, std::int64_t offset, const void* data, std::size_t n,
                        std::size_t& done) override {
    return real_.WriteAt(h, offset, data, n, done);
  }
  // Changes a file without a WriteAt, so a wrapper counting writes overrides both.
  std::uint32_t Truncate(platform::FileHandle h, std::int64_t size) override { return real_.Truncate(h, size); }
  std::uint32_t Size(platform::FileHandle h, std::int64_t& size) override { return real_.Size(h, size); }
  std::uint32_t Flush(platform::FileHandle h) override { return real_.Flush(h); }
  std::uint32_t Lock(platform::FileHandle h, std::int64_t offset, std::int64_t length) override {
    return real_.Lock(h, offset, length);
  }
  std::uint32_t Unlock(platform::FileHandle h, std::int64_t offset, std::int64_t length) override {
    return real_.Unlock(h, offset, length);
  }
  std::uint32_t Delete(const std::string& name) override { return real_.Delete(name); }
  std::uint32_t Rename(const std::string& from, const std::string& to) override { return real_.Rename(from, to); }
  std::uint32_t Replace(const std::string& from, const std::string& to) override { return real_.Replace(from, to); }
  std::uint32_t Copy(const std::string& from, const std::string& to, bool fail_if_exists) override {
    return real_.Copy(from, to, fail_if_exists);
  }
  std::uint32_t FlushFolder(const std::string& folder) override { return real_.FlushFolder(folder); }

 protected:
  // A reference, not owned; protected so that overrides can forward through it directly.
  platform::Files& real_;
};

}  // namespace test_support
