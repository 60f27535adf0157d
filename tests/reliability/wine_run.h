// The Windows build's programs run from the Linux tests under Wine, with the
// environment of scripts/wine-env.sh (its prefix in build-win/wine, no debug
// output, the Thai locale). Without the Windows build (scripts/build-windows.sh)
// or without Wine, the tests that need them are skipped.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/text.h"
#include "tests/reliability/company_run.h"

namespace reliability {

inline const fs::path kWindowsBuild = fs::path(IMPVND_SOURCE_DIR) / "build-win";

class WineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* candidate : {"/usr/bin/wine", "/usr/lib/wine/wine64", "/usr/bin/wine64"}) {
      if (wine_.empty() && fs::exists(candidate)) wine_ = candidate;
    }
    if (wine_.empty() || !fs::exists(kWindowsBuild / "bin" / "impvnd-cli.exe") ||
        !fs::exists(kWindowsBuild / "wine" / "system.reg")) {
      GTEST_SKIP() << "no Windows build (scripts/build-windows.sh) or no Wine";
    }
    // Inherited by the started programs.
    ::setenv("WINEPREFIX", (kWindowsBuild / "wine").c_str(), 1);
    ::setenv("WINEDEBUG", "-all", 1);
    ::setenv("WINEARCH", "win64", 1);
    ::setenv("WINEDLLOVERRIDES", "mscoree,mshtml=;winemenubuilder.exe=d", 1);
    ::setenv("LC_ALL", "th_TH.UTF-8", 1);
  }

  // A Linux path as a Windows program under Wine names it (drive Z:).
  static std::string OnZ(const fs::path& path) { return "Z:" + path.string(); }

  // Starts build-win/<folder>/<program> under Wine in the scratch folder.
  pid_t StartWindows(const Scratch& scratch, const std::string& program, const std::vector<std::string>& args,
                     const std::string& tag, const std::string& folder = "bin") const {
    std::vector<std::string> command = {(kWindowsBuild / folder / program).string()};
    command.insert(command.end(), args.begin(), args.end());
    return scratch.Start(wine_, command, tag, 600);
  }
  Outcome RunWindows(const Scratch& scratch, const std::string& program, const std::vector<std::string>& args,
                     const std::string& tag) const {
    return WaitWindows(scratch, StartWindows(scratch, program, args, tag), tag);
  }
  // Waits for a Windows program and reads its output as UTF-8. Output
  // redirected to a file is in the console's code page (platform/console.h),
  // which the prefix's Thai locale makes 874.
  static Outcome WaitWindows(const Scratch& scratch, pid_t pid, const std::string& tag) {
    Outcome outcome = scratch.Wait(pid, tag);
    outcome.out = platform::Cp874ToUtf8(outcome.out);
    outcome.err = platform::Cp874ToUtf8(outcome.err);
    return outcome;
  }

  std::string wine_;
};

// A Windows program's standard output in text mode ends its lines with CR LF.
inline std::string WithoutCr(std::string text) {
  std::erase(text, '\r');
  return text;
}

}  // namespace reliability
