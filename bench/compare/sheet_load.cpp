// bench-sheet-load: how fast the sheet grid takes a sheet in.
//
//   bench-sheet-load SHEET [RUNS]
//
// Loads SHEET into a fresh app::SheetGrid and runs the header check, RUNS
// times (default 5), and prints one line:
//
//   bytes=.. rows=.. cols=.. header=accepted|rejected load_us_median=.. load_us_min=.. load_us_max=.. mb_per_s=..
//
// MB/s is the file size (10^6 bytes) over the median time of load plus
// check. The file is read once before timing, so the numbers are those of a
// sheet in the page cache, as right after the user saved it. Exit status 1
// when the header is rejected.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/SheetGrid.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench-sheet-load SHEET [RUNS]\n");
    return 2;
  }
  const std::string path = argv[1];
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  std::ifstream warm(path, std::ios::binary);
  const std::string whole((std::istreambuf_iterator<char>(warm)), std::istreambuf_iterator<char>());
  const long long bytes = static_cast<long long>(whole.size());
  std::vector<double> micros;
  bool accepted = false;
  int rows = 0, cols = 0;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    app::SheetGrid grid;
    grid.LoadFromFile(path);
    accepted = app::SheetHeaderAccepted(grid);
    const auto end = std::chrono::steady_clock::now();
    rows = grid.RowCount();
    cols = grid.ColCount();
    micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
  }
  std::vector<double> sorted = micros;
  std::sort(sorted.begin(), sorted.end());
  const double median = sorted[sorted.size() / 2];
  std::printf("bytes=%lld rows=%d cols=%d header=%s load_us_median=%.0f load_us_min=%.0f load_us_max=%.0f "
              "mb_per_s=%.1f\n",
              bytes, rows, cols, accepted ? "accepted" : "rejected", median, sorted.front(), sorted.back(),
              median > 0 ? static_cast<double>(bytes) / median : 0.0);
  return accepted ? 0 : 1;
}
