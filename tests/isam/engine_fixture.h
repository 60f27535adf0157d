// A temporary directory and a started engine for each test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "isam/engine_file.h"
#include "isam/fileblock.h"
#include "isam/isam.h"
#include "platform/files.h"

namespace isam_test {

inline std::vector<std::uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The whole of a file the engine holds open, read through the engine's own
// handle. Outside network use the engine opens its files without sharing, and
// Windows then refuses every other open of them; this read works on both systems.
inline std::vector<std::uint8_t> HeldBytes(const isam::EngineFile& file) {
  platform::Files& real = platform::RealFiles();
  std::int64_t size = 0;
  EXPECT_EQ(real.Size(file.handle, size), 0u) << file.name;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  std::size_t done = 0;
  EXPECT_EQ(real.ReadAt(file.handle, 0, bytes.data(), bytes.size(), done), 0u) << file.name;
  bytes.resize(done);
  return bytes;
}

inline void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A create leaves a fileblock that exists alone (it opens what another
// program made); a test that makes one again first removes its files.
inline void RemoveFileBlock(const std::string& base) {
  for (const char* ext : {".DAT", ".IX", ".DIA"}) std::filesystem::remove(base + ext);
}

inline std::int32_t I32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::int32_t>(b.at(at) | b.at(at + 1) << 8 | b.at(at + 2) << 16 |
                                   static_cast<std::uint32_t>(b.at(at + 3)) << 24);
}
inline int U16(const std::vector<std::uint8_t>& b, std::size_t at) { return b.at(at) | b.at(at + 1) << 8; }

// Key strings of fixed width that sort as their numbers.
inline std::string NumberKey(int i, int width = 6) {
  std::string s = std::to_string(i);
  return std::string(static_cast<std::size_t>(width) - s.size(), '0') + s;
}

// A new empty folder under the system's temporary folder.
inline std::string NewScratchFolder() {
  std::random_device random;
  const auto base = std::filesystem::temp_directory_path();
  for (;;) {
    const auto candidate = base / ("isam" + std::to_string(random()));
    if (std::filesystem::create_directory(candidate)) return candidate.string();
  }
}

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = NewScratchFolder();
    ASSERT_GT(IsamInit(0, 64), 0);
  }
  void TearDown() override {
    IsamExit();
    std::filesystem::remove_all(dir_);
  }
  std::string Base(const std::string& name = "FB") const { return dir_ + "/" + name; }

  // Creates and opens a fileblock with the given keys (length, duplicates).
  FileBlock* CreateOpen(std::int32_t record_length, std::vector<std::pair<int, bool>> keys,
                        const std::string& name = "FB") {
    KeySpecification key_spec;
    for (std::size_t i = 0; i < keys.size(); ++i)
      key_spec.Set(static_cast<int>(i + 1), static_cast<std::uint8_t>(keys[i].first), keys[i].second);
    RemoveFileBlock(Base(name));
    IsamCreateFileBlock(Base(name), record_length, static_cast<std::uint16_t>(keys.size()), key_spec);
    EXPECT_TRUE(IsamSuccess) << IsamErrorCode;
    FileBlock* fb = nullptr;
    IsamOpenFileBlock(fb, Base(name), false, false, false, false);
    EXPECT_TRUE(IsamSuccess) << IsamErrorCode;
    return fb;
  }

  void Reopen(FileBlock*& fb, const std::string& name = "FB") {
    IsamCloseFileBlock(fb);
    ASSERT_TRUE(IsamSuccess) << IsamErrorCode;
    IsamOpenFileBlock(fb, Base(name), false, false, false, false);
    ASSERT_TRUE(IsamSuccess) << IsamErrorCode;
  }

  // Every entry of index k in key order, read through the engine.
  std::vector<std::pair<std::string, std::int32_t>> List(FileBlock* fb, int k) {
    std::vector<std::pair<std::string, std::int32_t>> out;
    std::string key;
    std::int32_t n = 0;
    SearchKeyPath(fb, k, key, n);
    for (;;) {
      NextKeyStep(fb, k, n, key);
      if (!IsamSuccess) break;
      out.emplace_back(key, n);
    }
    EXPECT_EQ(IsamErrorCode, 10250);
    return out;
  }

  std::string dir_;
};

}  // namespace isam_test
