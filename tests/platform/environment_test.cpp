// Environment, clock, program folder and detached program start.
#include "platform/environment.h"

#include <errno.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/files.h"
#include "platform/text.h"
#include "tests/platform/temp_folder.h"

namespace {

using platform_test::TempFolder;

TEST(EnvironmentTest, VariablesAreConvertedToCodePage874) {
  ::setenv("IMPVND_TEST_VARIABLE", "/home/สมชาย", 1);
  // The variable is set in UTF-8, where each Thai letter takes three bytes; the result holds one
  // byte for each, so 15 bytes become 5.
  EXPECT_EQ(platform::GetEnvironment("IMPVND_TEST_VARIABLE"), "/home/\xCA\xC1\xAA\xD2\xC2");
  ::unsetenv("IMPVND_TEST_VARIABLE");
  EXPECT_EQ(platform::GetEnvironment("IMPVND_TEST_VARIABLE"), std::nullopt);
  EXPECT_EQ(platform::GetEnvironment(""), std::nullopt);
}

TEST(EnvironmentTest, MonotonicClockCoversASleep) {
  const std::uint64_t before = platform::MonotonicMilliseconds();
  platform::SleepMilliseconds(20);
  // Only the lower bound is checked, because a busy machine may sleep longer than asked.
  EXPECT_GE(platform::MonotonicMilliseconds() - before, 20u);
}

TEST(EnvironmentTest, ProgramDirectoryIsTheFolderOfThisTest) {
  // The expected path is canonical, so a build folder reached through a symbolic link still
  // compares equal.
  const std::filesystem::path expected =
      std::filesystem::canonical(std::filesystem::path(IMPVND_BIN_DIR).parent_path() / "tests");
  EXPECT_EQ(platform::ProgramDirectory(), expected.string());
}

TEST(EnvironmentTest, FoldersWithoutABlockDeviceAreNotRemovable) {
  EXPECT_FALSE(platform::IsRemovableDrive("/proc"));
  EXPECT_FALSE(platform::IsRemovableDrive("/no/such/folder"));
  EXPECT_FALSE(platform::IsRemovableDrive(""));
}

TEST(EnvironmentTest, MissingOrUnrunnableProgramsAreReported) {
  TempFolder dir;
  platform_test::WriteWhole(dir.path() / "plain.txt", "not a program");
  ::chmod((dir.path() / "plain.txt").c_str(), 0644);
  EXPECT_EQ(platform::StartDetached("impvnd-no-such-program", {}), platform::kFileNotFound);
  EXPECT_EQ(platform::StartDetached(dir / "missing", {}), platform::kFileNotFound);
  // Mode 0644 has no execute bit, so the system refuses to run the file, even for root.
  EXPECT_EQ(platform::StartDetached(dir / "plain.txt", {}), platform::kAccessDenied);
  EXPECT_EQ(platform::StartDetached("", {}), platform::kFileNotFound);
}

// The started program writes its arguments into a pipe it inherited; the
// end of the pipe tells the test that it has finished, without any waiting.
TEST(EnvironmentTest, StartDetachedPassesArgumentsUnchangedAndLeavesNoChild) {
  int report[2];
  ASSERT_EQ(::pipe(report), 0);
  // printf repeats its format for each argument, and the bar marks where each one ends. The second
  // "sh" in the call below becomes $0 and so is not printed.
  const std::string script = "printf '%s|' \"$@\" >&" + std::to_string(report[1]);
  const std::uint32_t e = platform::StartDetached(
      "sh", {"-c", script, "sh", "two words", "$(touch /tmp/x); rm *", "\xA1\xA2"});
  ::close(report[1]);
  std::string written;
  char buffer[256];
  ssize_t n;
  // read returns 0 only when every write end is closed, so the test must close its own copy first
  // or this loop would never end.
  while ((n = ::read(report[0], buffer, sizeof buffer)) != 0) {
    if (n < 0 && errno == EINTR) continue;
    ASSERT_GT(n, 0);
    written.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(report[0]);
  ASSERT_EQ(e, 0u);
  // The shell text arrives unexpanded, and the two code page 874 bytes arrive as UTF-8.
  EXPECT_EQ(written, "two words|$(touch /tmp/x); rm *|กข|");
  // The intermediate process was reaped and the program is not our child.
  EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
  // ECHILD means there is no child at all; a child still running would have made waitpid return 0.
  EXPECT_EQ(errno, ECHILD);
}

}  // namespace
