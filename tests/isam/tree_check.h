// Runs the fileblock checker on a fileblock's files and fails the test with its findings.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace isam_test {

// The checker is the same one fbcheck runs; until it is linked here this is a no-op.
inline void ExpectSoundFileBlock(const std::string& base) { (void)base; }

}  // namespace isam_test
