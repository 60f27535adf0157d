// What the reliability tests share: a scratch company, vendor sheets, the
// built programs run as real processes, and the checks of what they left.
//
// Processes are started as tests/support/process.h starts them (fork and exec
// on Linux, CreateProcessW on Windows), each with its own output files and the
// scratch folder's profile and temporary folders. Each has a time limit: one
// that hangs ends with kHangStatus (128 + 14), so a hang fails the test
// instead of stalling it. A process is named by its system process id.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/support/process.h"

namespace reliability {

namespace fs = std::filesystem;

// Every fileblock the importer opens (the AP set and the files opened with it).
const std::vector<std::string>& FileBlockNames();

// Exit status of a waited-for process: its code, or 128 + the signal.
inline constexpr int kHangStatus = test_support::kHangStatus;
inline constexpr int kKilledStatus = test_support::kKilledStatus;

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
  long max_rss_kb = 0;  // the process's peak resident memory
};

// The importer's closing summary; nullopt when stdout does not hold one.
struct Summary {
  std::int64_t rows = 0, added = 0, empty_code = 0, too_long = 0, known = 0, refused = 0;
};
std::optional<Summary> ParseSummary(const std::string& out);

// One vendor row: code and name; the other columns are filled plainly.
struct SheetRow {
  std::string code;
  std::string name;
};

// A scratch folder with a short path (the engine cuts fileblock file names to
// 64 characters), holding the company "co" (only "APINFO.DAT" at first) and
// the profile and temporary folders of the programs. Removed at the end.
class Scratch {
 public:
  Scratch();
  ~Scratch();
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  const fs::path& root() const { return root_; }
  fs::path Company() const { return root_ / "co"; }
  fs::path Path(const std::string& name) const { return root_ / name; }

  // Writes a sheet with the vendor header row and `rows` (code page 874).
  fs::path WriteSheet(const std::string& name, const std::vector<SheetRow>& rows) const;

  // Starts a program (a full path) in the scratch folder; stdout and stderr go
  // to <tag>.out and <tag>.err. `alarm_seconds` bounds its life.
  pid_t Start(const std::string& program, const std::vector<std::string>& args, const std::string& tag,
              unsigned alarm_seconds) const;
  // Waits for a started process and collects what it wrote. For one that
  // could not be started (pid -1) the status is -1 and err says why.
  Outcome Wait(pid_t pid, const std::string& tag) const;
  Outcome Run(const std::string& program, const std::vector<std::string>& args, const std::string& tag,
              unsigned alarm_seconds = 120) const;
  // impvnd-cli import co SHEET.
  pid_t StartImport(const fs::path& sheet, const std::string& tag, unsigned alarm_seconds = 120) const;
  Outcome Import(const fs::path& sheet, const std::string& tag, unsigned alarm_seconds = 120) const;

  // The vendor fileblock's files ("APFILE01.DAT", ".IX", ".DIA") copied
  // aside, and back over the company's: after a killed run, what the suite's
  // rebuild tool would give back.
  void SaveVendorFile() const;
  void RestoreVendorFile() const;

 private:
  fs::path root_;
  mutable std::map<pid_t, std::unique_ptr<test_support::Process>> running_;
  mutable std::map<std::string, std::string> not_started_;  // tag -> why
};

// The program paths of the build.
std::string BinProgram(const std::string& name);  // impvnd-cli, fbcheck

// ---- what the files hold ----

// The engine's code for a fileblock left with its in-use mark: "File defect,
// that can be corrected by reindexing".
inline constexpr std::int32_t kFileDefect = 10010;

// A file's bytes; empty when it cannot be read.
std::string ReadBytes(const fs::path& path);

// The in-use mark (offset 20 of the data file); nullopt when the file is
// missing or shorter than its header.
std::optional<bool> InUseMark(const fs::path& company, const std::string& base);

// The fileblocks of `company` that are not sound by the checker (fbcheck's
// check), each with its first faults; empty when all are sound.
std::map<std::string, std::string> UnsoundFileBlocks(const fs::path& company);

// Key 1 of "APFILE01" in key order: record number per code. Fails the test
// (and returns what it could read) when the listing is damaged.
std::vector<std::pair<std::string, std::int32_t>> VendorCodes(const fs::path& company);
// The same codes as a set.
std::set<std::string> StoredCodes(const fs::path& company);

// What the vendor file proves about itself beyond the checker: key 1 and key 2
// hold the same number of entries, which equals the records in use (slots in
// use minus freed records); and the record behind every key-1 entry holds that
// very code. Returns the faults found.
std::vector<std::string> VendorFileFaults(const fs::path& company);

// The upper-case form of the ASCII letters (what the importer stores).
std::string Upper(const std::string& text);

}  // namespace reliability
