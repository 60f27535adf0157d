#include "filer/SavedFileRecovery.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include "isam/checker.h"
#include "platform/files.h"
#include "ui/Messages.h"

namespace {

constexpr std::size_t kDataHeaderSize = 21;
constexpr std::size_t kKeyHeaderSize = 28;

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

// The whole file, read-only and shared; nothing when it cannot be read.
std::optional<std::string> ReadWhole(const std::string& file) {
  platform::Files& fs = platform::files();
  platform::FileHandle handle = platform::kNoHandle;
  if (fs.Open(file, platform::Access::kReadOnly, platform::Share::kShared, handle) != platform::kOk)
    return std::nullopt;
  std::int64_t size = 0;
  std::string bytes;
  std::size_t done = 0;
  std::uint32_t code = fs.Size(handle, size);
  if (code == platform::kOk) {
    bytes.assign(static_cast<std::size_t>(size), '\0');
    code = fs.ReadAt(handle, 0, bytes.data(), bytes.size(), done);
  }
  fs.Close(handle);
  if (code != platform::kOk || done != bytes.size()) return std::nullopt;
  return bytes;
}

std::int32_t I32(const std::string& b, std::size_t at) {
  const auto* p = reinterpret_cast<const unsigned char*>(b.data() + at);
  return static_cast<std::int32_t>(std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
                                   std::uint32_t{p[3]} << 24);
}

// ---- what each side holds, for the question

// Records in use as the data header counts them (slots in use less freed).
std::optional<std::int64_t> RecordsOfDataFile(const std::string& file) {
  const std::optional<std::string> bytes = ReadWhole(file);
  if (!bytes || bytes->size() < kDataHeaderSize) return std::nullopt;
  return std::int64_t{I32(*bytes, 8)} - I32(*bytes, 4);
}

// Keys stored in index 1 as its header counts them.
std::optional<std::int64_t> KeysOfIndexFile(const std::string& file) {
  const std::optional<std::string> bytes = ReadWhole(file);
  if (!bytes || bytes->size() < kKeyHeaderSize) return std::nullopt;
  return I32(*bytes, 22);
}

// The file's last change as local "yyyy-mm-dd hh:mm", or nothing.
std::optional<std::chrono::system_clock::time_point> LastChange(const std::string& file) {
  std::error_code error;
  const auto when = std::filesystem::last_write_time(std::filesystem::path(file), error);
  if (error) return std::nullopt;
  return std::chrono::time_point_cast<std::chrono::system_clock::duration>(std::chrono::file_clock::to_sys(when));
}

std::string TimeText(std::chrono::system_clock::time_point when) {
  const std::time_t t = std::chrono::system_clock::to_time_t(when);
  const std::tm* local = std::localtime(&t);
  if (local == nullptr) return "?";
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", local->tm_year + 1900, local->tm_mon + 1,
                local->tm_mday, local->tm_hour, local->tm_min, local->tm_sec);
  return text;
}

struct Side {
  std::string file;
  std::optional<std::int64_t> count;
  std::optional<std::chrono::system_clock::time_point> changed;
};

std::string SideLine(const Side& side, const char* what) {
  return side.file + ": " + (side.count ? std::to_string(*side.count) : std::string("?")) + " " + what +
         ", last changed " + (side.changed ? TimeText(*side.changed) : std::string("?"));
}

// The lines after the question: each file's count and last change, and a
// warning when the saved file is the older or the smaller one.
std::string Details(const Side& saved, const Side& regular, const char* what) {
  std::string text = SideLine(saved, what) + "\n" + SideLine(regular, what);
  if (saved.changed && regular.changed && *saved.changed < *regular.changed)
    text += "\nthe saved file is older than the file in use";
  if (saved.count && regular.count && *saved.count < *regular.count)
    text += std::string("\nthe saved file holds fewer ") + what + " than the file in use";
  return text;
}

Side DataSide(const std::string& file) { return {file, RecordsOfDataFile(file), LastChange(file)}; }
Side IndexSide(const std::string& file) { return {file, KeysOfIndexFile(file), LastChange(file)}; }

// ---- the check before anything is replaced

int restores = 0;
std::string refusal;

// The pair that a restore would leave (the saved data file in place of the
// data file when `data_too` and both exist, the saved index file in place of
// the index file when it exists) is read as it is now and checked in both
// directions: every entry names a live record, every live record has exactly
// one entry in every key. Nothing is written. Empty when it fits. Other
// damage (the in-use mark, counts, pages) does not refuse: an interrupted
// repair's copies hold the damaged files it was repairing, and putting them
// back gives the state before that repair, which the repair takes on again.
std::string WhyRestoredPairDoesNotFit(const std::string& name, bool data_too) {
  const bool data_from_saved = data_too && platform::FileExists(name + ".SAV") && platform::FileExists(name + ".DAT");
  const std::string data_file = name + (data_from_saved ? ".SAV" : ".DAT");
  const std::string index_file = name + (platform::FileExists(name + ".IX~") ? ".IX~" : ".IX");
  const std::optional<std::string> data = ReadWhole(data_file);
  if (!data) return data_file + " cannot be read";
  // A fileblock without keys has no index file to read.
  const std::optional<std::string> index = ReadWhole(index_file);
  const isam::CheckReport check =
      isam::CheckFileBlockBytes(name, *data, index.value_or(std::string()), isam::kKeysNotKnown);
  if (!check.readable) return check.unreadable;
  if (!index && check.number_of_keys > 0) return index_file + " cannot be read";
  if (check.misfit_count == 0) return std::string();
  std::string why = data_file + " and " + index_file + " do not fit together";
  for (const std::string& fault : check.faults)
    if (fault.find("record") != std::string::npos) {
      why += " (" + fault + ")";
      break;
    }
  return why;
}

void PutIndexBack(const std::string& name) {
  platform::Files& fs = platform::files();
  if (platform::FileExists(name + ".IX")) fs.Delete(name + ".IX");
  fs.Rename(name + ".IX~", name + ".IX");
}

void Ask(const ui::RecoveryOffer& offer, void (*restore)(const std::string&), const std::string& name,
         bool data_too) {
  if (!refusal.empty()) return;  // a Yes for this fileblock was refused: nothing more is put back
  if (!ui::AskRecovery(offer)) {
    ui::RequestApplicationEnd();
    return;
  }
  if (std::string why = WhyRestoredPairDoesNotFit(name, data_too); !why.empty()) {
    refusal = std::move(why);
    return;
  }
  ++restores;
  restore(name);
}

}  // namespace

int SavedFileRestores() { return restores; }

std::string TakeSavedFileRefusal() {
  std::string why = std::move(refusal);
  refusal.clear();
  return why;
}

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
    // The saved index fits the saved data file, not the one in use: when the
    // data file cannot be replaced, neither is the index.
    if (fs.Delete(name + ".DAT") != platform::kOk) return;
    fs.Rename(name + ".SAV", name + ".DAT");
  }
  if (platform::FileExists(name + ".IX~")) PutIndexBack(name);
}

void CheckSavedDataFile(const std::string& name) {
  const auto saved = SizeWhenOpenable(name + ".SAV");
  if (!saved) return;
  const auto regular = SizeWhenOpenable(name + ".DAT");
  if (!regular) return;
  ui::RecoveryOffer offer{name + ".SAV", FormatByteCount(*saved) + " byte(s)", FormatByteCount(*regular) + " byte(s)",
                          Details(DataSide(name + ".SAV"), DataSide(name + ".DAT"), "records")};
  Ask(offer, RestoreSavedFiles, name, true);
}

void CheckSavedIndexFile(const std::string& name) {
  const auto saved = SizeWhenOpenable(name + ".IX~");
  if (!saved) return;
  // An index file that cannot be opened does not stop the question; it has
  // no size to show and is shown as 0.
  const auto regular = SizeWhenOpenable(name + ".IX");
  ui::RecoveryOffer offer{name + ".IX~", FormatByteCount(*saved), FormatByteCount(regular.value_or(0)),
                          Details(IndexSide(name + ".IX~"), IndexSide(name + ".IX"), "keys in index 1")};
  Ask(offer, PutIndexBack, name, false);
}
