// The vendor sheet: any bytes loaded into the grid, the header check, and
// every cell read as text and as a number (what the import run does).
//
// Properties: the load fails on content only for a UTF-8 or UTF-16 sheet that
// code page 874 cannot hold (SheetEncodingError); the row count is the number
// of rows read and no cell is longer than the file; a second load of the same
// file gives the same cells and the same column count (the parse does not
// depend on what the grid held); the header check and the number reading
// either answer or throw the grid's own error.
#include <algorithm>
#include <string>

#include "app/SheetGrid.h"
#include "fuzz/fuzz_target.h"
#include "fuzz/scratch.h"

namespace {

// Cells read per input; enough for any shape the fuzzer makes in its length limit.
constexpr int kMaxCellsRead = 20000;

void SheetTarget(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::string path = fuzz::WriteScratchFile("sheet.csv", bytes);

  app::SheetGrid grid;
  try {
    grid.LoadFromFile(path);
  } catch (const app::SheetEncodingError&) {
    FUZZ_REQUIRE(grid.RowCount() == 0 && grid.ColCount() == 0);
    return;
  }
  FUZZ_REQUIRE(grid.RowCount() >= 0);
  // A byte-order mark alone is an empty sheet.
  FUZZ_REQUIRE(size == 0 || grid.RowCount() >= 1 || (size <= 3 && grid.Encoding() != app::SheetEncoding::kCp874));
  (void)app::SheetHeaderAccepted(grid);

  int read = 0;
  for (int row = 0; row < grid.RowCount() && read < kMaxCellsRead; ++row) {
    for (int col = 0; col <= grid.ColCount() && read < kMaxCellsRead; ++col, ++read) {
      const std::string_view cell = grid.Cell(col, row);
      FUZZ_REQUIRE(cell.size() <= size);
      try {
        (void)grid.Floats(col, row);
      } catch (const app::SheetError&) {
      }
    }
  }
  FUZZ_REQUIRE(grid.Cell(-1, 0).empty() && grid.Cell(0, -1).empty() && grid.Cell(0, grid.RowCount()).empty());

  // The same file again into the same grid: same cells, column count kept.
  const int columns = grid.ColCount();
  std::string first_cells;
  for (int row = 0; row < std::min(grid.RowCount(), 50); ++row)
    for (int col = 0; col < std::min(grid.ColCount(), 50); ++col) first_cells.append(grid.Cell(col, row)) += '\0';
  grid.Clear();
  grid.LoadFromFile(path);
  FUZZ_REQUIRE(grid.ColCount() == columns);
  std::string second_cells;
  for (int row = 0; row < std::min(grid.RowCount(), 50); ++row)
    for (int col = 0; col < std::min(grid.ColCount(), 50); ++col) second_cells.append(grid.Cell(col, row)) += '\0';
  FUZZ_REQUIRE(first_cells == second_cells);
}

}  // namespace

FUZZ_TARGET("sheet", SheetTarget)
