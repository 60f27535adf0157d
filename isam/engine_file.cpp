#include "isam/engine_file.h"

#include <algorithm>
#include <vector>

#include "isam/locking.h"
#include "isam/status.h"

namespace isam {
namespace {

// Successful calls clear neither this nor the file name below, so both describe the last failure,
// however long ago it was.
std::uint32_t last_os_error = 0;
std::string last_io_error_file;

// Maps a failure of a call on an open handle.
void FailHandleCall(std::uint32_t error) {
  last_os_error = error;
  Fail(error == platform::kInvalidHandle ? kInvalidHandle : kUndefinedAccess);
}

// Errors that refuse a call for want of access or for another's lock, as
// opposed to a device or network that failed.
bool IsAccessRefusal(std::uint32_t error) {
  switch (error) {
    case platform::kAccessDenied:
    case platform::kInvalidHandle:
    case platform::kInvalidAccess:
    case platform::kSharingViolation:
    case platform::kLockViolation:
      return true;
    default:
      return false;
  }
}

// A read or write of `f` that failed: an input/output failure with `code`,
// unless the error is an access refusal.
void FailTransfer(const EngineFile& f, std::uint32_t error, std::int32_t code) {
  // Returning here leaves last_io_error_file alone, so a lock conflict never replaces the file
  // named by the last input/output failure.
  if (IsAccessRefusal(error)) return FailHandleCall(error);
  last_os_error = error;
  last_io_error_file = f.name;
  Fail(code);
}

// Every write, truncate and flush ends here: a failure is kept on the file.
void RecordWriteResult(EngineFile& f) {
  if (!Ok() && f.failed == 0) f.failed = IsamErrorCode;
}

void FailNameCall(std::uint32_t error, bool is_open) {
  last_os_error = error;
  switch (error) {
    case platform::kFileNotFound: Fail(kFileNotFound); return;
    case platform::kPathNotFound:
    case platform::kBadNetPath: Fail(kInvalidPath); return;
    case platform::kTooManyOpenFiles: Fail(kTooManyOpenFiles); return;
    case platform::kInvalidAccess: Fail(is_open ? kInvalidAccessCode : kUndefinedAccess); return;
    default: Fail(kUndefinedAccess); return;
  }
}

}  // namespace

std::uint32_t LastOsError() { return last_os_error; }
const std::string& LastIoErrorFile() { return last_io_error_file; }

void OpenFile(EngineFile& f, const std::string& name, bool read_only, bool shared) {
  f.name = name;
  f.position = 0;
  platform::FileHandle h = platform::kNoHandle;
  const std::uint32_t e = platform::files().Open(
      name, read_only ? platform::Access::kReadOnly : platform::Access::kReadWrite,
      shared ? platform::Share::kShared : platform::Share::kExclusive, h);
  // After a failed open, name and position are already replaced, but handle and not_shared keep
  // their former values.
  if (e != 0) {
    FailNameCall(e, true);
    return;
  }
  f.handle = h;
  f.not_shared = !shared;
}

void CreateFile(EngineFile& f, const std::string& name) {
  f.name = name;
  f.position = 0;
  platform::FileHandle h = platform::kNoHandle;
  const std::uint32_t e = platform::files().Create(name, h);
  if (e != 0) {
    // Only the path and handle conditions have codes of their own at create.
    FailNameCall(e == platform::kFileNotFound ? platform::kGeneralFailure : e, false);
    return;
  }
  f.handle = h;
  f.not_shared = true;
}

void CloseFile(EngineFile& f) {
  if (!f.IsOpen()) {
    FailHandleCall(platform::kInvalidHandle);
    return;
  }
  ReleaseAllRanges(f.handle);
  const std::uint32_t e = platform::files().Close(f.handle);
  f.handle = platform::kNoHandle;
  if (e != 0) FailHandleCall(e);
}

void DeleteFile(const std::string& name) {
  const std::uint32_t e = platform::files().Delete(name);
  if (e == 0) return;
  // Without this mapping a delete that met too many open files would return 9901, a code for open
  // and create; it comes out as 10140.
  FailNameCall(e == platform::kTooManyOpenFiles || e == platform::kInvalidAccess ? platform::kGeneralFailure : e,
               false);
}

void ReadAt(EngineFile& f, std::int64_t offset, void* buffer, std::size_t n) {
  f.position = offset;
  ReadNext(f, buffer, n);
}

void ReadNext(EngineFile& f, void* buffer, std::size_t n) {
  std::size_t done = 0;
  const std::uint32_t e = platform::files().ReadAt(f.handle, f.position, buffer, n, done);
  if (e != 0) {
    FailTransfer(f, e, kReadError);
    return;
  }
  // A short read still moves the position: 28 bytes asked at offset 100 with 10 left puts it at
  // 110 and fails with 10070.
  f.position += static_cast<std::int64_t>(done);
  if (done != n) {
    last_os_error = platform::kHandleEof;
    last_io_error_file = f.name;
    Fail(kReadError);
  }
}

void WriteAt(EngineFile& f, std::int64_t offset, const void* data, std::size_t n) {
  f.position = offset;
  if (n == 0) {
    const std::uint32_t e = platform::files().Truncate(f.handle, offset);
    if (e != 0) {
      FailHandleCall(e);
      last_io_error_file = f.name;
    }
    return RecordWriteResult(f);
  }
  WriteNext(f, data, n);
}

void WriteNext(EngineFile& f, const void* data, std::size_t n) {
  std::size_t done = 0;
  const std::uint32_t e = platform::files().WriteAt(f.handle, f.position, data, n, done);
  if (e != 0 && done == 0) {
    FailTransfer(f, e, kWriteError);
    last_io_error_file = f.name;
    return RecordWriteResult(f);
  }
  f.position += static_cast<std::int64_t>(done);
  if (done != n) {
    last_os_error = e != 0 ? e : platform::kDiskFull;
    last_io_error_file = f.name;
    Fail(kWriteError);
  }
  RecordWriteResult(f);
}

void WriteZeros(EngineFile& f, std::int64_t offset, std::int64_t n) {
  constexpr std::int64_t kPiece = 1024;
  // One request when the whole run fits a buffer we are willing to hold.
  constexpr std::int64_t kLargest = std::int64_t{16} << 20;
  // 5000 bytes go out as one write and 500 as one of 500, while 20 MiB goes out in 1024-byte
  // pieces to bound the memory. With n = 0 the buffer has one byte and the loop writes nothing.
  const std::int64_t piece = (n > kPiece && n <= kLargest) ? n : kPiece;
  std::vector<char> zeros(static_cast<std::size_t>(std::min(piece, std::max<std::int64_t>(n, 1))), 0);
  f.position = offset;
  // Ok() is tested before the first piece too, so a failure status left over from an earlier call
  // means that no zeros are written.
  for (std::int64_t left = n; left > 0 && Ok();) {
    const std::int64_t chunk = std::min<std::int64_t>(left, static_cast<std::int64_t>(zeros.size()));
    WriteNext(f, zeros.data(), static_cast<std::size_t>(chunk));
    left -= chunk;
  }
}

std::int64_t FileSize(EngineFile& f) {
  std::int64_t size = 0;
  const std::uint32_t e = platform::files().Size(f.handle, size);
  if (e != 0) {
    FailHandleCall(e);
    // An empty file also gives 0, so only Ok() tells the two apart.
    return 0;
  }
  return size;
}

void FlushFile(EngineFile& f, bool network_use, bool* reopened) {
  if (reopened) *reopened = false;
  const std::uint32_t e = platform::files().Flush(f.handle);
  if (e == 0) return;
  last_io_error_file = f.name;
  if (e != platform::kTooManyOpenFiles) {
    // A device that could not take the cached bytes may have dropped them:
    // the file is failed as after a failed write, whatever the code says.
    FailHandleCall(e);
    return RecordWriteResult(f);
  }
  last_os_error = e;
  if (network_use) {
    Fail(kNoHandlesForFlush);
    return RecordWriteResult(f);
  }
  const std::int32_t failed = f.failed;
  const std::string name = f.name;
  CloseFile(f);
  if (Ok()) OpenFile(f, name, false, false);
  f.failed = failed;
  if (!Ok()) return RecordWriteResult(f);
  if (reopened) *reopened = true;
}

}  // namespace isam
