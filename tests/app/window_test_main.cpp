// The window tests need one QApplication for the whole program; without a
// display they run on the offscreen platform. Started again with
// "--child NAME" the program runs that part instead (another workstation).
#include <gtest/gtest.h>

#include <QApplication>

#include "tests/support/process.h"

int main(int argc, char** argv) {
  int status = 0;
  if (test_support::RunChildFromCommandLine(argc, argv, status)) return status;
  ::testing::InitGoogleTest(&argc, argv);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
