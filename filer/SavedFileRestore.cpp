#include "filer/SavedFileRestore.h"

#include <cstdio>

#include "platform/files.h"

namespace {

using platform::kOk;

std::string Stamp(std::time_t now) {
  const std::tm* local = std::localtime(&now);
  if (local == nullptr) return "00000000-000000";
  char text[32];
  std::snprintf(text, sizeof text, "%04d%02d%02d-%02d%02d%02d", local->tm_year + 1900, local->tm_mon + 1,
                local->tm_mday, local->tm_hour, local->tm_min, local->tm_sec);
  return text;
}

bool Taken(const std::string& file) {
  return platform::FileExists(file) || platform::FileExists(file + ".tmp");
}

// Forces a file's contents to the disk.
std::uint32_t FlushFile(const std::string& file) {
  platform::Files& fs = platform::files();
  platform::FileHandle handle = platform::kNoHandle;
  std::uint32_t e = fs.Open(file, platform::Access::kReadWrite, platform::Share::kShared, handle);
  if (e != kOk) return e;
  e = fs.Flush(handle);
  const std::uint32_t closed = fs.Close(handle);
  return e != kOk ? e : closed;
}

class Restore {
 public:
  Restore(std::time_t now) : now_(now) {}

  // One pair: false when a step failed (recorded in the outcome).
  bool PutBack(const std::string& saved, const std::string& in_use) {
    SavedFileMove move{saved, in_use, {}};
    if (platform::FileExists(in_use)) {
      move.kept = KeptFileName(in_use, now_);
      if (!KeepCopy(in_use, move.kept)) return false;
      outcome_.kept.push_back(move.kept);
      if (!Step(platform::files().Replace(saved, in_use), "replace " + in_use + " by " + saved)) return false;
    } else if (!Step(platform::files().Rename(saved, in_use), "rename " + saved + " to " + in_use)) {
      return false;
    }
    outcome_.moved.push_back(move);
    return true;
  }

  // The files put back and the folder's new entries, to the disk.
  bool FlushAll() {
    for (const SavedFileMove& move : outcome_.moved)
      if (!Step(FlushFile(move.in_use), "flush " + move.in_use)) return false;
    const std::string folder = platform::CurrentDirectory();
    return Step(platform::files().FlushFolder(folder.empty() ? "." : folder), "flush the folder");
  }

  SavedFileRestoreOutcome Finish(bool done) {
    outcome_.done = done;
    return outcome_;
  }

  // After a failed step: what was put back before it goes to the disk all
  // the same; the failure recorded first is the one told.
  SavedFileRestoreOutcome Failed() {
    const SavedFileRestoreOutcome failed = outcome_;
    FlushAll();
    outcome_ = failed;
    return Finish(false);
  }

 private:
  bool Step(std::uint32_t e, const std::string& what) {
    if (e == kOk) return true;
    outcome_.failed_step = what;
    outcome_.error = e;
    return false;
  }

  // A whole, flushed copy of `file` under `kept`; the temporary copy this
  // made is removed again when a step fails.
  bool KeepCopy(const std::string& file, const std::string& kept) {
    platform::Files& fs = platform::files();
    const std::string temporary = kept + ".tmp";
    if (!Step(fs.Copy(file, temporary, true), "copy " + file + " to " + temporary)) return false;
    if (Step(FlushFile(temporary), "flush " + temporary) &&
        Step(fs.Rename(temporary, kept), "rename " + temporary + " to " + kept))
      return true;
    fs.Delete(temporary);
    return false;
  }

  std::time_t now_;
  SavedFileRestoreOutcome outcome_;
};

}  // namespace

std::string KeptFileName(const std::string& file, std::time_t now) {
  const std::string base = file + ".before-restore-" + Stamp(now);
  if (!Taken(base)) return base;
  for (int n = 2;; ++n) {
    const std::string numbered = base + "-" + std::to_string(n);
    if (!Taken(numbered)) return numbered;
  }
}

SavedFileRestoreOutcome PutSavedFilesBack(const std::string& name, bool data_too, std::time_t now) {
  Restore restore(now);
  if (data_too && platform::FileExists(name + ".SAV") && platform::FileExists(name + ".DAT") &&
      !restore.PutBack(name + ".SAV", name + ".DAT"))
    return restore.Failed();
  if (platform::FileExists(name + ".IX~") && !restore.PutBack(name + ".IX~", name + ".IX"))
    return restore.Failed();
  return restore.Finish(restore.FlushAll());
}
