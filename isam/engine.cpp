// The process-wide engine object and its list of open fileblocks, below
// every file of the engine that reads them.
#include <algorithm>

#include "isam/fileblock.h"

namespace isam {

Engine& TheEngine() {
  static Engine engine;
  return engine;
}

bool Networked(const FileBlock& fb) { return fb.net && TheEngine().Network(); }

std::int32_t FailedCode(const FileBlock& fb) {
  for (const EngineFile* f : {&fb.data, &fb.index, &fb.dialog})
    if (f->failed != 0) return f->failed;
  return fb.publish_failed;
}

const std::string& FailedFile(const FileBlock& fb) {
  for (const EngineFile* f : {&fb.data, &fb.index, &fb.dialog})
    if (f->failed != 0) return f->name;
  return fb.data.name;
}

void ForgetFailure(FileBlock& fb) {
  fb.data.failed = fb.index.failed = fb.dialog.failed = 0;
  fb.publish_failed = 0;
}

bool IsOpenFileBlock(const FileBlock* fb) {
  const auto& list = TheEngine().open_list;
  return fb && std::find(list.begin(), list.end(), fb) != list.end();
}

}  // namespace isam
