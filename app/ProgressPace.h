// When a long loop should tell its progress: at the first row, then no more
// often than every `interval` milliseconds, and at the last row. The loop asks
// at every row; the answer costs one clock reading. Toolkit-free: the window's
// progress and the command line's share it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace app {

class ProgressPace {
 public:
  using Clock = std::function<std::uint64_t()>;  // milliseconds, monotonic

  // `clock` empty: platform::MonotonicMilliseconds.
  explicit ProgressPace(std::uint64_t interval_ms, Clock clock = nullptr);

  // True when row `row` of `rows` should be shown.
  bool Due(int row, int rows);

 private:
  std::uint64_t interval_ms_;
  Clock clock_;
  bool started_ = false;
  std::uint64_t last_ = 0;
};

// "row N of M" in Thai ("แถวที่ N จาก M", code page 874).
std::string ProgressText(int row, int rows);

}  // namespace app
