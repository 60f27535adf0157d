// Keeping the first images of what an import overwrites, for its undo record
// (app/UndoRecord.h).
//
// A file layer (platform/files.h) installed over the one in use for the
// length of the import's rows: every call goes on to the layer below
// unchanged. For the files it was told to track (the vendor file's data,
// index and dialog files, by the handles the engine holds), the size at the
// moment tracking began is the size "before the import"; before the first
// write that touches a kUndoChunk-aligned range below that size, the range
// is read and kept as it was. Bytes written past the old size need nothing:
// taking the import back cuts them off. Every write into a kept range is
// also applied to a copy of the range, which is then what the import left
// there.
//
// Whatever cannot be kept exactly (a read of a first image that fails, a
// file cut below its old size) makes the record unusable: Finish then says
// why and no undo record is written. The import itself goes on unchanged.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "app/UndoRecord.h"
#include "platform/files.h"

namespace app {

class UndoRecorder : public platform::Files {
 public:
  UndoRecorder();
  ~UndoRecorder() override;
  UndoRecorder(const UndoRecorder&) = delete;
  UndoRecorder& operator=(const UndoRecorder&) = delete;

  // Starts tracking `handle`, the file `name` of the current folder. With
  // `whole` its whole content is kept at once (a small file that other
  // programs change without a write of this one: the dialog file).
  void Track(platform::FileHandle handle, const std::string& name, bool whole);

  // After the import, its files closed: the tracked files with their sizes,
  // first images and the hashes of what the import left, read again from the
  // files by name. False, with `problem` set, when the record cannot be
  // trusted: a first image was not kept, or a file no longer holds what this
  // import wrote (another program wrote between the import's end and now).
  bool Finish(std::vector<UndoFile>& out, std::string& problem) const;

  std::uint32_t Open(const std::string& name, platform::Access access, platform::Share share,
                     platform::FileHandle& out) override;
  std::uint32_t Create(const std::string& name, platform::FileHandle& out) override;
  std::uint32_t CreateNew(const std::string& name, platform::FileHandle& out) override;
  std::uint32_t Close(platform::FileHandle h) override;
  std::uint32_t ReadAt(platform::FileHandle h, std::int64_t offset, void* buffer, std::size_t n,
                       std::size_t& done) override;
  std::uint32_t WriteAt(platform::FileHandle h, std::int64_t offset, const void* data, std::size_t n,
                        std::size_t& done) override;
  std::uint32_t Truncate(platform::FileHandle h, std::int64_t size) override;
  std::uint32_t Size(platform::FileHandle h, std::int64_t& size) override;
  std::uint32_t Flush(platform::FileHandle h) override;
  std::uint32_t Lock(platform::FileHandle h, std::int64_t offset, std::int64_t length) override;
  std::uint32_t Unlock(platform::FileHandle h, std::int64_t offset, std::int64_t length) override;
  std::uint32_t Delete(const std::string& name) override;
  std::uint32_t Rename(const std::string& from, const std::string& to) override;
  std::uint32_t Replace(const std::string& from, const std::string& to) override;
  std::uint32_t Copy(const std::string& from, const std::string& to, bool fail_if_exists) override;
  std::uint32_t FlushFolder(const std::string& folder) override;

 private:
  struct Range {
    std::vector<std::uint8_t> before;
    std::vector<std::uint8_t> after;
  };
  struct Tracked {
    std::string name;
    std::int64_t old_size = 0;
    bool whole = false;
    std::map<std::int64_t, Range> ranges;  // by offset
  };

  // Keeps the first images of every range [offset, offset + n) touches below the old size.
  void KeepFirstImages(platform::FileHandle h, Tracked& t, std::int64_t offset, std::int64_t n);
  bool KeepRange(platform::FileHandle h, Tracked& t, std::int64_t at);
  static void ApplyWrite(Tracked& t, std::int64_t offset, const std::uint8_t* data, std::size_t n);
  bool CheckFile(const Tracked& t, UndoFile& out, std::string& problem) const;

  platform::Files* below_ = nullptr;
  std::map<platform::FileHandle, std::size_t> handles_;  // handle -> index in files_
  std::vector<Tracked> files_;
  std::string problem_;  // the first reason the record cannot be trusted
};

}  // namespace app
