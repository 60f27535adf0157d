// A sound fileblock made by the engine itself, for the tests of the restore
// (which puts back only a data and index pair that fit together).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "isam/isam.h"

namespace test_support {

// Makes "MADE" (.DAT, .IX, .DIA) in the current folder: `records` records of
// 40 zero bytes and one unique key of 10 bytes, each record's number. The
// engine is started for it and stopped again.
inline void MakeSoundFileBlock(int records) {
  EXPECT_GT(IsamInit(0, 16), 0);
  KeySpecification keys;
  keys.Set(1, 10, false);
  IsamCreateFileBlock("MADE", 40, 1, keys);
  FileBlock* fb = nullptr;
  IsamOpenFileBlock(fb, "MADE", false, false, false, false);
  for (int i = 1; i <= records; ++i) {
    std::vector<std::uint8_t> record(40, 0);
    std::int32_t n = 0;
    IsamAddRecord(fb, n, record.data(), record.size());
    IsamAddKey(fb, 1, n, std::to_string(n));
  }
  IsamCloseFileBlock(fb);
  IsamExit();
}

}  // namespace test_support
