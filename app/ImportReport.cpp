#include "app/ImportReport.h"

#include <cstdio>

#include "platform/files.h"
#include "platform/text.h"

namespace app {
namespace {

constexpr std::size_t kWriteBlock = std::size_t{1} << 20;

// Writes the report text in blocks as it is built.
class ReportFile {
 public:
  explicit ReportFile(const std::string& path) : path_(path) {
    ok_ = platform::files().Create(path, handle_) == platform::kOk;
  }
  ~ReportFile() {
    if (handle_ != platform::kNoHandle) platform::files().Close(handle_);
  }
  ReportFile(const ReportFile&) = delete;
  ReportFile& operator=(const ReportFile&) = delete;

  std::string& buffer() { return buffer_; }
  void MaybeWrite() {
    if (buffer_.size() >= kWriteBlock) Write();
  }
  // Writes what is left and closes; false (and the file deleted) on failure.
  bool Finish() {
    Write();
    if (handle_ != platform::kNoHandle && platform::files().Close(handle_) != platform::kOk) ok_ = false;
    handle_ = platform::kNoHandle;
    if (!ok_) platform::files().Delete(path_);
    return ok_;
  }

 private:
  void Write() {
    if (!ok_ || buffer_.empty()) return;
    std::size_t done = 0;
    if (platform::files().WriteAt(handle_, offset_, buffer_.data(), buffer_.size(), done) != platform::kOk ||
        done != buffer_.size())
      ok_ = false;
    offset_ += static_cast<std::int64_t>(buffer_.size());
    buffer_.clear();
  }

  std::string path_;
  platform::FileHandle handle_ = platform::kNoHandle;
  bool ok_ = false;
  std::string buffer_;
  std::int64_t offset_ = 0;
};

std::string FileNameOf(const std::string& path) {
  const std::size_t slash = path.find_last_of(platform::kSeparators);
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of(platform::kSeparators);
  if (slash == std::string::npos) return {};
  return path.substr(0, slash + 1);
}

}  // namespace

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
  ReportFile file(path);
  std::string& out = file.buffer();
  out = "\xEF\xBB\xBF" "row,code,name,outcome,record,detail\r\n";
  for (const RowResult& r : log.rows()) {
    out += std::to_string(UserRowNumber(r.row));
    out += ',';
    out += CsvField(platform::Cp874ToUtf8(grid.Cell(0, r.row)));
    out += ',';
    out += CsvField(platform::Cp874ToUtf8(grid.Cell(1, r.row)));
    out += ',';
    out += RowOutcomeWord(r.outcome);
    out += ',';
    if (r.outcome == RowOutcome::kAdded && !predicted) out += std::to_string(r.record);
    out += ',';
    out += CsvField(platform::Cp874ToUtf8(RowOutcomeDetail(r, predicted, grid.Cell(12, r.row))));
    out += "\r\n";
    file.MaybeWrite();
  }
  return file.Finish();
}

std::string ReportPathBeside(const std::string& sheet_path, const platform::LocalClock& now) {
  std::string name = FileNameOf(sheet_path);
  const std::size_t dot = name.find_last_of('.');
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  char stamp[48];
  std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d", now.year, now.month, now.day, now.hour, now.minute,
                now.second);
  return FolderOf(sheet_path) + name + "-result-" + stamp + ".csv";
}

std::string WriteReportBesideSheet(const std::string& sheet_path, const std::string& temp_dir, const platform::LocalClock& now,
                                   const SheetGrid& grid, const ImportLog& log) {
  const std::string beside = ReportPathBeside(sheet_path, now);
  if (WriteImportReport(beside, grid, log, false)) return beside;
  std::string folder = temp_dir;
  if (!folder.empty() && folder.back() != platform::kSeparator) folder += platform::kSeparator;
  const std::string in_temp = folder + FileNameOf(beside);
  if (WriteImportReport(in_temp, grid, log, false)) return in_temp;
  return {};
}

}  // namespace app
