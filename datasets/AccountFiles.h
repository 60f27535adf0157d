// Opening and closing every accounting file of the company, in the order
// of AccountFileOrder.h, through the data-access wrapper.
#pragma once

#include "datasets/AccountFileOrder.h"
#include "isam/isam.h"

#include <string>
#include <vector>

namespace datasets {

// Opens every fileblock and loads every plain file, in the open order. On
// return all are open and loaded; a fileblock that can neither be opened nor
// created ends the program through the wrapper's failure report, a plain
// file that exists but cannot be read raises config::FileError.
void OpenAccountFiles();

// Closes every fileblock and writes the plain files back, in the close order.
// Safe after a partial open: what was not opened or loaded is left alone.
// Each failed write-back is shown in an error box naming its file; returns
// the names of the plain files not written back.
std::vector<std::string> CloseAccountFiles();

// The open fileblock of `file` (nullptr before the open or after the close).
// REQUIRES: IsFileBlock(file).
FileBlock*& AccountFileBlock(AccountFile file);

}  // namespace datasets
