/*
 * Writes the outcome of each row as a UTF-8 CSV file and chooses a name and folder for it.
 * ReportWriter works in two steps: Prepare checks the target and creates a temporary file next to
 * it, and Finish fills that file, checks the target again and moves it into place, so a
 * half-written report never stands under the final name. Any failure goes through Fail, which
 * keeps the message and removes the temporary file. WriteReportBesideSheet runs this for a series
 * of numbered names, first in the sheet's folder, then in the temporary one.
 */
#include "app/ImportReport.h"

#include <cstdio>
#include <random>

#include "app/DataFolderGuard.h"
#include "app/ReportTexts.h"
#include "platform/files.h"
#include "platform/language.h"
#include "platform/text.h"

namespace app {
namespace {

// One mebibyte: rows are collected up to this size so that a large sheet does not cost one write
// per row.
constexpr std::size_t kWriteBlock = std::size_t{1} << 20;
// Names tried for a temporary file, and for a report beside the sheet.
constexpr int kTemporaryNameTries = 8;
constexpr int kReportNameTries = 20;

std::string FileNameOf(const std::string& path) {
  const std::size_t slash = path.find_last_of(platform::kSeparators);
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The trailing separator is kept so that a file name can be appended directly; a bare name gives
// an empty folder.
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of(platform::kSeparators);
  if (slash == std::string::npos) return {};
  return path.substr(0, slash + 1);
}

// Compares the files themselves rather than their paths, so another spelling of the same path
// still matches. An empty path, or one that cannot be looked up, matches nothing.
bool SameAs(const platform::FileIdentity& identity, const std::string& other) {
  platform::FileIdentity theirs;
  return !other.empty() && platform::IdentityOf(other, theirs) == platform::kOk && theirs == identity;
}

// True when the file begins with the report's byte-order mark and header row.
bool IsEarlierReport(const std::string& path) {
  platform::FileHandle h = platform::kNoHandle;
  if (platform::files().Open(path, platform::Access::kReadOnly, platform::Share::kShared, h) != platform::kOk)
    return false;
  std::string head(kReportHeader.size(), '\0');
  std::size_t done = 0;
  const bool read = platform::files().ReadAt(h, 0, head.data(), head.size(), done) == platform::kOk;
  platform::files().Close(h);
  // A file shorter than the header fails on `done` and is not taken for a report.
  return read && done == head.size() && head == kReportHeader;
}

// An earlier report that may be replaced must also be one the user may change.
bool Changeable(const std::string& path) {
  if (platform::IsReadOnlyFile(path)) return false;
  platform::FileHandle h = platform::kNoHandle;
  const std::uint32_t e = platform::files().Open(path, platform::Access::kReadWrite, platform::Share::kShared, h);
  if (e == platform::kOk) platform::files().Close(h);
  // Only a denied access counts as not changeable. Another error, such as the file being in use,
  // passes here and is left for the final move to meet.
  return e != platform::kAccessDenied;
}

std::string Refusal(const std::string& target, const platform::TextTwin& why) {
  return platform::Say(report_texts::kNotWritten, {target, platform::Say(why)});
}

const platform::TextTwin& FaultText(TargetFault fault) {
  switch (fault) {
    case TargetFault::kNoFolder:
      return report_texts::kNoFolder;
    case TargetFault::kDataFolder:
      return report_texts::kDataFolder;
    case TargetFault::kLink:
      return report_texts::kLink;
  }
  // Serves any fault without a text of its own above.
  return report_texts::kCannotTake;
}

std::string TemporaryNameFor(const std::string& target) {
  // Seeded once per process, so successive calls go on drawing new names.
  static std::mt19937 draw{std::random_device{}()};
  char suffix[16];
  // A tilde, eight hex digits and the closing NUL take 10 of the 16 bytes. The suffix is added to
  // the full target path, which keeps the temporary file in the target's folder and the final move
  // within it.
  std::snprintf(suffix, sizeof suffix, "~%08x", static_cast<unsigned>(draw()));
  return target + suffix;
}

// Builds one line of six fields in the order of the header row. Cells and detail are converted
// from code page 874 before quoting.
std::string ReportLine(const RowResult& r, const SheetGrid& grid, bool predicted, std::int64_t stop_row) {
  std::string out = std::to_string(UserRowNumber(r.row));
  out += ',';
  out += CsvField(platform::Cp874ToUtf8(grid.Cell(0, r.row)));
  out += ',';
  out += CsvField(platform::Cp874ToUtf8(grid.Cell(1, r.row)));
  out += ',';
  out += RowOutcomeWord(r.outcome);
  out += ',';
  // The record number is left empty for other outcomes and in a dry run; its comma is still
  // written, so the detail stays in the sixth column.
  if (r.outcome == RowOutcome::kAdded && !predicted) out += std::to_string(r.record);
  out += ',';
  // The detail needs CsvField even without cell text in it, because a stop row such as "1,234"
  // contains a comma.
  out += CsvField(platform::Cp874ToUtf8(RowOutcomeDetail(r, predicted, grid.Cell(12, r.row), stop_row)));
  out += "\r\n";
  return out;
}

// Writes the buffer at `offset`, then moves the offset on and empties the buffer. A short write
// counts as failure. Both are changed even then, so the caller must stop writing after a false.
bool WriteAll(platform::FileHandle h, std::int64_t& offset, std::string& buffer) {
  if (buffer.empty()) return true;
  std::size_t done = 0;
  const bool ok = platform::files().WriteAt(h, offset, buffer.data(), buffer.size(), done) == platform::kOk &&
                  done == buffer.size();
  offset += static_cast<std::int64_t>(buffer.size());
  buffer.clear();
  return ok;
}

}  // namespace

std::optional<std::string> ReportTargetProblem(const std::string& target, const ReportRules& rules, bool* taken) {
  if (taken != nullptr) *taken = false;
  // Faults of the place come first, then those of an existing file. `taken` becomes true only for
  // an existing file that may not be replaced, the one refusal that another name can cure.
  if (const std::optional<TargetFault> fault = NewFileTargetFault(target, rules.company_dir))
    return Refusal(target, FaultText(*fault));
  platform::FileIdentity file;
  if (platform::IdentityOf(target, file) != platform::kOk) return std::nullopt;  // a new file
  if (platform::DirectoryExists(target)) return Refusal(target, report_texts::kIsFolder);
  // Tested before the replacement rule, so the sheet is refused even where an earlier report may
  // be replaced.
  if (SameAs(file, rules.sheet)) return Refusal(target, report_texts::kIsSheet);
  if (!rules.may_replace_report) {
    if (taken != nullptr) *taken = true;
    return Refusal(target, report_texts::kExists);
  }
  if (!IsEarlierReport(target))
    return Refusal(target, report_texts::kNotAReport);
  if (!Changeable(target)) return Refusal(target, report_texts::kReadOnly);
  return std::nullopt;
}

// A writer dropped between Prepare and Finish leaves no temporary file behind.
ReportWriter::~ReportWriter() { RemoveTemporary(); }

ReportWriter::Result ReportWriter::Fail(Result result, std::string problem) {
  problem_ = std::move(problem);
  RemoveTemporary();
  return result;
}

void ReportWriter::RemoveTemporary() {
  // The handle is closed first because Windows may refuse to delete an open file. Clearing both
  // members makes a second call do nothing.
  if (handle_ != platform::kNoHandle) platform::files().Close(handle_);
  handle_ = platform::kNoHandle;
  if (!temporary_.empty()) platform::files().Delete(temporary_);
  temporary_.clear();
}

ReportWriter::Result ReportWriter::Prepare(const std::string& target, const ReportRules& rules) {
  // A writer may be prepared again; what an earlier Prepare left is removed first.
  RemoveTemporary();
  target_ = target;
  rules_ = rules;
  problem_.clear();
  bool taken = false;
  if (const auto problem = ReportTargetProblem(target, rules, &taken))
    return Fail(taken ? Result::kNameTaken : Result::kRefused, *problem);
  // Starting with kFileExists lets the loop begin. It draws a new name only after a clash; success
  // or another error ends it.
  std::uint32_t e = platform::kFileExists;
  for (int i = 0; i < kTemporaryNameTries && e == platform::kFileExists; ++i) {
    const std::string name = TemporaryNameFor(target);
    e = platform::files().CreateNew(name, handle_);
    // Set only after success, so the cleanup never deletes a file that this writer did not create.
    if (e == platform::kOk) temporary_ = name;
  }
  if (e != platform::kOk) {
    handle_ = platform::kNoHandle;
    return Fail(Result::kFailed, platform::Say(report_texts::kCannotCreateBeside, {target, std::to_string(e)}));
  }
  return Result::kOk;
}

ReportWriter::Result ReportWriter::Finish(const SheetGrid& grid, const ImportLog& log, bool predicted) {
  // Reached without a successful Prepare, or on a second Finish, since the first one gives up the
  // handle.
  if (handle_ == platform::kNoHandle) return Fail(Result::kFailed, platform::Say(report_texts::kCannotWrite, {target_}));
  std::string out(kReportHeader);
  std::int64_t offset = 0;
  bool ok = true;
  for (const RowResult& r : log.rows()) {
    out += ReportLine(r, grid, predicted, log.counts().stop.row);
    if (out.size() >= kWriteBlock) ok = ok && WriteAll(handle_, offset, out);
  }
  ok = ok && WriteAll(handle_, offset, out);
  // The data is flushed and the file closed before it is moved, so the final name is not given to
  // content still waiting to be written.
  ok = ok && platform::files().Flush(handle_) == platform::kOk;
  const std::uint32_t closed = platform::files().Close(handle_);
  // Cleared before the result is judged; otherwise Fail would close the same handle twice.
  handle_ = platform::kNoHandle;
  // A failed close counts as a failed write, because some systems report a late write error only
  // there.
  if (!ok || closed != platform::kOk) return Fail(Result::kFailed, platform::Say(report_texts::kCannotWrite, {target_}));
  // The target is looked at again: the run took its time.
  bool taken = false;
  if (const auto problem = ReportTargetProblem(target_, rules_, &taken))
    return Fail(taken ? Result::kNameTaken : Result::kRefused, *problem);
  const bool exists = platform::FileExists(target_);
  const std::uint32_t moved =
      exists ? platform::files().Replace(temporary_, target_) : platform::files().Rename(temporary_, target_);
  // The target did not exist a moment ago, so another program made it in between. Answering
  // kNameTaken lets WriteNewReport go on to the next number.
  if (moved == platform::kFileExists && !exists)
    return Fail(Result::kNameTaken, Refusal(target_, report_texts::kMadeMeanwhile));
  if (moved != platform::kOk)
    return Fail(Result::kFailed, platform::Say(report_texts::kCannotMove, {target_, std::to_string(moved)}));
  // The temporary file now bears the final name; forgetting the old name leaves the destructor
  // nothing to delete.
  temporary_.clear();
  return Result::kOk;
}

// Text without a comma, quote or line break is returned as it is. Otherwise it is enclosed in
// quotes and inner quotes are doubled: a"b becomes "a""b".
std::string CsvField(std::string_view utf8) {
  if (utf8.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(utf8);
  std::string quoted = "\"";
  for (const char c : utf8) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

bool WriteImportReport(const std::string& path, const SheetGrid& grid, const ImportLog& log, bool predicted) {
  ReportWriter writer;
  // Finish runs only after a successful Prepare; on failure the reason is lost with the local
  // writer and the caller just gets false.
  return writer.Prepare(path, {}) == ReportWriter::Result::kOk &&
         writer.Finish(grid, log, predicted) == ReportWriter::Result::kOk;
}

std::string ReportPathBeside(const std::string& sheet_path, const platform::LocalClock& now) {
  std::string name = FileNameOf(sheet_path);
  const std::size_t dot = name.find_last_of('.');
  // Only the last extension goes: "a.b.xls" gives "a.b-result-" and the stamp. A name whose only
  // dot comes first, such as ".csv", is kept whole.
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  char stamp[48];
  std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d", now.year, now.month, now.day, now.hour, now.minute,
                now.second);
  return FolderOf(sheet_path) + name + "-result-" + stamp + ".csv";
}

namespace {

// The n-th name tried for `path` ("x.csv", "x-2.csv", ...).
std::string NumberedName(const std::string& path, int n) {
  if (n == 1) return path;
  // Cuts off the last four characters unseen, so `path` must end in ".csv", as the names from
  // ReportPathBeside do.
  return path.substr(0, path.size() - 4) + "-" + std::to_string(n) + ".csv";
}

// Writes a new report at the first free name of `path`'s series.
bool WriteNewReport(const std::string& path, const ReportRules& rules, const SheetGrid& grid, const ImportLog& log,
                    std::string& written) {
  for (int n = 1; n <= kReportNameTries; ++n) {
    const std::string name = NumberedName(path, n);
    // A new writer for each name, so the temporary file of a failed try is gone before the next
    // one starts.
    ReportWriter writer;
    ReportWriter::Result result = writer.Prepare(name, rules);
    if (result == ReportWriter::Result::kOk) result = writer.Finish(grid, log, false);
    if (result == ReportWriter::Result::kOk) {
      written = name;
      return true;
    }
    // Only a taken name is worth another number; a refused folder or a failed write would most
    // likely meet the next name too.
    if (result != ReportWriter::Result::kNameTaken) return false;
  }
  return false;
}

}  // namespace

std::string WriteReportBesideSheet(const std::string& sheet_path, const std::string& temp_dir, const platform::LocalClock& now,
                                   const SheetGrid& grid, const ImportLog& log, const std::string& company_dir) {
  // The last value forbids replacing, so an earlier report is kept and the new one gets the next
  // free number.
  const ReportRules rules{sheet_path, company_dir, false};
  const std::string beside = ReportPathBeside(sheet_path, now);
  std::string written;
  if (WriteNewReport(beside, rules, grid, log, written)) return written;
  std::string folder = temp_dir;
  if (!folder.empty() && folder.back() != platform::kSeparator) folder += platform::kSeparator;
  // The second series starts again at the unnumbered name. When it fails too, the empty result
  // tells the caller that no report was written.
  if (WriteNewReport(folder + FileNameOf(beside), rules, grid, log, written)) return written;
  return {};
}

}  // namespace app
