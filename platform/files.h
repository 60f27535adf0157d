// The operating-system boundary for files, folders and byte-range locks.
//
// Every call reports a Windows error number (0 = success) because the rest of
// the program, the engine above all, maps failures from those numbers:
//
//   2 file not found        3 path not found       4 too many open files
//   5 access denied         6 invalid handle       12 invalid access
//   32 sharing violation    33 lock violation      80 file exists
//   87 invalid parameter   112 disk full          183 already exists
//
// Names are code page 874 text, exactly as the suite stores them; they are
// converted to the operating system's encoding here and nowhere else.
//
// Two implementations sit behind this interface, chosen by the build:
// posix/ (Linux descriptors given Windows semantics, described below) and
// win32/ (the Windows calls themselves). Nothing outside platform/ knows which.
//
// Share modes. A Windows file opened "without sharing" cannot be opened again
// by anybody. On Linux this is emulated with an open-file-description lock on one
// sentinel byte far beyond any data (kShareSentinel): shared opens hold a read
// lock on it, exclusive opens a write lock; both are non-blocking and a
// conflict is a sharing violation (32). The sentinel lies above every region
// the engine locks, so it never collides with them.
//
// Byte-range locks are open-file-description locks: they conflict between two
// handles even inside one process, never wait, may lie beyond the end of the
// file and vanish when the handle is closed or the process dies. The layer
// keeps a table per handle so that, as on Windows, a range that overlaps one
// the same handle already holds is refused (33), and unlocking a range that is
// not held exactly so is refused (158, "not locked"). A range must have a
// length of at least 1, start at 0 or above, end at 2^63-1 at the latest and
// leave the sentinel byte alone (87 otherwise).
//
// A handle opened read-only is, where the file allows it, backed by a
// descriptor opened for writing (writes through the handle are still refused
// with 5), because an exclusive lock needs one. Where the file cannot be
// opened for writing at all (no permission, read-only file system), the handle
// falls back to read locks: an exclusive open then keeps out writers and other
// exclusive opens but not shared readers, and two such handles do not exclude
// each other on a range. Nobody can write such a file anyway.
//
// As on Windows, a file that any handle (of any process) holds open cannot be
// deleted or renamed (32), and an open or create of it that conflicts with
// that handle's share mode never changes it.
//
// Reads and writes into locked ranges. Windows refuses a read or write that
// touches bytes another handle holds locked (33), also over a shared folder,
// while locks here are advisory. With IMPVND_STRICT_LOCKS=1 in the
// environment (read once, when the layer is first used) this layer refuses
// them the same way, so that tests on Linux see what Windows would do (see the
// implementation for the cost). Off by default.
//
// The interface is a class so that tests can wrap it to fail or shorten the
// n-th call (see SetFiles). It is used from one thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

using FileHandle = std::int64_t;
inline constexpr FileHandle kNoHandle = -1;

// Windows error numbers used by the callers.
enum WinError : std::uint32_t {
  kOk = 0,
  kFileNotFound = 2,
  kPathNotFound = 3,
  kTooManyOpenFiles = 4,
  kAccessDenied = 5,
  kInvalidHandle = 6,
  kNotEnoughMemory = 8,
  kInvalidAccess = 12,
  kNotSameDevice = 17,
  kWriteProtect = 19,
  kSharingViolation = 32,
  kLockViolation = 33,
  kHandleEof = 38,
  kBadNetPath = 53,
  kFileExists = 80,
  kInvalidParameter = 87,
  kDiskFull = 112,
  kInvalidName = 123,
  kNotLocked = 158,
  kAlreadyExists = 183,
  kGeneralFailure = 31,
};

enum class Access { kReadOnly, kReadWrite };
enum class Share { kExclusive, kShared };

// Offset of the byte whose lock stands for a file's share mode.
inline constexpr std::int64_t kShareSentinel = std::int64_t{1} << 62;

class Files {
 public:
  virtual ~Files() = default;

  // Opens an existing file; never creates.
  virtual std::uint32_t Open(const std::string& name, Access access, Share share, FileHandle& out) = 0;
  // Creates or truncates a file, read-write and without sharing.
  virtual std::uint32_t Create(const std::string& name, FileHandle& out) = 0;
  // Creates a new file, read-write and without sharing; 80 when the name is
  // taken (nothing of that file is changed). Wrappers that do not override
  // it pass it to the real services.
  virtual std::uint32_t CreateNew(const std::string& name, FileHandle& out);
  // Closes the handle; every byte-range lock held on it goes with it.
  virtual std::uint32_t Close(FileHandle h) = 0;

  // Reads up to n bytes at offset; `done` says how many arrived (fewer at the end of the file).
  virtual std::uint32_t ReadAt(FileHandle h, std::int64_t offset, void* buffer, std::size_t n,
                               std::size_t& done) = 0;
  virtual std::uint32_t WriteAt(FileHandle h, std::int64_t offset, const void* data, std::size_t n,
                                std::size_t& done) = 0;
  virtual std::uint32_t Truncate(FileHandle h, std::int64_t size) = 0;
  virtual std::uint32_t Size(FileHandle h, std::int64_t& size) = 0;
  // Forces the file's buffers to the disk (5 on a handle opened read-only, as on Windows).
  virtual std::uint32_t Flush(FileHandle h) = 0;

  // Exclusive, non-waiting lock of [offset, offset + length); 33 when somebody holds any of it.
  virtual std::uint32_t Lock(FileHandle h, std::int64_t offset, std::int64_t length) = 0;
  virtual std::uint32_t Unlock(FileHandle h, std::int64_t offset, std::int64_t length) = 0;

  virtual std::uint32_t Delete(const std::string& name) = 0;
  // Renames without replacing an existing target (80 when it exists).
  virtual std::uint32_t Rename(const std::string& from, const std::string& to) = 0;
  // Renames, replacing an existing target in one step: whoever opens `to`
  // meanwhile finds the old file or the new one, never a mix and never none.
  // As on Windows, 32 when either file is held open by any handle and 5 when
  // the target is a read-only file. Wrappers that do not override it pass it
  // to the real services.
  virtual std::uint32_t Replace(const std::string& from, const std::string& to);
  // Copies a file; with fail_if_exists an existing target gives 80.
  virtual std::uint32_t Copy(const std::string& from, const std::string& to, bool fail_if_exists) = 0;
  // Forces a folder's entries (files created, renamed or deleted in it) to
  // the disk, so that a rename reported done survives a power cut. On
  // Windows the file system keeps its folders in its own journal and the
  // call has nothing to force: 0. Wrappers that do not override it pass it to
  // the real services.
  virtual std::uint32_t FlushFolder(const std::string& folder);
};

// The process-wide file services: the real ones unless a test installed a wrapper.
Files& files();
// Installs a wrapper (or the real services again with nullptr); returns the previous one.
Files* SetFiles(Files* replacement);
// The real services, for wrappers to forward to.
Files& RealFiles();

// Folder and existence queries (not wrapped: no failure paths depend on them).
bool FileExists(const std::string& name);       // a regular file (or anything not a directory)
bool DirectoryExists(const std::string& name);
std::uint32_t MakeDirectory(const std::string& name);  // 183 when it exists already
std::uint32_t FileSizeOf(const std::string& name, std::int64_t& size);

// What a file or folder is, whatever name reaches it: another spelling,
// letter case on Windows, a symbolic link or a hard link give the same
// identity (device and inode on Linux, volume and file index on Windows).
struct FileIdentity {
  std::uint64_t volume = 0;
  std::uint64_t file = 0;
  bool operator==(const FileIdentity&) const = default;
};
// The identity of an existing file or folder; a Windows error number.
std::uint32_t IdentityOf(const std::string& name, FileIdentity& out);
// True when `name` is a file with the read-only attribute (on Linux: no write
// permission for anyone, which Replace also takes for it).
bool IsReadOnlyFile(const std::string& name);
// True when `name` itself is a symbolic link (on Windows any reparse point),
// whether or not what it names exists: a name that another program can make
// point elsewhere at any moment.
bool IsSymbolicLink(const std::string& name);
std::string CurrentDirectory();  // without a trailing separator ("/" stays); empty when it was removed
std::uint32_t ChangeDirectory(const std::string& name);

// Path text (no file system access). A full path starts at a root: "/" on
// Linux; on Windows a drive ("C:\", also "C:" followed by a name, which the
// system resolves on that drive) or a shared folder ("\\server\share\"),
// and a path starting with one separator (the root of the current drive).
bool IsAbsolutePath(const std::string& path);
// The root a full path starts at, with its separator ("/", "C:\",
// "\\server\share\"); empty for a relative path.
std::string RootOfPath(const std::string& path);

// The native folder separator, and every character that separates folders
// in a path a user typed (Windows takes "/" as well as "\\").
#if defined(_WIN32)
inline constexpr char kSeparator = '\\';
inline constexpr const char* kSeparators = "\\/";
#else
inline constexpr char kSeparator = '/';
inline constexpr const char* kSeparators = "/";
#endif

}  // namespace platform
