// A fresh temporary folder for one test, removed afterwards, with the
// process's current directory and the process-wide settings and paths put
// back as they were.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "config/MyConfig.h"
#include "config/StartupFolders.h"
#include "tests/support/native_path.h"

namespace testing_support {

namespace fs = std::filesystem;

class TempFolder {
 public:
  TempFolder() : saved_cwd_(fs::current_path()), saved_settings_(config::settings()), saved_paths_(config::paths()) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("impvnd_") + info->test_suite_name() + "_" + info->name();
    for (char& c : name)
      if (c == '/') c = '_';
    // A random part keeps two build trees running the same test apart.
    path_ = fs::temp_directory_path() / (name + "_" + std::to_string(std::random_device{}()));
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~TempFolder() {
    fs::current_path(saved_cwd_);
    config::settings() = saved_settings_;
    config::paths() = saved_paths_;
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const fs::path& path() const { return path_; }
  std::string str() const { return path_.string(); }
  // `name` may name a path below the folder with "/"; it is given with the
  // system's separator, as the program builds its paths.
  std::string operator/(const std::string& name) const { return (path_ / NativePath(name)).string(); }

 private:
  fs::path path_;
  fs::path saved_cwd_;
  config::Settings saved_settings_;
  config::StartupPaths saved_paths_;
};

// Writes raw bytes.
inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Writes lines ended by CR LF.
inline void WriteLines(const std::string& path, const std::vector<std::string>& lines) {
  std::string bytes;
  for (const auto& line : lines) bytes += line + "\r\n";
  WriteFile(path, bytes);
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The lines of a CR LF file; fails the test when a line lacks its CR.
inline std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> lines;
  const std::string bytes = ReadFile(path);
  std::size_t start = 0;
  while (start < bytes.size()) {
    const std::size_t lf = bytes.find('\n', start);
    EXPECT_NE(lf, std::string::npos) << "last line without CR LF in " << path;
    if (lf == std::string::npos) break;
    EXPECT_TRUE(lf > start && bytes[lf - 1] == '\r') << "line without CR in " << path;
    lines.push_back(bytes.substr(start, lf - start - 1));
    start = lf + 1;
  }
  return lines;
}

}  // namespace testing_support
