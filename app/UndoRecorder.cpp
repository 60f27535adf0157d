/*
 * Sits between the program and the file layer below it while an import runs, and collects what an
 * undo needs. Each write to a tracked file first saves the old content of the 4096-byte chunks it
 * touches, then goes down, and is then copied into an expected image of those chunks. Finish reads
 * the files again, compares them with the expected images and produces the UndoFile list. The
 * first problem met on the way is kept in problem_ and makes Finish fail, while the import's own
 * file calls carry on.
 */
#include "app/UndoRecorder.h"

#include <algorithm>

namespace app {
namespace {

std::int64_t ChunkStart(std::int64_t offset) { return offset / kUndoChunk * kUndoChunk; }

// Reads [offset, offset + n) of `h` through `fs`; false unless all of it arrived.
bool ReadExactly(platform::Files& fs, platform::FileHandle h, std::int64_t offset, std::uint8_t* out, std::size_t n) {
  std::size_t done = 0;
  return fs.ReadAt(h, offset, out, n, done) == platform::kOk && done == n;
}

}  // namespace

// From here on, file calls made through platform::files() arrive at this object, and below_ holds
// the layer that was in place before. Recorders that are nested must be destroyed in reverse
// order, because the destructor puts its own below_ back.
UndoRecorder::UndoRecorder() { below_ = platform::SetFiles(this); }

UndoRecorder::~UndoRecorder() { platform::SetFiles(below_ == &platform::RealFiles() ? nullptr : below_); }

// Must be called before the import writes to the handle, since the size read here is the border
// between old content, which is saved, and appended content, which is only hashed. With `whole`
// set, every chunk is saved at once instead of at its first write.
void UndoRecorder::Track(platform::FileHandle handle, const std::string& name, bool whole) {
  Tracked t;
  t.name = name;
  t.whole = whole;
  if (below_->Size(handle, t.old_size) != platform::kOk && problem_.empty())
    problem_ = "the size of " + name + " could not be read";
  // An index is stored, not a pointer, so it stays good when files_ grows.
  handles_[handle] = files_.size();
  files_.push_back(std::move(t));
  if (whole) KeepFirstImages(handle, files_.back(), 0, files_.back().old_size);
}

bool UndoRecorder::KeepRange(platform::FileHandle h, Tracked& t, std::int64_t at) {
  // The last chunk of the old content may be short: with an old size of 10000, the chunk at 8192
  // has 1808 bytes.
  const std::int64_t length = std::min(kUndoChunk, t.old_size - at);
  Range range;
  range.before.resize(static_cast<std::size_t>(length));
  if (!ReadExactly(*below_, h, at, range.before.data(), range.before.size())) return false;
  // Both images start out equal; ApplyWrite changes only `after`.
  range.after = range.before;
  t.ranges.emplace(at, std::move(range));
  return true;
}

void UndoRecorder::KeepFirstImages(platform::FileHandle h, Tracked& t, std::int64_t offset, std::int64_t n) {
  // Only old content has a first image. With an old size of 10000, a write of 4000 bytes at 5000
  // ends at 9000 and saves the chunks at 4096 and 8192; a write starting at 12288 saves none.
  const std::int64_t end = std::min(offset + n, t.old_size);
  for (std::int64_t at = ChunkStart(offset); at < end; at += kUndoChunk) {
    // A chunk saved earlier must not be read again, as it may already hold the import's own bytes.
    if (t.ranges.count(at) != 0) continue;
    if (!KeepRange(h, t, at) && problem_.empty()) problem_ = "the first image of " + t.name + " could not be read";
  }
}

void UndoRecorder::ApplyWrite(Tracked& t, std::int64_t offset, const std::uint8_t* data, std::size_t n) {
  const std::int64_t end = std::min(offset + static_cast<std::int64_t>(n), t.old_size);
  for (std::int64_t at = ChunkStart(offset); at < end; at += kUndoChunk) {
    auto it = t.ranges.find(at);
    if (it == t.ranges.end()) continue;
    std::vector<std::uint8_t>& after = it->second.after;
    const std::int64_t from = std::max(offset, at);
    const std::int64_t to = std::min(end, at + static_cast<std::int64_t>(after.size()));
    // For 4000 bytes written at 5000, the chunk at 4096 takes data 0 to 3191 at its position 904,
    // and the chunk at 8192 takes data 3192 to 3999 at its start. The test skips a chunk that
    // receives nothing, such as the last old one when an append begins exactly at the old size.
    if (to > from) std::copy(data + (from - offset), data + (to - offset), after.begin() + (from - at));
  }
}

std::uint32_t UndoRecorder::WriteAt(platform::FileHandle h, std::int64_t offset, const void* data, std::size_t n,
                                    std::size_t& done) {
  auto it = handles_.find(h);
  if (it == handles_.end()) return below_->WriteAt(h, offset, data, n, done);
  Tracked& t = files_[it->second];
  // Has to come before the write below, which destroys the old bytes.
  KeepFirstImages(h, t, offset, static_cast<std::int64_t>(n));
  const std::uint32_t e = below_->WriteAt(h, offset, data, n, done);
  // Uses `done`, not n, so a short write changes the expected image only as far as the file itself
  // changed.
  ApplyWrite(t, offset, static_cast<const std::uint8_t*>(data), done);
  return e;
}

std::uint32_t UndoRecorder::Truncate(platform::FileHandle h, std::int64_t size) {
  auto it = handles_.find(h);
  // Cutting off bytes the import appended is allowed; a cut into the old content is recorded as a
  // problem, as Truncate saves no first images.
  if (it != handles_.end() && size < files_[it->second].old_size && problem_.empty())
    problem_ = files_[it->second].name + " was cut below its size before the import";
  return below_->Truncate(h, size);
}

std::uint32_t UndoRecorder::Close(platform::FileHandle h) {
  // The handle value may be given out again for another file, which must not be taken for this
  // one. The entry in files_ stays, because Finish still needs it.
  handles_.erase(h);
  return below_->Close(h);
}

// Opens the file again by name through the layer below, so it does not depend on the import's
// handles still being open.
bool UndoRecorder::CheckFile(const Tracked& t, UndoFile& out, std::string& problem) const {
  platform::Files& fs = *below_;
  platform::FileHandle h = platform::kNoHandle;
  if (fs.Open(t.name, platform::Access::kReadOnly, platform::Share::kShared, h) != platform::kOk) {
    problem = t.name + " could not be read after the import";
    return false;
  }
  out = UndoFile{t.name, t.old_size, 0, 0, {}};
  bool ok = fs.Size(h, out.new_size) == platform::kOk;
  std::vector<std::uint8_t> now;
  for (const auto& [offset, range] : t.ranges) {
    if (!ok) break;
    now.resize(range.after.size());
    // The dialog file changes under other programs' own locks: only the
    // data and index files must hold what this import wrote.
    ok = ReadExactly(fs, h, offset, now.data(), now.size()) && (t.whole || now == range.after);
    // The hash is taken from what the file holds now. For a file tracked whole, this may include
    // changes made by other programs.
    out.ranges.push_back({offset, ContentHash(now.data(), now.size()), range.before});
  }
  std::uint64_t tail = ContentHash(nullptr, 0);
  std::vector<std::uint8_t> block(std::size_t{1} << 20);
  // Hashes what was appended, from the old size to the new. Blocks of 1 MB are multiples of 8, so
  // the result equals one pass over all of it. If the file did not grow, the hash stays at its
  // start value.
  for (std::int64_t at = t.old_size; ok && at < out.new_size;) {
    const std::size_t n = static_cast<std::size_t>(std::min<std::int64_t>(block.size(), out.new_size - at));
    ok = ReadExactly(fs, h, at, block.data(), n);
    tail = ContentHash(block.data(), n, tail);
    at += static_cast<std::int64_t>(n);
  }
  out.tail_hash = tail;
  fs.Close(h);
  if (!ok) problem = t.name + " no longer holds what the import wrote (another program wrote to it since)";
  return ok;
}

// Meant for after the import's last write, since later writes would not be in the result. If a
// file fails its check, `out` keeps the entries before it, so it is to be used only when the
// result is true.
bool UndoRecorder::Finish(std::vector<UndoFile>& out, std::string& problem) const {
  if (!problem_.empty()) {
    problem = problem_;
    return false;
  }
  out.clear();
  for (const Tracked& t : files_) {
    UndoFile f;
    if (!CheckFile(t, f, problem)) return false;
    out.push_back(std::move(f));
  }
  return true;
}

// Everything else goes to the layer below unchanged.
std::uint32_t UndoRecorder::Open(const std::string& name, platform::Access access, platform::Share share,
                                 platform::FileHandle& out) {
  return below_->Open(name, access, share, out);
}
std::uint32_t UndoRecorder::Create(const std::string& name, platform::FileHandle& out) {
  return below_->Create(name, out);
}
std::uint32_t UndoRecorder::CreateNew(const std::string& name, platform::FileHandle& out) {
  return below_->CreateNew(name, out);
}
std::uint32_t UndoRecorder::ReadAt(platform::FileHandle h, std::int64_t offset, void* buffer, std::size_t n,
                                   std::size_t& done) {
  return below_->ReadAt(h, offset, buffer, n, done);
}
std::uint32_t UndoRecorder::Size(platform::FileHandle h, std::int64_t& size) { return below_->Size(h, size); }
std::uint32_t UndoRecorder::Flush(platform::FileHandle h) { return below_->Flush(h); }
std::uint32_t UndoRecorder::Lock(platform::FileHandle h, std::int64_t offset, std::int64_t length) {
  return below_->Lock(h, offset, length);
}
std::uint32_t UndoRecorder::Unlock(platform::FileHandle h, std::int64_t offset, std::int64_t length) {
  return below_->Unlock(h, offset, length);
}
std::uint32_t UndoRecorder::Delete(const std::string& name) { return below_->Delete(name); }
std::uint32_t UndoRecorder::Rename(const std::string& from, const std::string& to) { return below_->Rename(from, to); }
std::uint32_t UndoRecorder::Replace(const std::string& from, const std::string& to) {
  return below_->Replace(from, to);
}
std::uint32_t UndoRecorder::Copy(const std::string& from, const std::string& to, bool fail_if_exists) {
  return below_->Copy(from, to, fail_if_exists);
}
std::uint32_t UndoRecorder::FlushFolder(const std::string& folder) { return below_->FlushFolder(folder); }

}  // namespace app
