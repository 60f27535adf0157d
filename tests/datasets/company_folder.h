// Test helpers: a temporary company folder made current for the test, the
// date of the run fixed, file contents read and written back, and a file
// layer that fails chosen calls.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "datasets/Conversions.h"
#include "platform/files.h"

namespace datasets_test {

using ByteString = std::vector<std::uint8_t>;

// Code page 874 text of a UTF-8 literal.
std::string Thai(const char* utf8);

// `n` bytes of a repeating pattern that starts at `seed`, so that every
// record of a fixture file is told apart.
ByteString Pattern(std::size_t n, std::uint8_t seed);

// A fresh folder, current for the life of the fixture; today is 5 January 2024.
class CompanyFolder : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::filesystem::path Path(const std::string& name) const { return folder_ / name; }
  bool Exists(const std::string& name) const { return std::filesystem::exists(Path(name)); }
  ByteString Read(const std::string& name) const;
  void Write(const std::string& name, const ByteString& bytes) const;

 private:
  std::filesystem::path folder_;
  std::string previous_directory_;
  datasets::DateSource previous_source_;
};

// Forwards to the real files and fails the calls it is told to, by file name.
// A temporary file written for `name` ("<name>~" and a suffix) counts as
// `name`, so that failing the writes of a file also fails its rewrites.
class FaultyFiles : public platform::Files {
 public:
  FaultyFiles();
  ~FaultyFiles() override;

  // The next `times` opens of `name` fail with `code` (-1: every open).
  void FailOpen(const std::string& name, std::uint32_t code, int times);
  // Every read or write through a handle of `name` fails with `code`.
  void FailReads(const std::string& name, std::uint32_t code) { failing_reads_[name] = code; }
  void FailWrites(const std::string& name, std::uint32_t code) { failing_writes_[name] = code; }
  int open_calls(const std::string& name) const;
  // The next `times` moves (rename or replace) of a file into `name` fail
  // with `code` (-1: every one); the temporary file is not moved.
  void FailMoves(const std::string& name, std::uint32_t code, int times) { move_failures_[name] = {code, times}; }
  int move_calls(const std::string& name) const;

  std::uint32_t Open(const std::string& name, platform::Access access, platform::Share share,
                     platform::FileHandle& out) override;
  std::uint32_t Create(const std::string& name, platform::FileHandle& out) override;
  std::uint32_t Close(platform::FileHandle h) override;
  std::uint32_t ReadAt(platform::FileHandle h, std::int64_t offset, void* buffer, std::size_t n,
                       std::size_t& done) override;
  std::uint32_t WriteAt(platform::FileHandle h, std::int64_t offset, const void* data, std::size_t n,
                        std::size_t& done) override;
  std::uint32_t Truncate(platform::FileHandle h, std::int64_t size) override;
  std::uint32_t Size(platform::FileHandle h, std::int64_t& size) override;
  std::uint32_t Flush(platform::FileHandle h) override;
  std::uint32_t Lock(platform::FileHandle h, std::int64_t offset, std::int64_t length) override;
  std::uint32_t Unlock(platform::FileHandle h, std::int64_t offset, std::int64_t length) override;
  std::uint32_t Delete(const std::string& name) override;
  std::uint32_t Rename(const std::string& from, const std::string& to) override;
  std::uint32_t Replace(const std::string& from, const std::string& to) override;
  std::uint32_t Copy(const std::string& from, const std::string& to, bool fail_if_exists) override;

 private:
  struct OpenFailure {
    std::uint32_t code;
    int times;
  };
  std::uint32_t Failing(const std::map<std::string, std::uint32_t>& table, platform::FileHandle h) const;

  platform::Files* previous_;
  platform::Files& real_;
  static std::string TargetOf(const std::string& name);
  std::uint32_t FailingMove(const std::string& to);

  std::map<std::string, OpenFailure> open_failures_;
  std::map<std::string, OpenFailure> move_failures_;
  std::map<std::string, int> move_calls_;
  std::map<std::string, std::uint32_t> failing_reads_;
  std::map<std::string, std::uint32_t> failing_writes_;
  std::map<std::string, int> open_calls_;
  std::map<platform::FileHandle, std::string> names_;
};

}  // namespace datasets_test
