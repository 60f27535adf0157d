// The fuzz targets' inputs as regression cases: every file of the seed corpus
// (fuzz/corpus/<target>/) and every input a fuzzer once found a fault with
// (fuzz/regressions/<target>/) runs through the target's own code, with its
// properties, in the normal test suite. A fault makes the program abort with
// the broken property and the input's name on standard error.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/fuzz_target.h"

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> InputsOf(const std::string& target) {
  std::vector<fs::path> inputs;
  for (const char* folder : {"corpus", "regressions"}) {
    const fs::path dir = fs::path(IMPVND_SOURCE_DIR) / "fuzz" / folder / target;
    if (!fs::is_directory(dir)) continue;
    for (const auto& entry : fs::directory_iterator(dir))
      if (entry.is_regular_file() && entry.path().filename() != "README.md") inputs.push_back(entry.path());
  }
  std::sort(inputs.begin(), inputs.end());
  return inputs;
}

class FuzzRegressionTest : public ::testing::TestWithParam<const char*> {};

TEST_P(FuzzRegressionTest, KeptInputsRunClean) {
  const auto found = fuzz::Targets().find(GetParam());
  ASSERT_NE(found, fuzz::Targets().end()) << "no fuzz target named " << GetParam();
  const std::vector<fs::path> inputs = InputsOf(GetParam());
  EXPECT_FALSE(inputs.empty()) << "no seed corpus for " << GetParam();
  for (const fs::path& input : inputs) {
    std::ifstream in(input, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::cerr << "[ input    ] " << input.string() << std::endl;  // named before a fault can abort
    found->second(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  }
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzRegressionTest,
                         ::testing::Values("sheet", "user_settings", "install_settings", "company_list",
                                           "message_file", "fileblock"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
