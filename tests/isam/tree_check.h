// Runs the fileblock checker (the one fbcheck runs) and fails the test with its findings.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine_fixture.h"
#include "isam/checker.h"

namespace isam_test {

inline void ExpectSoundBytes(const std::string& base, const std::vector<std::uint8_t>& data,
                             const std::vector<std::uint8_t>& index) {
  const isam::CheckReport report = isam::CheckFileBlockBytes(
      base, std::string_view(reinterpret_cast<const char*>(data.data()), data.size()),
      std::string_view(reinterpret_cast<const char*>(index.data()), index.size()));
  EXPECT_TRUE(report.Sound()) << report.unreadable << (report.faults.empty() ? "" : report.faults.front());
}

// A closed fileblock, from its files.
inline void ExpectSoundFileBlock(const std::string& base) {
  ExpectSoundBytes(base, ReadBytes(base + ".DAT"), ReadBytes(base + ".IX"));
}

// An open fileblock, read through the engine's handles (it holds the files
// without sharing). REQUIRES: the fileblock flushed.
inline void ExpectSoundFileBlock(const FileBlock& fb, const std::string& base) {
  ExpectSoundBytes(base, HeldBytes(fb.data), HeldBytes(fb.index));
}

}  // namespace isam_test
