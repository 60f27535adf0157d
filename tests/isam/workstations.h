// Other workstations as real processes, on Linux and on Windows alike: the
// test program started again in its child mode (tests/support/process.h). A
// child opens the fileblock itself, as another workstation would, and talks
// to the test through its pipes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "isam/isam.h"
#include "platform/files.h"
#include "tests/support/process.h"

namespace isam_test {

// Ends a child with a message when a condition fails.
#define CHILD_REQUIRE(cond)                                                                       \
  do {                                                                                            \
    if (!(cond)) {                                                                                \
      std::fprintf(stderr, "child: %s failed at %s:%d (engine code %d)\n", #cond, __FILE__, __LINE__, \
                   static_cast<int>(IsamErrorCode));                                              \
      std::fflush(stderr);                                                                        \
      std::_Exit(3);                                                                              \
    }                                                                                             \
  } while (0)

// A temporary folder for one test, removed with everything in it.
class TempDir {
 public:
  TempDir() : path_(NewScratchFolder()) {}
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + platform::kSeparator + name; }

 private:
  std::string path_;
};

// A byte range as the engine's protocol names it (offset, length).
struct ByteRange {
  std::int64_t offset;
  std::int64_t length;
};

// Another process that holds byte-range locks on a file (as another
// workstation of the suite would) until it is released. Construction returns
// once every range is held; a range that cannot be taken fails the test.
class LockHolder {
 public:
  LockHolder(const std::string& file, const std::vector<ByteRange>& ranges) {
    std::vector<std::string> args = {file};
    for (const ByteRange& r : ranges) {
      args.push_back(std::to_string(r.offset));
      args.push_back(std::to_string(r.length));
    }
    child_ = test_support::StartChild("HoldLocks", args);
    held_ = child_->started() && child_->Receive() == 'L';
    EXPECT_TRUE(held_) << "the helper could not take its locks";
  }
  ~LockHolder() { Release(); }
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;

  bool held() const { return held_; }
  // Lets the helper end; its locks go with it.
  void Release() {
    if (!child_) return;
    child_->CloseInput();
    EXPECT_EQ(child_->Wait(), 0);
    child_.reset();
  }

 private:
  std::unique_ptr<test_support::Process> child_;
  bool held_ = false;
};

}  // namespace isam_test
