// The process-wide engine object and its list of open fileblocks, below
// every file of the engine that reads them.
#include <algorithm>

#include "isam/fileblock.h"

namespace isam {

Engine& TheEngine() {
  static Engine engine;
  return engine;
}

bool Networked(const FileBlock& fb) { return fb.net && TheEngine().mode == 2; }

bool IsOpenFileBlock(const FileBlock* fb) {
  const auto& list = TheEngine().open_list;
  return fb && std::find(list.begin(), list.end(), fb) != list.end();
}

}  // namespace isam
