// The engine's file access layer.
//
// One `EngineFile` per open file. Every operation sets the engine status and
// maps operating-system failures (Windows error numbers from the platform
// layer) onto engine codes:
//
//   operation              condition                               code
//   open existing          file not found (2)                      9903
//   open existing          path not found (3), net path (53)       9900
//   open existing          too many open files (4)                 9901
//   open existing          invalid access (12)                     9908
//   create                 path not found (3), (53)                9900
//   create                 too many open files (4)                 9901
//   delete                 file not found (2)                      9903
//   delete                 path not found (3), (53)                9900
//   read, write, size,     invalid handle (6)                      9904
//   truncate, flush, close
//   any of the above       any other error                         10140
//   read                   fewer bytes than asked                  10070
//   write                  fewer bytes than asked                  10075
//   flush                  too many open files (4), network use    10150
//
// Offsets are 64-bit here, so files whose offsets fit in 32 bits stay
// byte-identical and larger ones do not wrap.
//
// A failed write. Once a write, a truncate or a flush of a file has failed,
// what is on disk is no longer what the engine's memory says it is (a page
// half out, a header not written, a cache the system dropped). The three
// functions below that change a file are the only place that writes, and the
// only place that records the result: on failure the file's `failed` holds
// the code reported (10075, 10140, 10150 ...) and keeps it for as long as the
// handle lives. The fileblock that owns the file is then failed as a whole
// (see FailedCode in fileblock.h): it takes no more changes and its in-use
// mark is never cleared, so that the next program to lock it refuses it and
// the repair rebuilds it from what really reached the disk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "isam/locking.h"
#include "platform/files.h"

namespace isam {

struct EngineFile {
  platform::FileHandle handle = platform::kNoHandle;
  std::string name;         // full file name, at most 64 characters
  bool not_shared = false;  // opened without sharing (created, or opened while not in network use)
  std::int64_t position = 0;  // where the previous access left off
  std::int32_t failed = 0;    // the code of the first failed write, truncate or flush (0: none)

  bool IsOpen() const { return handle != platform::kNoHandle; }
};

// The operating-system error of the last failing file call (for the mapping only).
std::uint32_t LastOsError();
// The file of the last read or write that failed for an input/output error
// (10070, 10075): what a failure report names.
const std::string& LastIoErrorFile();

// Reads and writes: a refusal for access or a lock (5, 6, 12, 32, 33) is an
// access failure (10140, which the callers turn into their lock codes); a
// full disk or a short write is 10075, a short read 10070; every other error
// of the operating system (a device or network error) is an input/output
// failure too, 10070 or 10075, never taken for a lock.

// Opens an existing file; never creates.
void OpenFile(EngineFile& f, const std::string& name, bool read_only, bool shared);
// Creates or truncates a file, read-write and exclusive.
void CreateFile(EngineFile& f, const std::string& name);
// Releases every byte-range lock this process holds on the handle, then closes it.
void CloseFile(EngineFile& f);

// The byte ranges of an open file (locking.h).
inline bool LockRange(EngineFile& f, std::int64_t offset, std::int64_t length, unsigned budget_ms,
                      unsigned delay_ms = kLockDelayMs) {
  return LockRange(f.handle, offset, length, budget_ms, delay_ms);
}
inline bool UnlockRange(EngineFile& f, std::int64_t offset, std::int64_t length) {
  return UnlockRange(f.handle, offset, length);
}
void DeleteFile(const std::string& name);

void ReadAt(EngineFile& f, std::int64_t offset, void* buffer, std::size_t n);
void ReadNext(EngineFile& f, void* buffer, std::size_t n);
// With n = 0 the file is truncated at the offset instead.
void WriteAt(EngineFile& f, std::int64_t offset, const void* data, std::size_t n);
void WriteNext(EngineFile& f, const void* data, std::size_t n);
void WriteZeros(EngineFile& f, std::int64_t offset, std::int64_t n);
std::int64_t FileSize(EngineFile& f);

// Forces the file's buffers to the disk. When the system has run out of
// handles outside network use, the file is closed and opened again read-write
// and exclusive, which forces the buffers out too; `reopened` then says so,
// so that a caller appending at the current position can move to the end.
void FlushFile(EngineFile& f, bool network_use, bool* reopened = nullptr);

}  // namespace isam
