// Environment, time and process services of the operating system.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// An environment variable as code page 874 text; nullopt when it is not set.
std::optional<std::string> GetEnvironment(const std::string& name);

// Sleeps the calling thread.
void SleepMilliseconds(unsigned milliseconds);

// Milliseconds from an arbitrary fixed point (for seeding and elapsed time).
std::uint64_t MonotonicMilliseconds();

// The local wall-clock time, field by field (month and day from 1, the
// year in full). The time zone is read once per process, not at every call.
struct LocalClock {
  int year, month, day, hour, minute, second;
};
LocalClock LocalTimeNow();

// The temporary folder to use when the environment names none: "/tmp" on
// Linux, the system's own answer (GetTempPathW) on Windows.
std::string TemporaryFolderFallback();

// True when `root` (a folder path) lies on a removable block device.
bool IsRemovableDrive(const std::string& root);

// The folder of the running program, without a trailing separator.
std::string ProgramDirectory();

// Starts `program` with the given arguments, each passed as one argument and
// never through a shell; does not wait. Returns 0 or a Windows error number
// (2 when the program is not found, 5 when it may not be run).
std::uint32_t StartDetached(const std::string& program, const std::vector<std::string>& arguments);

}  // namespace platform
