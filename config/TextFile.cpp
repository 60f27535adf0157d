/*
 * Reads and rewrites whole text files through the platform's file layer, handing back error
 * numbers; FileError is there for callers that must raise one. Reading opens the file, loads all
 * bytes, closes it and splits the text. Writing joins the lines, completes a second file beside
 * the target and then swaps it in. A handle opened here is closed before the function that opened
 * it returns, on failure as well.
 */
#include "config/TextFile.h"

#include <algorithm>

#include "platform/files.h"
#include "platform/text.h"

namespace config {

// The message holds the name as UTF-8, while name() returns the bytes as given, which still work
// for opening the file.
FileError::FileError(std::uint32_t code, const std::string& name)
    : std::runtime_error("I/O error " + std::to_string(code) + " on " + platform::Cp874ToUtf8(name)),
      code_(code),
      name_(name) {}

std::vector<std::string> SplitLines(std::string_view content) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < content.size()) {
    std::size_t end = content.find('\n', start);
    // `next` skips the LF, so "a\r\n\nb" gives "a", "" and "b", and "a\n" gives one line, not an
    // extra empty one.
    const std::size_t next = end == std::string_view::npos ? content.size() : end + 1;
    if (end == std::string_view::npos) end = content.size();
    std::string_view line = content.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
    start = next;
  }
  return lines;
}

namespace {

std::uint32_t OpenForReading(const std::string& name, int open_attempts, platform::FileHandle& h) {
  std::uint32_t rc = platform::kOk;
  // At least one open is made even when `open_attempts` is 0 or less. The tries follow each other
  // without a pause.
  for (int attempt = 0; attempt < std::max(open_attempts, 1); ++attempt) {
    rc = platform::files().Open(name, platform::Access::kReadOnly, platform::Share::kShared, h);
    if (rc != platform::kSharingViolation) break;
  }
  return rc;
}

std::uint32_t ReadAll(platform::FileHandle h, std::string& content) {
  std::int64_t size = 0;
  std::uint32_t rc = platform::files().Size(h, size);
  if (rc != platform::kOk) return rc;
  content.resize(static_cast<std::size_t>(size));
  std::size_t total = 0;
  while (total < content.size()) {
    std::size_t done = 0;
    // A read may deliver fewer bytes than asked for, so each round goes on from `total`.
    rc = platform::files().ReadAt(h, static_cast<std::int64_t>(total), content.data() + total,
                                  content.size() - total, done);
    if (rc != platform::kOk) return rc;
    if (done == 0) break;  // the file shrank under us: take what is there
    total += done;
  }
  content.resize(total);
  return platform::kOk;
}

std::uint32_t WriteAll(platform::FileHandle h, const std::string& content) {
  std::size_t total = 0;
  while (total < content.size()) {
    std::size_t done = 0;
    const std::uint32_t rc = platform::files().WriteAt(h, static_cast<std::int64_t>(total),
                                                       content.data() + total, content.size() - total, done);
    if (rc != platform::kOk) return rc;
    // A write that succeeds with no bytes would repeat forever, so it is reported as a full disk.
    if (done == 0) return platform::kDiskFull;
    total += done;
  }
  return platform::kOk;
}

// SplitLines gives the same lines back, except that a line holding an LF returns as two.
std::string JoinLines(const std::vector<std::string>& lines) {
  std::string content;
  for (const std::string& line : lines) {
    content += line;
    content += "\r\n";
  }
  return content;
}

// Writes the whole text into a fresh file `name`; the file is gone again on failure.
std::uint32_t WriteNewFile(const std::string& name, const std::string& content) {
  platform::Files& files = platform::files();
  platform::FileHandle h = platform::kNoHandle;
  std::uint32_t rc = files.Create(name, h);
  if (rc != platform::kOk) return rc;
  rc = WriteAll(h, content);
  if (rc == platform::kOk) rc = files.Flush(h);
  // The file is closed even after a failed write, and before the delete. The first error is the
  // one returned; a failed close counts when all went well until then.
  const std::uint32_t closed = files.Close(h);
  if (rc == platform::kOk) rc = closed;
  if (rc != platform::kOk) files.Delete(name);
  return rc;
}

}  // namespace

std::uint32_t ReadTextLines(const std::string& name, std::vector<std::string>& lines, int open_attempts,
                            bool* opened) {
  // Cleared first and filled only at the end, so no error return leaves old or partial lines.
  lines.clear();
  platform::FileHandle h = platform::kNoHandle;
  std::uint32_t rc = OpenForReading(name, open_attempts, h);
  if (opened != nullptr) *opened = rc == platform::kOk;
  if (rc != platform::kOk) return rc;
  std::string content;
  rc = ReadAll(h, content);
  platform::files().Close(h);
  if (rc != platform::kOk) return rc;
  lines = SplitLines(content);
  return platform::kOk;
}

std::uint32_t WriteTextLines(const std::string& name, const std::vector<std::string>& lines) {
  platform::Files& files = platform::files();
  const std::string temporary = name + ".~new";
  std::uint32_t rc = WriteNewFile(temporary, JoinLines(lines));
  if (rc != platform::kOk) return rc;
  // The platform's rename never replaces, so the old file goes first. Should
  // the rename then fail, the new text stays complete in the temporary file.
  if (platform::FileExists(name)) {
    rc = files.Delete(name);
    if (rc != platform::kOk) {
      // The old file is still in place, so the new copy is dropped and the delete's error is
      // returned.
      files.Delete(temporary);
      return rc;
    }
  }
  return files.Rename(temporary, name);
}

}  // namespace config
