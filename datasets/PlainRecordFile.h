// Plain record files: headerless files of fixed-length records.
//
//   offset                     content
//   0                          record 1
//   (i - 1) x record length    record i
//
// The suite keeps small tables (module information, vendor types, buffers)
// this way. A file is read whole into a fixed number of slots when the file
// set is opened and written back whole: the records again in slot order, and
// the file cut to their length.
//
// No data of the suite may be lost on the way: when the file holds more
// records than there are slots, the bytes after the last slot are kept as they
// were read and written back after the slots. Invariant: kept bytes exist only
// when every slot was filled from the file.
//
// Files are opened by bare name in the current directory, read-write and
// without sharing, and each load opens, reads and closes within one step.
//
// A file is never written where it lies. Every creation and every rewrite
// writes the whole new file under a name of its own in the same folder
// ("<name>~" and eight hex digits, drawn at random for each write), flushes
// and closes it, and then moves it into place: a rewrite over the old file in
// one step, a creation only where no file of that name exists yet. So a
// program killed, or a disk that fills up, in the middle of a write leaves
// the old file whole and the new one either complete or absent (a killed
// write may leave its temporary file behind; nobody reads it), and a
// creation never replaces a file that another program made a moment
// earlier: it reads that one instead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "config/TextFile.h"
#include "datasets/FieldKinds.h"
#include "platform/files.h"

namespace datasets {

// How often an open that finds the file busy elsewhere (another program holds
// it without sharing) is tried, with a pause between tries. `attempts` counts
// every try, the first included.
struct RetryPolicy {
  int attempts;
  unsigned pause_milliseconds;
};
// A single try.
inline constexpr RetryPolicy kNoRetry{1, 0};
// The files the suite opens "while busy, try again": about five seconds, then
// the input/output error report instead of waiting forever.
inline constexpr RetryPolicy kBusyRetry{250, 20};

// Writes `content` as the whole file `name` through a temporary file (see
// above). With `replace` the new file takes the place of an existing one;
// without, an existing file is left alone and the result is 80. On any
// failure the temporary file is removed and `name` is as it was. Returns a
// Windows error number (112 for a short write).
std::uint32_t WriteWholeFile(const std::string& name, ConstBytes content, bool replace);

// Opens `name` read-write without sharing, trying again while it is busy.
// When it does not exist, creates it complete with `initial` (`created` then
// true and `handle` none: the file holds just what the caller has in
// memory); when another program creates it first, opens that file instead.
// Returns a Windows error number (0 success).
std::uint32_t OpenOrCreate(const std::string& name, RetryPolicy retry, platform::FileHandle& handle,
                           bool& created, ConstBytes initial = {});

// An in-memory image of a plain record file: `slot_count` slots of
// `record_length` bytes, numbered from 1.
class PlainRecordFile {
 public:
  PlainRecordFile(std::string name, std::size_t record_length, std::size_t slot_count);

  const std::string& name() const { return name_; }
  std::size_t record_length() const { return record_length_; }
  std::size_t slot_count() const { return slot_count_; }

  // Slot n (1..slot_count). REQUIRES: the slots are not released
  // (std::logic_error otherwise).
  Bytes Slot(std::size_t n);
  ConstBytes Slot(std::size_t n) const;

  // Records found in the file at the last read (at most slot_count).
  std::size_t records_read() const { return records_read_; }
  // Bytes of the file after the last slot, kept to be written back.
  std::size_t kept_byte_count() const { return kept_.size(); }
  // True once the file was read or created by a load and until Release:
  // only a loaded image may be written back over the file.
  bool loaded() const { return loaded_; }
  void set_loaded(bool loaded) { loaded_ = loaded; }

  // Zero bytes in every slot; nothing read, nothing kept.
  void ClearSlots();
  // Gives the slot memory back; the image is no longer loaded.
  void Release();

  // Reads records into slots 1, 2, ... until the end of the file or the last
  // slot, then keeps the bytes after the last slot. A record cut short by the
  // end of the file inside the slots is a read failure (38). Returns a Windows
  // error number; on failure the slots hold what was read before it.
  std::uint32_t ReadFrom(platform::FileHandle handle);

  // The file as it is written back: slots 1..count, then the kept bytes when
  // count is slot_count.
  std::vector<std::uint8_t> Image(std::size_t count) const;

  // Replaces the file (or creates it) with Image(count), trying again while
  // another program holds the file. Returns a Windows error number.
  std::uint32_t Rewrite(std::size_t count, RetryPolicy retry = kNoRetry) const;

 private:
  void CheckSlot(std::size_t n) const;

  std::string name_;
  std::size_t record_length_;
  std::size_t slot_count_;
  std::vector<std::uint8_t> slots_;
  std::vector<std::uint8_t> kept_;
  std::size_t records_read_ = 0;
  bool loaded_ = false;
};

// Closes the handle when it goes out of scope.
class ScopedFile {
 public:
  explicit ScopedFile(platform::FileHandle handle) : handle_(handle) {}
  ~ScopedFile();
  ScopedFile(const ScopedFile&) = delete;
  ScopedFile& operator=(const ScopedFile&) = delete;
  platform::FileHandle get() const { return handle_; }

 private:
  platform::FileHandle handle_;
};

// Loading steps that end in the input/output error report: config::FileError
// with the Windows error number, raised to the top-level handler, which shows
// it and ends the program.
// Opens the image's file, or creates it holding Image(initial_count) of the
// image as it is (empty by default); `created` tells which.
ScopedFile OpenForLoading(const PlainRecordFile& image, RetryPolicy retry, bool& created,
                          std::size_t initial_count = 0);
void ReadOrThrow(PlainRecordFile& image, platform::FileHandle handle);
void RewriteOrThrow(const PlainRecordFile& image, std::size_t count, RetryPolicy retry);
// Opens or creates the file and reads it into the image, which is then loaded.
void LoadOrThrow(PlainRecordFile& image, RetryPolicy retry);

}  // namespace datasets
