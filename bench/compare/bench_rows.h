// The per-row work of the import, with the storage left open: the comparison
// programs plug SQLite or the bare protocol I/O in where the importer calls
// the engine, and everything else is the importer's own code.
//
// The sheet is loaded with the same grid (app::SheetGrid), every row takes the
// same decisions as app::ImportVendorRow (empty code, code longer than 10
// bytes, lookup of the code as it stands in the cell), the record is built
// by app::FillVendorRecord and the keys by datasets::BuildVendorKey. So the
// three programs of the benchmark differ only in how a looked-up code is
// found and how a record with its two keys is stored.
//
// The summary is printed in the words of impvnd-cli, so that the script can
// check that all programs added and skipped the same rows.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "app/SheetGrid.h"
#include "app/VendorImport.h"
#include "config/StartupFolders.h"
#include "datasets/VendorRecord.h"

namespace bench {

class Storage {
 public:
  virtual ~Storage() = default;
  // True when a key 1 equal to `code` is stored (the code as in the cell).
  virtual bool Find(std::string_view code) = 0;
  // Stores the record with key 1 (unique) and key 2 (duplicates allowed);
  // false when key 1 is refused, with nothing stored.
  virtual bool Add(datasets::ConstBytes record, const std::string& key1, const std::string& key2) = 0;
};

inline constexpr std::size_t kMaxCodeLength = 10;

// `stop_row` is the row a sheet error stopped the run at (0: none), and
// `not_reached` the rows after it.
inline void PrintSummary(const app::ImportCounts& c, long long stop_row = 0, long long not_reached = 0) {
  std::printf(
      "rows read: %lld\nvendors added: %lld\nskipped, empty code: %lld\nskipped, code longer than 10 bytes: "
      "%lld\nskipped, code already stored: %lld\nrefused by the engine: %lld\n",
      static_cast<long long>(c.rows), static_cast<long long>(c.added), static_cast<long long>(c.empty_code),
      static_cast<long long>(c.code_too_long), static_cast<long long>(c.known_code),
      static_cast<long long>(c.refused));
  if (stop_row != 0) std::printf("stopped at row: %lld\n", stop_row);
  std::printf("rows not reached: %lld\n", not_reached);
}

// Loads the sheet and runs every data row through `storage`. Returns the
// exit status: 0 done, 1 sheet rejected or a column-12 error.
inline int ImportSheet(const std::string& sheet, Storage& storage) {
  config::SetUserLocale();
  app::SheetGrid grid;
  try {
    grid.LoadFromFile(sheet);
  } catch (const app::SheetError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  if (!app::SheetHeaderAccepted(grid)) {
    std::fprintf(stderr, "Can not load file.\n");
    return 1;
  }
  app::ImportCounts c;
  try {
    for (int row = 1; row < grid.RowCount(); ++row) {
      ++c.rows;
      const std::string_view code = grid.Cell(0, row);
      if (code.empty()) {
        ++c.empty_code;
        continue;
      }
      if (code.size() > kMaxCodeLength) {
        ++c.code_too_long;
        continue;
      }
      if (storage.Find(code)) {
        ++c.known_code;
        continue;
      }
      app::FillVendorRecord(grid, row);
      const datasets::ConstBytes record = app::VendorBuffer().bytes();
      const bool added =
          storage.Add(record, datasets::BuildVendorKey(record, 1), datasets::BuildVendorKey(record, 2));
      ++(added ? c.added : c.refused);
    }
  } catch (const app::SheetError& e) {
    std::fprintf(stderr, "%s (row %lld)\n", e.what(), static_cast<long long>(c.rows));
    PrintSummary(c, c.rows, grid.RowCount() - 1 - c.rows);
    return 1;
  }
  PrintSummary(c);
  return 0;
}

}  // namespace bench
