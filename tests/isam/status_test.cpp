/*
 * Table-driven checks of two lookups on engine codes. IsamErrorText takes the code as an argument,
 * while IsamErrorGroup takes none and reads the global IsamErrorCode, so the second test sets that
 * global before each call.
 */
#include <gtest/gtest.h>

#include "isam/status.h"

namespace {

struct TextCase {
  const char* name;
  std::int32_t code;
  const char* text;
};

TEST(StatusText, KnownCodesAndRanges) {
  // Codes 9500 to 9899 share one text carrying the code minus 9500, so 9899 gives <399>; 9900
  // already has its own text.
  const TextCase cases[] = {
      {"lowest os error", 9500, "DOS error code <0>"},
      {"os error 2", 9502, "DOS error code <2>"},
      {"highest os error", 9899, "DOS error code <399>"},
      {"path", 9900, "Invalid path name"},
      {"save mode 2", 10002, "Serious I/O error occurred while in save mode"},
      {"save mode 3", 10003, "Serious I/O error occurred while in save mode"},
      {"too few buffers has no text", 10451, ""},
      {"unknown code", 12345, ""},
      {"shared text", 10397, "A lock prevents the operation"},
      {"typo kept", 10360, "No repair during open, because theFileblock is not exclusively used"},
      {"record length", 10020, "Record length less than 22 or more than 2147483647 bytes"},
      {"close lock", 10323, "Close of Fileblock not possible because of a non-removeable lock"},
  };
  for (const auto& c : cases) EXPECT_EQ(IsamErrorText(c.code), c.text) << c.name;
}

TEST(StatusGroup, Classes) {
  const std::pair<std::int32_t, int> cases[] = {
      {0, 0},     {10399, 2}, {9900, 2},  {10250, 1}, {9903, 1}, {10410, 1},
      {10004, 3}, {10010, 4}, {10140, 4}, {10330, 2}, {10306, 2}, {10451, 4},
  };
  for (auto [code, group] : cases) {
    IsamErrorCode = code;
    EXPECT_EQ(IsamErrorGroup(), group) << code;
  }
  // Later tests in this process would otherwise start with 10451, the last row's code.
  IsamErrorCode = 0;
}

}  // namespace
