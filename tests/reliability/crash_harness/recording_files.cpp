// Linked into a copy of impvnd-cli: with IMPVND_CRASH_JOURNAL=FILE in the
// environment, every change the program makes to any file (writes,
// truncates, creates, renames, replacements, deletes, copies, and the
// flushes of files and folders) is appended to FILE in the order made, in
// the format of journal.h, after the real call succeeded. The program itself
// behaves exactly as impvnd-cli does.
//
// Each entry goes out in one write(2) to a descriptor opened with O_APPEND,
// so the journal holds every change that reached the file system even when
// the program ends abruptly.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/files.h"
#include "tests/support/forwarding_files.h"
#include "tests/reliability/crash_harness/journal.h"

namespace {

using crash::JournalEntry;
using crash::OpKind;

class RecordingFiles final : public test_support::ForwardingFiles {
 public:
  explicit RecordingFiles(int journal) : journal_(journal) {}

  std::uint32_t Open(const std::string& name, platform::Access access, platform::Share share,
                     platform::FileHandle& out) override {
    const std::uint32_t e = real_.Open(name, access, share, out);
    if (e == platform::kOk) Record({OpKind::kOpen, out, 0, {}, Full(name), {}});
    return e;
  }
  std::uint32_t Create(const std::string& name, platform::FileHandle& out) override {
    const std::uint32_t e = real_.Create(name, out);
    if (e == platform::kOk) Record({OpKind::kCreate, out, 0, {}, Full(name), {}});
    return e;
  }
  std::uint32_t CreateNew(const std::string& name, platform::FileHandle& out) override {
    const std::uint32_t e = real_.CreateNew(name, out);
    if (e == platform::kOk) Record({OpKind::kCreate, out, 0, {}, Full(name), {}});
    return e;
  }
  std::uint32_t Close(platform::FileHandle h) override {
    const std::uint32_t e = real_.Close(h);
    Record({OpKind::kClose, h, 0, {}, {}, {}});  // the handle is gone either way
    return e;
  }
  std::uint32_t WriteAt(platform::FileHandle h, std::int64_t offset, const void* data, std::size_t n,
                        std::size_t& done) override {
    done = 0;
    const std::uint32_t e = real_.WriteAt(h, offset, data, n, done);
    if (done > 0) Record({OpKind::kWrite, h, offset, std::string(static_cast<const char*>(data), done), {}, {}});
    return e;
  }
  std::uint32_t Truncate(platform::FileHandle h, std::int64_t size) override {
    const std::uint32_t e = real_.Truncate(h, size);
    if (e == platform::kOk) Record({OpKind::kTruncate, h, size, {}, {}, {}});
    return e;
  }
  std::uint32_t Flush(platform::FileHandle h) override {
    const std::uint32_t e = real_.Flush(h);
    if (e == platform::kOk) Record({OpKind::kFlush, h, 0, {}, {}, {}});
    return e;
  }
  std::uint32_t Delete(const std::string& name) override {
    const std::uint32_t e = real_.Delete(name);
    if (e == platform::kOk) Record({OpKind::kDelete, 0, 0, {}, Full(name), {}});
    return e;
  }
  std::uint32_t Rename(const std::string& from, const std::string& to) override {
    const std::uint32_t e = real_.Rename(from, to);
    if (e == platform::kOk) Record({OpKind::kRename, 0, 0, {}, Full(from), Full(to)});
    return e;
  }
  std::uint32_t Replace(const std::string& from, const std::string& to) override {
    const std::uint32_t e = real_.Replace(from, to);
    if (e == platform::kOk) Record({OpKind::kReplace, 0, 0, {}, Full(from), Full(to)});
    return e;
  }
  std::uint32_t Copy(const std::string& from, const std::string& to, bool fail_if_exists) override {
    const std::uint32_t e = real_.Copy(from, to, fail_if_exists);
    if (e == platform::kOk) Record({OpKind::kCopy, 0, 0, {}, Full(from), Full(to)});
    return e;
  }
  std::uint32_t FlushFolder(const std::string& folder) override {
    const std::uint32_t e = real_.FlushFolder(folder);
    if (e == platform::kOk) Record({OpKind::kFolderFlush, 0, 0, {}, Full(folder.empty() ? "." : folder), {}});
    return e;
  }

 private:
  static std::string Full(const std::string& name) {
    if (platform::IsAbsolutePath(name)) return name;
    return platform::CurrentDirectory() + platform::kSeparator + name;
  }

  void Record(const JournalEntry& entry) {
    const std::string text = crash::EncodeEntry(entry);
    std::size_t written = 0;
    while (written < text.size()) {
      const ssize_t n = ::write(journal_, text.data() + written, text.size() - written);
      if (n <= 0) std::abort();  // a journal with a hole would rebuild states that never were
      written += static_cast<std::size_t>(n);
    }
  }

  int journal_;
};

// Installed before main runs, for the whole life of the process.
const bool installed = [] {
  const char* path = std::getenv("IMPVND_CRASH_JOURNAL");
  if (path == nullptr) return false;
  const int fd = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) std::abort();
  static RecordingFiles files(fd);
  platform::SetFiles(&files);
  return true;
}();

}  // namespace
