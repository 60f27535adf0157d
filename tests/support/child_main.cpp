// The main of a test program with child parts: "--child NAME ARGS..." runs
// that part (process.h); anything else runs the tests.
#include <gtest/gtest.h>

#include "tests/support/process.h"

int main(int argc, char** argv) {
  int status = 0;
  if (test_support::RunChildFromCommandLine(argc, argv, status)) return status;
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
