// The purchase-order file opened with the accounts-payable set.
//
//   name        record  keys (length, duplicates)
//   "POFILE01"  566     (40,no) (46,no) (47,no)
//
// Only opened (created when missing) and closed; this program never reads it.
#pragma once

#include "datasets/FileBlockLayout.h"

namespace datasets {

inline constexpr KeyDefinition kPoFile01Keys[] = {{40, false}, {46, false}, {47, false}};
inline constexpr FileBlockLayout kPoFile01Layout{"POFILE01", 566, kPoFile01Keys};

}  // namespace datasets
