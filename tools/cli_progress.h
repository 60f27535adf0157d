// Progress of a large import on standard error, when that is a terminal:
// "N of M rows" (a count of the sheet's data rows, not a row number: the
// spreadsheet's row numbers, which count the header line as row 1, are kept
// for the lines that name one row) rewritten in place a few times a second,
// and a line end when the rows are done. Nothing at all for a small sheet or when standard error
// is a file or a pipe (scripts read it).
#pragma once

#include "app/ProgressPace.h"
#include "app/VendorImport.h"

class CliProgress {
 public:
  // Sheets of fewer data rows show no progress.
  static constexpr int kLargeSheetRows = 2000;

  explicit CliProgress(int data_rows);
  // The observer for app::ImportAllRows; empty when nothing is shown.
  app::ImportProgress Observer();
  // Ends the progress line (once; does nothing when none was shown).
  void Finish();

 private:
  void Show(int row, int rows);

  bool shown_ = false;
  bool enabled_;
  app::ProgressPace pace_;
};
