// A file layer for fault injection and observation: it forwards every call to
// the real one, records what the engine asked for (which file, which call,
// offset and length), and lets a test fail a chosen call or stop the process
// there.
//
// Installed for the lifetime of the object; files are told apart by their
// extension ("DAT", "IX", "DIA").
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/files.h"

namespace isam_test {

enum class Op { kRead, kWrite, kTruncate, kFlush, kLock, kUnlock };

struct FileCall {
  Op op;
  std::string file;  // extension of the file: "DAT", "IX" or "DIA"
  std::int64_t offset = 0;
  std::int64_t length = 0;
};

class FaultFiles : public platform::Files {
 public:
  FaultFiles() : real_(platform::RealFiles()) { previous_ = platform::SetFiles(this); }
  ~FaultFiles() override { platform::SetFiles(previous_ == &real_ ? nullptr : previous_); }
  FaultFiles(const FaultFiles&) = delete;
  FaultFiles& operator=(const FaultFiles&) = delete;

  // Asked before each recorded call; a non-zero Windows error number makes the
  // call fail with it without reaching the file. It may also stop the process.
  std::function<std::uint32_t(const FileCall&)> before;
  // Every call made while recording is on.
  std::vector<FileCall> calls;
  bool recording = true;

  std::vector<FileCall> Calls(Op op, const std::string& file) const {
    std::vector<FileCall> out;
    for (const FileCall& c : calls)
      if (c.op == op && c.file == file) out.push_back(c);
    return out;
  }

  std::uint32_t Open(const std::string& name, platform::Access access, platform::Share share,
                     platform::FileHandle& out) override {
    const std::uint32_t e = real_.Open(name, access, share, out);
    if (e == 0) names_[out] = Extension(name);
    return e;
  }
  std::uint32_t Create(const std::string& name, platform::FileHandle& out) override {
    const std::uint32_t e = real_.Create(name, out);
    if (e == 0) names_[out] = Extension(name);
    return e;
  }
  std::uint32_t Close(platform::FileHandle h) override {
    names_.erase(h);
    return real_.Close(h);
  }
  std::uint32_t ReadAt(platform::FileHandle h, std::int64_t offset, void* buffer, std::size_t n,
                       std::size_t& done) override {
    done = 0;
    if (const std::uint32_t e = Ask(Op::kRead, h, offset, static_cast<std::int64_t>(n))) return e;
    return real_.ReadAt(h, offset, buffer, n, done);
  }
  std::uint32_t WriteAt(platform::FileHandle h, std::int64_t offset, const void* data, std::size_t n,
                        std::size_t& done) override {
    done = 0;
    if (const std::uint32_t e = Ask(Op::kWrite, h, offset, static_cast<std::int64_t>(n))) return e;
    return real_.WriteAt(h, offset, data, n, done);
  }
  std::uint32_t Truncate(platform::FileHandle h, std::int64_t size) override {
    if (const std::uint32_t e = Ask(Op::kTruncate, h, size, 0)) return e;
    return real_.Truncate(h, size);
  }
  std::uint32_t Size(platform::FileHandle h, std::int64_t& size) override { return real_.Size(h, size); }
  std::uint32_t Flush(platform::FileHandle h) override {
    if (const std::uint32_t e = Ask(Op::kFlush, h, 0, 0)) return e;
    return real_.Flush(h);
  }
  std::uint32_t Lock(platform::FileHandle h, std::int64_t offset, std::int64_t length) override {
    if (const std::uint32_t e = Ask(Op::kLock, h, offset, length)) return e;
    return real_.Lock(h, offset, length);
  }
  std::uint32_t Unlock(platform::FileHandle h, std::int64_t offset, std::int64_t length) override {
    if (const std::uint32_t e = Ask(Op::kUnlock, h, offset, length)) return e;
    return real_.Unlock(h, offset, length);
  }
  std::uint32_t Delete(const std::string& name) override { return real_.Delete(name); }
  std::uint32_t Rename(const std::string& from, const std::string& to) override { return real_.Rename(from, to); }
  std::uint32_t Copy(const std::string& from, const std::string& to, bool fail_if_exists) override {
    return real_.Copy(from, to, fail_if_exists);
  }

 private:
  static std::string Extension(const std::string& name) {
    const std::size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
  }
  std::uint32_t Ask(Op op, platform::FileHandle h, std::int64_t offset, std::int64_t length) {
    auto it = names_.find(h);
    const FileCall call{op, it == names_.end() ? std::string() : it->second, offset, length};
    if (recording) calls.push_back(call);
    return before ? before(call) : 0;
  }

  platform::Files& real_;
  platform::Files* previous_ = nullptr;
  std::map<platform::FileHandle, std::string> names_;
};

}  // namespace isam_test
