// The file services on Windows (the Win32 side of files.h): the system's own
// calls, whose semantics the interface describes.
//
// Share modes are the system's: a shared open allows other readers and
// writers (FILE_SHARE_READ | FILE_SHARE_WRITE), an exclusive open nobody;
// neither allows deletion, so a file held open cannot be deleted or renamed
// (32). Reads and writes name their offset in an OVERLAPPED on a synchronous
// handle, so no file pointer is shared between calls. Locks are LockFileEx
// exclusive and non-waiting, UnlockFileEx to release; the system drops them
// when the handle is closed or the process ends. As on Linux, the layer keeps
// the ranges of each handle (lock_table.h): Windows itself refuses an
// overlapping lock on one handle, but some implementations of the calls answer
// an inexact unlock with 33 instead of 158, so the table gives the answer.
//
// Handles are numbers of our own, never reused, so that a closed handle is
// refused with 6 even after the system has reused its HANDLE value. Error
// numbers are the system's (GetLastError), with two exceptions kept for the
// interface: a rename onto an existing name is 80 (the system says 183), and
// a name that cannot be represented is 123 before any call is made.
#include "platform/files.h"

#include <windows.h>

#include <algorithm>
#include <climits>
#include <unordered_map>

#include "platform/lock_table.h"
#include "platform/win32/wide.h"

namespace platform {
namespace {

using win32::ToSystemPath;

constexpr std::int64_t kMaxOffset = INT64_MAX;
constexpr std::size_t kIoChunk = std::size_t{1} << 30;  // below the DWORD limit of one call

struct OpenFile {
  HANDLE handle = INVALID_HANDLE_VALUE;
  bool write_allowed = false;
  LockTable locks;  // the ranges held by this handle
};

std::uint32_t LastError() {
  const DWORD e = ::GetLastError();
  return e == 0 ? kGeneralFailure : static_cast<std::uint32_t>(e);
}

OVERLAPPED At(std::int64_t offset) {
  OVERLAPPED o = {};
  o.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(offset) & 0xFFFFFFFFu);
  o.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
  return o;
}

DWORD Low(std::int64_t v) { return static_cast<DWORD>(static_cast<std::uint64_t>(v) & 0xFFFFFFFFu); }
DWORD High(std::int64_t v) { return static_cast<DWORD>(static_cast<std::uint64_t>(v) >> 32); }

bool IsDirectoryAttribute(DWORD attributes) {
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

class RealFilesImpl final : public Files {
 public:
  std::uint32_t Open(const std::string& name, Access access, Share share, FileHandle& out) override {
    out = kNoHandle;
    std::wstring path;
    if (!ToSystemPath(name, path)) return kInvalidName;
    const DWORD desired = GENERIC_READ | (access == Access::kReadWrite ? GENERIC_WRITE : 0);
    const DWORD sharing = share == Share::kShared ? FILE_SHARE_READ | FILE_SHARE_WRITE : 0;
    return Register(::CreateFileW(path.c_str(), desired, sharing, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                  nullptr),
                    access == Access::kReadWrite, out);
  }

  // CREATE_ALWAYS empties an existing file only once the open has passed the
  // share check: a file somebody holds open stays untouched (32).
  std::uint32_t Create(const std::string& name, FileHandle& out) override {
    out = kNoHandle;
    std::wstring path;
    if (!ToSystemPath(name, path)) return kInvalidName;
    return Register(::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr),
                    true, out);
  }

  std::uint32_t CreateNew(const std::string& name, FileHandle& out) override {
    out = kNoHandle;
    std::wstring path;
    if (!ToSystemPath(name, path)) return kInvalidName;
    return Register(::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr),
                    true, out);
  }

  std::uint32_t Close(FileHandle h) override {
    const auto it = handles_.find(h);
    if (it == handles_.end()) return kInvalidHandle;
    const HANDLE handle = it->second.handle;
    handles_.erase(it);
    return ::CloseHandle(handle) ? kOk : LastError();
  }

  std::uint32_t ReadAt(FileHandle h, std::int64_t offset, void* buffer, std::size_t n,
                       std::size_t& done) override {
    done = 0;
    OpenFile* f = Find(h);
    if (f == nullptr) return kInvalidHandle;
    if (offset < 0) return kInvalidParameter;
    auto* p = static_cast<char*>(buffer);
    while (done < n) {
      if (offset > kMaxOffset - static_cast<std::int64_t>(done)) break;  // nothing lies beyond
      const auto chunk = static_cast<DWORD>(std::min(n - done, kIoChunk));
      OVERLAPPED at = At(offset + static_cast<std::int64_t>(done));
      DWORD got = 0;
      if (!::ReadFile(f->handle, p + done, chunk, &got, &at)) {
        if (::GetLastError() == ERROR_HANDLE_EOF) break;  // at or beyond the end of the file
        return LastError();
      }
      if (got == 0) break;
      done += got;
    }
    return kOk;
  }

  std::uint32_t WriteAt(FileHandle h, std::int64_t offset, const void* data, std::size_t n,
                        std::size_t& done) override {
    done = 0;
    OpenFile* f = Find(h);
    if (f == nullptr) return kInvalidHandle;
    if (!f->write_allowed) return kAccessDenied;
    if (offset < 0 || n > static_cast<std::uint64_t>(kMaxOffset - offset)) return kInvalidParameter;
    const auto* p = static_cast<const char*>(data);
    while (done < n) {
      const auto chunk = static_cast<DWORD>(std::min(n - done, kIoChunk));
      OVERLAPPED at = At(offset + static_cast<std::int64_t>(done));
      DWORD put = 0;
      if (!::WriteFile(f->handle, p + done, chunk, &put, &at)) return LastError();
      if (put == 0) return kDiskFull;
      done += put;
    }
    return kOk;
  }

  std::uint32_t Truncate(FileHandle h, std::int64_t size) override {
    OpenFile* f = Find(h);
    if (f == nullptr) return kInvalidHandle;
    if (!f->write_allowed) return kAccessDenied;
    if (size < 0) return kInvalidParameter;
    FILE_END_OF_FILE_INFO end = {};
    end.EndOfFile.QuadPart = size;
    return ::SetFileInformationByHandle(f->handle, FileEndOfFileInfo, &end, sizeof end) ? kOk : LastError();
  }

  std::uint32_t Size(FileHandle h, std::int64_t& size) override {
    size = 0;
    OpenFile* f = Find(h);
    if (f == nullptr) return kInvalidHandle;
    LARGE_INTEGER s;
    if (!::GetFileSizeEx(f->handle, &s)) return LastError();
    size = s.QuadPart;
    return kOk;
  }

  std::uint32_t Flush(FileHandle h) override {
    OpenFile* f = Find(h);
    if (f == nullptr) return kInvalidHandle;
    if (!f->write_allowed) return kAccessDenied;
    return ::FlushFileBuffers(f->handle) ? kOk : LastError();
  }

  std::uint32_t Lock(FileHandle h, std::int64_t offset, std::int64_t length) override {
    OpenFile* f = Find(h);
    if (f == nullptr) return kInvalidHandle;
    if (const std::uint32_t refused = f->locks.CheckLock(offset, length); refused != kOk) return refused;
    OVERLAPPED at = At(offset);
    if (!::LockFileEx(f->handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, Low(length), High(length),
                      &at)) {
      const DWORD e = ::GetLastError();
      return e == ERROR_IO_PENDING ? kLockViolation : static_cast<std::uint32_t>(e);
    }
    f->locks.Add(offset, length);
    return kOk;
  }

  std::uint32_t Unlock(FileHandle h, std::int64_t offset, std::int64_t length) override {
    OpenFile* f = Find(h);
    if (f == nullptr) return kInvalidHandle;
    if (!f->locks.Holds(offset, length)) return kNotLocked;
    OVERLAPPED at = At(offset);
    if (!::UnlockFileEx(f->handle, 0, Low(length), High(length), &at)) return LastError();
    f->locks.Remove(offset, length);
    return kOk;
  }

  std::uint32_t Delete(const std::string& name) override {
    std::wstring path;
    if (!ToSystemPath(name, path)) return kInvalidName;
    return ::DeleteFileW(path.c_str()) ? kOk : LastError();
  }

  std::uint32_t Rename(const std::string& from, const std::string& to) override {
    std::wstring source, target;
    if (!ToSystemPath(from, source) || !ToSystemPath(to, target)) return kInvalidName;
    if (::MoveFileExW(source.c_str(), target.c_str(), 0)) return kOk;
    const std::uint32_t e = LastError();
    return e == kAlreadyExists ? kFileExists : e;
  }

  // The system refuses a read-only target (5) and one held open (32 or 5).
  std::uint32_t Replace(const std::string& from, const std::string& to) override {
    std::wstring source, target;
    if (!ToSystemPath(from, source) || !ToSystemPath(to, target)) return kInvalidName;
    return ::MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
               ? kOk
               : LastError();
  }

  // NTFS and the shared-folder protocols keep folder entries in the file
  // system's own journal; a renamed file's name is as durable as its data
  // once the file itself was flushed (MOVEFILE_WRITE_THROUGH above).
  std::uint32_t FlushFolder(const std::string&) override { return kOk; }

  std::uint32_t Copy(const std::string& from, const std::string& to, bool fail_if_exists) override {
    std::wstring source, target;
    if (!ToSystemPath(from, source) || !ToSystemPath(to, target)) return kInvalidName;
    return ::CopyFileW(source.c_str(), target.c_str(), fail_if_exists ? TRUE : FALSE) ? kOk : LastError();
  }

 private:
  // Takes over a handle from CreateFileW; a folder is not a file to open (5).
  std::uint32_t Register(HANDLE handle, bool write_allowed, FileHandle& out) {
    if (handle == INVALID_HANDLE_VALUE) return LastError();
    if (::GetFileType(handle) != FILE_TYPE_DISK) {
      ::CloseHandle(handle);
      return kAccessDenied;
    }
    OpenFile file;
    file.handle = handle;
    file.write_allowed = write_allowed;
    out = next_handle_++;
    handles_.emplace(out, std::move(file));
    return kOk;
  }

  OpenFile* Find(FileHandle h) {
    const auto it = handles_.find(h);
    return it == handles_.end() ? nullptr : &it->second;
  }

  std::unordered_map<FileHandle, OpenFile> handles_;
  FileHandle next_handle_ = 1;
};

}  // namespace

Files& RealFiles() {
  static RealFilesImpl real;
  return real;
}

// ---------------------------------------------------------------------------
// Folders and existence

namespace {

DWORD AttributesOf(const std::string& name) {
  std::wstring path;
  if (!ToSystemPath(name, path)) return INVALID_FILE_ATTRIBUTES;
  return ::GetFileAttributesW(path.c_str());
}

}  // namespace

bool FileExists(const std::string& name) {
  const DWORD a = AttributesOf(name);
  return a != INVALID_FILE_ATTRIBUTES && !IsDirectoryAttribute(a);
}

bool DirectoryExists(const std::string& name) { return IsDirectoryAttribute(AttributesOf(name)); }

bool IsReadOnlyFile(const std::string& name) {
  const DWORD a = AttributesOf(name);
  return a != INVALID_FILE_ATTRIBUTES && !IsDirectoryAttribute(a) && (a & FILE_ATTRIBUTE_READONLY) != 0;
}

// The attributes of the name itself: a link's own, not those of what it names.
bool IsSymbolicLink(const std::string& name) {
  const DWORD a = AttributesOf(name);
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

std::uint32_t MakeDirectory(const std::string& name) {
  std::wstring path;
  if (!ToSystemPath(name, path)) return kInvalidName;
  return ::CreateDirectoryW(path.c_str(), nullptr) ? kOk : LastError();
}

std::uint32_t FileSizeOf(const std::string& name, std::int64_t& size) {
  size = 0;
  std::wstring path;
  if (!ToSystemPath(name, path)) return kInvalidName;
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return LastError();
  if (IsDirectoryAttribute(data.dwFileAttributes)) return kAccessDenied;
  size = (static_cast<std::int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  return kOk;
}

// A folder is opened with backup semantics; no access is asked for, and
// every share mode is allowed, so that nobody is kept out meanwhile.
std::uint32_t IdentityOf(const std::string& name, FileIdentity& out) {
  out = {};
  std::wstring path;
  if (!ToSystemPath(name, path)) return kInvalidName;
  const HANDLE h = ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return LastError();
  BY_HANDLE_FILE_INFORMATION info;
  const bool got = ::GetFileInformationByHandle(h, &info) != 0;
  const std::uint32_t e = got ? kOk : LastError();
  ::CloseHandle(h);
  if (!got) return e;
  out.volume = info.dwVolumeSerialNumber;
  out.file = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return kOk;
}

// A drive root keeps its separator ("C:\"), as does a shared folder's root
// ("\\server\share\"); every other folder is given without one.
std::string CurrentDirectory() {
  DWORD n = ::GetCurrentDirectoryW(0, nullptr);
  if (n == 0) return {};
  std::wstring path(n, L'\0');
  n = ::GetCurrentDirectoryW(n, path.data());
  if (n == 0 || n >= path.size()) return {};
  path.resize(n);
  std::string text = win32::FromWide(path);
  const bool drive_root = text.size() == 3 && text[1] == ':';
  if (!drive_root && text.size() > 1 && text.back() == '\\') {
    const bool share_root = text.rfind("\\\\", 0) == 0 &&
                            std::count(text.begin() + 2, text.end(), '\\') == 2;  // \\server\share\ .
    if (!share_root) text.pop_back();
  }
  return text;
}

std::uint32_t ChangeDirectory(const std::string& name) {
  std::wstring path;
  if (!win32::ToWide(name, path)) return kInvalidName;
  return ::SetCurrentDirectoryW(path.c_str()) ? kOk : LastError();
}

// ---------------------------------------------------------------------------
// Path text

namespace {

bool IsSeparatorByte(char c) { return c == '\\' || c == '/'; }
bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

bool IsAbsolutePath(const std::string& path) {
  if (!path.empty() && IsSeparatorByte(path[0])) return true;
  return path.size() >= 2 && IsDriveLetter(path[0]) && path[1] == ':';
}

std::string RootOfPath(const std::string& path) {
  if (path.size() >= 2 && IsDriveLetter(path[0]) && path[1] == ':') return path.substr(0, 2) + "\\";
  if (path.size() >= 2 && IsSeparatorByte(path[0]) && IsSeparatorByte(path[1])) {
    // \\server\share\ : the two names after the leading pair.
    std::size_t at = path.find_first_of("\\/", 2);
    if (at == std::string::npos) return {};
    at = path.find_first_of("\\/", at + 1);
    return (at == std::string::npos ? path : path.substr(0, at)) + "\\";
  }
  if (!path.empty() && IsSeparatorByte(path[0])) return "\\";
  return {};
}

}  // namespace platform
