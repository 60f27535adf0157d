// Runs the fileblock checker (the one fbcheck runs) and fails the test with its findings.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine_fixture.h"
#include "isam/checker.h"

namespace isam_test {

// Reads the files directly: the engine holds them without sharing while open.
// REQUIRES: the fileblock flushed or closed.
inline void ExpectSoundFileBlock(const std::string& base) {
  const auto data = ReadBytes(base + ".DAT");
  const auto index = ReadBytes(base + ".IX");
  const isam::CheckReport report = isam::CheckFileBlockBytes(
      base, std::string_view(reinterpret_cast<const char*>(data.data()), data.size()),
      std::string_view(reinterpret_cast<const char*>(index.data()), index.size()));
  EXPECT_TRUE(report.Sound()) << report.unreadable << (report.faults.empty() ? "" : report.faults.front());
}

}  // namespace isam_test
