#include "filer/SavedFileRecovery.h"

#include <optional>

#include "platform/files.h"
#include "ui/Messages.h"

namespace {

// The size of a file opened the way the suite opens an untyped file
// (read-write, shared), or nothing when it cannot be opened.
std::optional<std::int64_t> SizeWhenOpenable(const std::string& file) {
  platform::Files& fs = platform::files();
  platform::FileHandle handle = platform::kNoHandle;
  if (fs.Open(file, platform::Access::kReadWrite, platform::Share::kShared, handle) != platform::kOk) {
    return std::nullopt;
  }
  std::int64_t size = 0;
  const bool known = fs.Size(handle, size) == platform::kOk;
  fs.Close(handle);
  if (!known) return std::nullopt;
  return size;
}

void PutIndexBack(const std::string& name) {
  platform::Files& fs = platform::files();
  if (platform::FileExists(name + ".IX")) fs.Delete(name + ".IX");
  fs.Rename(name + ".IX~", name + ".IX");
}

int restores = 0;

void Ask(const ui::RecoveryOffer& offer, void (*restore)(const std::string&), const std::string& name) {
  if (ui::AskRecovery(offer)) {
    ++restores;
    restore(name);
  } else {
    ui::RequestApplicationEnd();
  }
}

}  // namespace

int SavedFileRestores() { return restores; }

std::string FormatByteCount(std::int64_t count) {
  const std::string digits = std::to_string(count < 0 ? -count : count);
  std::string text;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
    text += digits[i];
  }
  return count < 0 ? "-" + text : text;
}

void RestoreSavedFiles(const std::string& name) {
  platform::Files& fs = platform::files();
  if (platform::FileExists(name + ".SAV") && platform::FileExists(name + ".DAT")) {
    if (fs.Delete(name + ".DAT") == platform::kOk) fs.Rename(name + ".SAV", name + ".DAT");
  }
  if (platform::FileExists(name + ".IX~")) PutIndexBack(name);
}

void CheckSavedDataFile(const std::string& name) {
  const auto saved = SizeWhenOpenable(name + ".SAV");
  if (!saved) return;
  const auto regular = SizeWhenOpenable(name + ".DAT");
  if (!regular) return;
  Ask({name + ".SAV", FormatByteCount(*saved) + " byte(s)", FormatByteCount(*regular) + " byte(s)"},
      RestoreSavedFiles, name);
}

void CheckSavedIndexFile(const std::string& name) {
  const auto saved = SizeWhenOpenable(name + ".IX~");
  if (!saved) return;
  // An index file that cannot be opened does not stop the question; it has
  // no size to show and is shown as 0.
  const auto regular = SizeWhenOpenable(name + ".IX");
  Ask({name + ".IX~", FormatByteCount(*saved), FormatByteCount(regular.value_or(0))}, PutIndexBack, name);
}
