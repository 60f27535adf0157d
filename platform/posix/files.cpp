// Windows file semantics on Linux descriptors (the POSIX side of files.h).
//
// Handles are numbers of our own, handed out once and never reused, so that a
// handle that was closed (or never opened) is reliably refused with 6 even
// after the kernel has given its descriptor number to another file.
//
// Locks are open-file-description locks (F_OFD_SETLK): they belong to the
// descriptor, conflict between two descriptors of one process, never wait and
// go with the last close of the descriptor or the death of the process. Every
// descriptor here is opened with O_CLOEXEC so that a started program never
// inherits one (and with it the locks).
//
// Strict locks (IMPVND_STRICT_LOCKS=1). Before a read or write, the kernel is
// asked (F_OFD_GETLK, for a write lock over the bytes asked for) whether
// another open file description holds a lock on any of them; if so the call is
// refused with 33 and nothing is transferred. The descriptor's own locks never
// conflict with the question, as a Windows handle's own locks never refuse its
// I/O. Every lock of this layer stands for an exclusive Windows lock, so a
// read lock of another description (the read-only fallback) refuses reads
// too. The share sentinel is no byte-range lock on Windows and is left out of
// the question. A handle that holds its file without sharing is not asked
// about: no other description can have the file open. The range asked about
// is the one requested, also where it reaches past the end of the file.
// Cost: one fcntl system call per read and per write of a shared handle.
#include "platform/files.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "platform/lock_table.h"
#include "platform/text.h"

namespace platform {
namespace {

constexpr std::int64_t kMaxOffset = INT64_MAX;
constexpr std::size_t kIoChunk = std::size_t{1} << 30;  // below SSIZE_MAX everywhere

struct OpenFile {
  int fd = -1;
  bool write_allowed = false;  // opened read-write by the caller
  bool fd_writable = false;    // the descriptor itself may write (needed for write locks)
  bool sole = false;           // holds the sentinel's write lock: no other description has the file open
  LockTable locks;             // the ranges held by this handle
};

// ---------------------------------------------------------------------------
// Error numbers

std::uint32_t FromErrno(int e) {
  switch (e) {
    case 0: return kOk;
    case ENOENT: return kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return kPathNotFound;
    case EMFILE:
    case ENFILE: return kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return kAccessDenied;
    case EBADF: return kInvalidHandle;
    case ENOMEM: return kNotEnoughMemory;
    case ETXTBSY:
    case EBUSY: return kSharingViolation;
    case EEXIST:
    case ENOTEMPTY: return kFileExists;
    case EINVAL:
    case EOVERFLOW: return kInvalidParameter;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return kDiskFull;
    case EXDEV: return kNotSameDevice;
    case EILSEQ: return kInvalidName;
    default: return kGeneralFailure;
  }
}

// The folder part of a path: "." for a bare name, "/" for "/name".
std::string ParentOf(const std::string& path) {
  std::string p = path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  const auto slash = p.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return p.substr(0, slash);
}

bool IsDirectoryPath(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// errno of a call on `path`: a missing name is "file not found" (2) when its
// folder exists, else "path not found" (3), as Windows tells them apart.
std::uint32_t FromPathErrno(int e, const std::string& path) {
  if (e == ENOENT && !IsDirectoryPath(ParentOf(path))) return kPathNotFound;
  return FromErrno(e);
}

// The operating system's name for a code page 874 name; false for a name the
// system cannot take (an embedded NUL would silently cut it).
bool ToPath(const std::string& name, std::string& path) {
  path = Cp874ToUtf8(name);
  return path.find('\0') == std::string::npos;
}

// ---------------------------------------------------------------------------
// Locks

// errno of an OFD lock request, 0 on success.
int SetOfdLock(int fd, short type, std::int64_t start, std::int64_t length) {
  struct flock fl = {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = start;
  fl.l_len = length;
  fl.l_pid = 0;  // required for OFD locks
  while (::fcntl(fd, F_OFD_SETLK, &fl) == -1) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

std::uint32_t FromLockErrno(int e, std::uint32_t conflict) {
  return (e == EAGAIN || e == EACCES) ? conflict : FromErrno(e);
}

// Takes the share-mode lock on the sentinel byte: 32 when another handle's
// share mode forbids this open.
std::uint32_t TakeShareLock(int fd, bool exclusive) {
  return FromLockErrno(SetOfdLock(fd, exclusive ? F_WRLCK : F_RDLCK, kShareSentinel, 1),
                       kSharingViolation);
}

// True when some handle, of this or any other process, holds `path` open.
// Windows refuses to delete or rename such a file; unlinking it here would
// leave its holders on an orphaned file with their locks.
bool HeldOpenByAnyHandle(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  bool held = false;
  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    struct flock fl = {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = kShareSentinel;
    fl.l_len = 1;
    fl.l_pid = 0;
    held = ::fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
  }
  ::close(fd);
  return held;
}

// Strict locks: true when IMPVND_STRICT_LOCKS is "1".
bool StrictLocksWanted() {
  const char* value = std::getenv("IMPVND_STRICT_LOCKS");
  return value != nullptr && std::strcmp(value, "1") == 0;
}

// errno of the question whether a description other than fd's holds a lock on
// a byte of [start, start + length); 0 with `locked` set accordingly.
int AskOtherLock(int fd, std::int64_t start, std::int64_t length, bool& locked) {
  struct flock fl = {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = start;
  fl.l_len = length;
  fl.l_pid = 0;  // required for OFD locks
  while (::fcntl(fd, F_OFD_GETLK, &fl) == -1) {
    if (errno != EINTR) return errno;
  }
  locked = fl.l_type != F_UNLCK;
  return 0;
}

// 0 when the n bytes at offset touch no lock of another description, 33 when
// they do, another error number when the kernel could not tell. The sentinel
// byte is left out.
std::uint32_t CheckOtherLocks(int fd, std::int64_t offset, std::uint64_t n) {
  if (n == 0) return kOk;
  const std::int64_t room = kMaxOffset - offset;  // bytes up to the last offset there is
  const std::int64_t end = n > static_cast<std::uint64_t>(room) ? kMaxOffset : offset + static_cast<std::int64_t>(n);
  bool locked = false;
  int e = 0;
  if (offset < kShareSentinel) e = AskOtherLock(fd, offset, std::min(end, kShareSentinel) - offset, locked);
  const std::int64_t from = std::max(offset, kShareSentinel + 1);
  if (e == 0 && !locked && end > from) e = AskOtherLock(fd, from, end - from, locked);  // a length 0 would mean "to the end"
  if (e != 0) return FromErrno(e);
  return locked ? kLockViolation : kOk;
}

// ---------------------------------------------------------------------------
// Opening

// Opens `path` with `flags` (plus the flags every descriptor gets) and makes
// sure it is a regular file. O_NONBLOCK keeps a FIFO from blocking the open;
// it is cleared again at once.
std::uint32_t OpenRegular(const std::string& path, int flags, mode_t mode, int& fd) {
  fd = ::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode);
  if (fd < 0) return FromPathErrno(errno, path);
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    fd = -1;
    return kAccessDenied;  // a folder or a device is not a file to open
  }
  const int fl = ::fcntl(fd, F_GETFL);
  if (fl != -1) ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
  return kOk;
}

class RealFilesImpl final : public Files {
 public:
  std::uint32_t Open(const std::string& name, Access access, Share share, FileHandle& out) override {
    out = kNoHandle;
    std::string path;
    if (!ToPath(name, path)) return kInvalidName;
    OpenFile file;
    file.write_allowed = access == Access::kReadWrite;
    // A read-only handle still gets a writable descriptor where the file
    // allows it, because exclusive locks need one.
    std::uint32_t e = OpenRegular(path, O_RDWR, 0, file.fd);
    if (e == kOk) {
      file.fd_writable = true;
    } else if (access == Access::kReadOnly && (e == kAccessDenied || e == kSharingViolation)) {
      // No write permission, a read-only file system, or a program being run.
      e = OpenRegular(path, O_RDONLY, 0, file.fd);
    }
    if (e != kOk) return e;
    file.sole = share == Share::kExclusive && file.fd_writable;
    e = TakeShareLock(file.fd, file.sole);
    if (e != kOk) {
      ::close(file.fd);
      return e;
    }
    out = Register(std::move(file));
    return kOk;
  }

  std::uint32_t Create(const std::string& name, FileHandle& out) override {
    out = kNoHandle;
    std::string path;
    if (!ToPath(name, path)) return kInvalidName;
    OpenFile file;
    file.write_allowed = file.fd_writable = file.sole = true;
    // Not O_TRUNC: a file that somebody else holds open must stay untouched,
    // so it is emptied only once the exclusive share lock is ours.
    std::uint32_t e = OpenRegular(path, O_RDWR | O_CREAT, 0666, file.fd);
    if (e != kOk) return e;
    e = TakeShareLock(file.fd, true);
    if (e == kOk && ::ftruncate(file.fd, 0) != 0) e = FromErrno(errno);
    if (e != kOk) {
      ::close(file.fd);
      return e;
    }
    out = Register(std::move(file));
    return kOk;
  }

  std::uint32_t CreateNew(const std::string& name, FileHandle& out) override {
    out = kNoHandle;
    std::string path;
    if (!ToPath(name, path)) return kInvalidName;
    OpenFile file;
    file.write_allowed = file.fd_writable = file.sole = true;
    std::uint32_t e = OpenRegular(path, O_RDWR | O_CREAT | O_EXCL, 0666, file.fd);
    if (e != kOk) return e;
    e = TakeShareLock(file.fd, true);
    if (e != kOk) {
      ::close(file.fd);
      return e;
    }
    out = Register(std::move(file));
    return kOk;
  }

  std::uint32_t Close(FileHandle h) override {
    const auto it = handles_.find(h);
    if (it == handles_.end()) return kInvalidHandle;
    const int fd = it->second.fd;
    handles_.erase(it);
    // The descriptor is gone whatever close reports; its locks go with it.
    return ::close(fd) == 0 || errno == EINTR ? kOk : FromErrno(errno);
  }

  std::uint32_t ReadAt(FileHandle h, std::int64_t offset, void* buffer, std::size_t n,
                       std::size_t& done) override {
    done = 0;
    OpenFile* f = Find(h);
    if (f == nullptr) return kInvalidHandle;
    if (offset < 0) return kInvalidParameter;
    if (const std::uint32_t e = StrictCheck(*f, offset, n); e != kOk) return e;
    auto* p = static_cast<char*>(buffer);
    while (done < n) {
      if (offset > kMaxOffset - static_cast<std::int64_t>(done)) break;  // nothing lies beyond
      const std::size_t chunk = std::min(n - done, kIoChunk);
      const ssize_t got = ::pread(f->fd, p + done, chunk, offset + static_cast<std::int64_t>(done));
      if (got < 0) {
        if (errno == EINTR) continue;
        return FromErrno(errno);
      }
      if (got == 0) break;  // end of file
      done += static_cast<std::size_t>(got);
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
    if (const std::uint32_t e = StrictCheck(*f, offset, n); e != kOk) return e;
    const auto* p = static_cast<const char*>(data);
    while (done < n) {
      const std::size_t chunk = std::min(n - done, kIoChunk);
      const ssize_t put = ::pwrite(f->fd, p + done, chunk, offset + static_cast<std::int64_t>(done));
      if (put < 0) {
        if (errno == EINTR) continue;
        return FromErrno(errno);
      }
      if (put == 0) return kDiskFull;
      done += static_cast<std::size_t>(put);
    }
    return kOk;
  }

  std::uint32_t Truncate(FileHandle h, std::int64_t size) override {
    OpenFile* f = Find(h);
    if (f == nullptr) return kInvalidHandle;
    if (!f->write_allowed) return kAccessDenied;
    if (size < 0) return kInvalidParameter;
    while (::ftruncate(f->fd, size) != 0) {
      if (errno != EINTR) return FromErrno(errno);
    }
    return kOk;
  }

  std::uint32_t Size(FileHandle h, std::int64_t& size) override {
    size = 0;
    OpenFile* f = Find(h);
    if (f == nullptr) return kInvalidHandle;
    struct stat st;
    if (::fstat(f->fd, &st) != 0) return FromErrno(errno);
    size = st.st_size;
    return kOk;
  }

  std::uint32_t Flush(FileHandle h) override {
    OpenFile* f = Find(h);
    if (f == nullptr) return kInvalidHandle;
    if (!f->write_allowed) return kAccessDenied;  // as Windows for a handle without write access
    while (::fsync(f->fd) != 0) {
      if (errno != EINTR) return FromErrno(errno);
    }
    return kOk;
  }

  std::uint32_t Lock(FileHandle h, std::int64_t offset, std::int64_t length) override {
    OpenFile* f = Find(h);
    if (f == nullptr) return kInvalidHandle;
    // OFD locks of one descriptor merge silently; the table refuses the overlap.
    if (const std::uint32_t refused = f->locks.CheckLock(offset, length); refused != kOk) return refused;
    const int e = SetOfdLock(f->fd, f->fd_writable ? F_WRLCK : F_RDLCK, offset, length);
    if (e != 0) return FromLockErrno(e, kLockViolation);
    f->locks.Add(offset, length);
    return kOk;
  }

  std::uint32_t Unlock(FileHandle h, std::int64_t offset, std::int64_t length) override {
    OpenFile* f = Find(h);
    if (f == nullptr) return kInvalidHandle;
    // OFD unlocks of unlocked bytes succeed silently; Windows refuses them.
    if (!f->locks.Holds(offset, length)) return kNotLocked;
    const int e = SetOfdLock(f->fd, F_UNLCK, offset, length);
    if (e != 0) return FromErrno(e);
    f->locks.Remove(offset, length);
    return kOk;
  }

  std::uint32_t Delete(const std::string& name) override {
    std::string path;
    if (!ToPath(name, path)) return kInvalidName;
    if (HeldOpenByAnyHandle(path)) return kSharingViolation;
    if (::unlink(path.c_str()) != 0) return FromPathErrno(errno, path);
    return kOk;
  }

  std::uint32_t Rename(const std::string& from, const std::string& to) override {
    std::string source, target;
    if (!ToPath(from, source) || !ToPath(to, target)) return kInvalidName;
    if (HeldOpenByAnyHandle(source)) return kSharingViolation;
    if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
      return kOk;
    }
    int e = errno;
    if (e == EINVAL) e = RenameWithoutFlag(source, target);  // a file system without RENAME_NOREPLACE
    return e == 0 ? kOk : RenameError(e, source);
  }

  std::uint32_t Replace(const std::string& from, const std::string& to) override {
    std::string source, target;
    if (!ToPath(from, source) || !ToPath(to, target)) return kInvalidName;
    if (HeldOpenByAnyHandle(source) || HeldOpenByAnyHandle(target)) return kSharingViolation;
    // A file without any write permission stands for the read-only attribute.
    struct stat st;
    if (::lstat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0222) == 0) return kAccessDenied;
    if (::rename(source.c_str(), target.c_str()) == 0) return kOk;
    return RenameError(errno, source);
  }

  std::uint32_t FlushFolder(const std::string& folder) override {
    std::string path;
    if (!ToPath(folder.empty() ? "." : folder, path)) return kInvalidName;
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return FromErrno(errno);
    const std::uint32_t e = ::fsync(fd) == 0 ? kOk : FromErrno(errno);
    ::close(fd);
    return e;
  }

  std::uint32_t Copy(const std::string& from, const std::string& to, bool fail_if_exists) override {
    std::string source, target;
    if (!ToPath(from, source) || !ToPath(to, target)) return kInvalidName;
    int in = -1;
    std::uint32_t e = OpenRegular(source, O_RDONLY, 0, in);
    if (e != kOk) return e;
    e = TakeShareLock(in, false);  // the copy reads while others may read, not while one owns it
    struct stat st;
    if (e == kOk && ::fstat(in, &st) != 0) e = FromErrno(errno);
    if (e == kOk) e = CopyInto(in, target, st.st_mode & 0777, fail_if_exists);
    ::close(in);
    return e;
  }

 private:
  FileHandle Register(OpenFile file) {
    const FileHandle h = next_handle_++;
    handles_.emplace(h, std::move(file));
    return h;
  }

  // Strict locks: 33 when another handle's lock covers a byte of the request.
  std::uint32_t StrictCheck(const OpenFile& f, std::int64_t offset, std::size_t n) const {
    if (!strict_ || f.sole) return kOk;
    return CheckOtherLocks(f.fd, offset, n);
  }

  OpenFile* Find(FileHandle h) {
    const auto it = handles_.find(h);
    return it == handles_.end() ? nullptr : &it->second;
  }

  // Rename where RENAME_NOREPLACE is not offered: a hard link refuses an
  // existing target atomically; where links are not offered either, a check
  // just before the rename has to do. Returns an errno value.
  static int RenameWithoutFlag(const std::string& source, const std::string& target) {
    if (::link(source.c_str(), target.c_str()) == 0) {
      if (::unlink(source.c_str()) == 0) return 0;
      const int e = errno;
      ::unlink(target.c_str());
      return e;
    }
    if (errno == EEXIST || errno == ENOENT || errno == ENOTDIR) return errno;
    struct stat st;
    if (::lstat(target.c_str(), &st) == 0) return EEXIST;
    return ::rename(source.c_str(), target.c_str()) == 0 ? 0 : errno;
  }

  // A missing source is 2 or 3 like an open; a missing folder of the target is 3.
  static std::uint32_t RenameError(int e, const std::string& source) {
    if (e != ENOENT) return FromErrno(e);
    struct stat st;
    if (::lstat(source.c_str(), &st) != 0) return FromPathErrno(e, source);
    return kPathNotFound;
  }

  // Copies the open source `in` into `target`; a target that could not be
  // written completely is removed again.
  static std::uint32_t CopyInto(int in, const std::string& target, mode_t mode, bool fail_if_exists) {
    int out = -1;
    std::uint32_t e = OpenRegular(target, O_WRONLY | O_CREAT | (fail_if_exists ? O_EXCL : 0), mode, out);
    if (e != kOk) return e;
    // As in Create: empty the target only once nobody else holds it open
    // (this also refuses a copy of a file onto itself).
    e = TakeShareLock(out, true);
    if (e != kOk) {
      if (fail_if_exists) ::unlink(target.c_str());  // ours, just made
      ::close(out);
      return e;
    }
    if (::ftruncate(out, 0) != 0) e = FromErrno(errno);
    if (e == kOk) e = CopyBytes(in, out);
    if (::close(out) != 0 && e == kOk && errno != EINTR) e = FromErrno(errno);
    if (e != kOk) ::unlink(target.c_str());
    return e;
  }

  static std::uint32_t CopyBytes(int in, int out) {
    std::vector<char> buffer(std::size_t{1} << 16);
    off_t position = 0;
    for (;;) {
      const ssize_t got = ::pread(in, buffer.data(), buffer.size(), position);
      if (got < 0) {
        if (errno == EINTR) continue;
        return FromErrno(errno);
      }
      if (got == 0) return kOk;
      ssize_t put_total = 0;
      while (put_total < got) {
        const ssize_t put = ::pwrite(out, buffer.data() + put_total, got - put_total, position + put_total);
        if (put < 0) {
          if (errno == EINTR) continue;
          return FromErrno(errno);
        }
        if (put == 0) return kDiskFull;
        put_total += put;
      }
      position += got;
    }
  }

  std::unordered_map<FileHandle, OpenFile> handles_;
  FileHandle next_handle_ = 1;
  const bool strict_ = StrictLocksWanted();  // read once, when the layer is first used
};

}  // namespace

Files& RealFiles() {
  static RealFilesImpl real;
  return real;
}

// ---------------------------------------------------------------------------
// Folders and existence

bool FileExists(const std::string& name) {
  std::string path;
  struct stat st;
  return ToPath(name, path) && ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const std::string& name) {
  std::string path;
  return ToPath(name, path) && IsDirectoryPath(path);
}

std::uint32_t MakeDirectory(const std::string& name) {
  std::string path;
  if (!ToPath(name, path)) return kInvalidName;
  if (::mkdir(path.c_str(), 0777) == 0) return kOk;
  const int e = errno;
  if (e == EEXIST) return kAlreadyExists;
  if (e == ENOENT) return kPathNotFound;  // the folder to create it in is missing
  return FromErrno(e);
}

std::uint32_t FileSizeOf(const std::string& name, std::int64_t& size) {
  size = 0;
  std::string path;
  if (!ToPath(name, path)) return kInvalidName;
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return FromPathErrno(errno, path);
  if (S_ISDIR(st.st_mode)) return kAccessDenied;
  size = st.st_size;
  return kOk;
}

std::uint32_t IdentityOf(const std::string& name, FileIdentity& out) {
  out = {};
  std::string path;
  if (!ToPath(name, path)) return kInvalidName;
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return FromPathErrno(errno, path);
  out.volume = static_cast<std::uint64_t>(st.st_dev);
  out.file = static_cast<std::uint64_t>(st.st_ino);
  return kOk;
}

bool IsReadOnlyFile(const std::string& name) {
  std::string path;
  struct stat st;
  return ToPath(name, path) && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0222) == 0;
}

bool IsSymbolicLink(const std::string& name) {
  std::string path;
  struct stat st;
  return ToPath(name, path) && ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

std::string CurrentDirectory() {
  std::vector<char> buffer(256);
  for (;;) {
    if (::getcwd(buffer.data(), buffer.size()) != nullptr) break;
    if (errno != ERANGE || buffer.size() > (std::size_t{1} << 20)) return {};
    buffer.resize(buffer.size() * 2);
  }
  std::string path(buffer.data());
  // The root keeps its separator, like a Windows drive root "C:\".
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return Utf8ToCp874(path);
}

std::uint32_t ChangeDirectory(const std::string& name) {
  std::string path;
  if (!ToPath(name, path)) return kInvalidName;
  if (::chdir(path.c_str()) != 0) return FromPathErrno(errno, path);
  return kOk;
}

// ---------------------------------------------------------------------------
// Path text

bool IsAbsolutePath(const std::string& path) { return !path.empty() && path.front() == '/'; }

std::string RootOfPath(const std::string& path) { return IsAbsolutePath(path) ? "/" : std::string(); }

}  // namespace platform
