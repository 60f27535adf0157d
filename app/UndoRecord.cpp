/*
 * Turns an undo record into bytes and back, and computes the hashes that tell whether a file or a
 * record has changed. Encoding writes the body behind a 24-byte head and then fills in the
 * checksum over that body. Decoding goes the other way: it checks the head and the checksum before
 * it parses anything, and hands out a record only when the whole body was read. EncodeBody and
 * DecodeBody must list the same fields in the same order, since the bytes carry no field names.
 */
#include "app/UndoRecord.h"

#include <cstring>

#include "platform/files.h"

namespace app {
namespace {

constexpr char kMagic[8] = {'I', 'M', 'P', 'V', 'N', 'D', 'U', '1'};
constexpr std::size_t kBodyOffset = 24;
constexpr std::uint32_t kVersion = 1;

// Appends to a growing byte vector. Numbers are split by shifts, so the bytes do not depend on the
// machine's own byte order: U32(258) gives 2, 1, 0, 0.
class Writer {
 public:
  void Raw(const void* p, std::size_t n) {
    const auto* b = static_cast<const std::uint8_t*>(p);
    out.insert(out.end(), b, b + n);
  }
  void U64(std::uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  void U32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  void I64(std::int64_t v) { U64(static_cast<std::uint64_t>(v)); }
  void I32(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }
  void Text(const std::string& s) {
    U32(static_cast<std::uint32_t>(s.size()));
    Raw(s.data(), s.size());
  }
  std::vector<std::uint8_t> out;
};

// Reads from a vector it only refers to, which must outlive it. The first read that does not fit
// clears ok_ for good; later reads then return zero or empty without moving, so a caller can read
// many fields in a row and test once at the end. The start offset must not exceed the vector's
// size.
class Reader {
 public:
  Reader(const std::vector<std::uint8_t>& b, std::size_t at) : bytes_(b), at_(at) {}
  bool ok() const { return ok_; }
  bool AtEnd() const { return ok_ && at_ == bytes_.size(); }
  std::uint64_t U64() {
    if (!Need(8)) return 0;
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= static_cast<std::uint64_t>(bytes_[at_ + i]) << (8 * i);
    at_ += 8;
    return v;
  }
  std::uint32_t U32() {
    if (!Need(4)) return 0;
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(bytes_[at_ + i]) << (8 * i);
    at_ += 4;
    return v;
  }
  std::int64_t I64() { return static_cast<std::int64_t>(U64()); }
  std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
  std::vector<std::uint8_t> Bytes(std::size_t n) {
    if (!Need(n)) return {};
    std::vector<std::uint8_t> v(bytes_.begin() + static_cast<std::ptrdiff_t>(at_),
                                bytes_.begin() + static_cast<std::ptrdiff_t>(at_ + n));
    at_ += n;
    return v;
  }
  std::string Text() {
    // A length larger than what is left fails in Need before any memory is taken for it.
    const std::vector<std::uint8_t> b = Bytes(U32());
    return std::string(b.begin(), b.end());
  }
  // A count of items of at least `item_size` bytes each that must still fit.
  std::uint32_t Count(std::size_t item_size) {
    const std::uint32_t n = U32();
    // Checked before the caller resizes a vector, so a wild count cannot ask for a huge
    // allocation. With 100 bytes left and items of 20, a count of 5 passes and 6 fails. The
    // product is taken in 64 bits so that it does not wrap where std::size_t is narrower.
    if (ok_ && static_cast<std::uint64_t>(n) * item_size > bytes_.size() - at_) ok_ = false;
    return ok_ ? n : 0;
  }

 private:
  bool Need(std::size_t n) {
    // The subtraction cannot wrap because at_ stays within the vector, whereas at_ + n could
    // overflow for a large n.
    if (!ok_ || bytes_.size() - at_ < n) ok_ = false;
    return ok_;
  }
  const std::vector<std::uint8_t>& bytes_;
  std::size_t at_;
  bool ok_ = true;
};

void EncodeBody(const UndoRecord& r, Writer& w) {
  w.U32(kVersion);
  w.Text(r.company);
  w.U64(r.company_volume);
  w.U64(r.company_file);
  w.Text(r.time);
  w.Text(r.sheet);
  w.U32(static_cast<std::uint32_t>(r.files.size()));
  for (const UndoFile& f : r.files) {
    w.Text(f.name);
    w.I64(f.old_size);
    w.I64(f.new_size);
    w.U64(f.tail_hash);
    w.U32(static_cast<std::uint32_t>(f.ranges.size()));
    for (const UndoRange& range : f.ranges) {
      w.I64(range.offset);
      w.U32(static_cast<std::uint32_t>(range.before.size()));
      w.U64(range.after_hash);
      w.Raw(range.before.data(), range.before.size());
    }
  }
  w.U32(static_cast<std::uint32_t>(r.others.size()));
  for (const FileFingerprint& f : r.others) {
    w.Text(f.name);
    w.I64(f.size);
    w.U64(f.hash);
  }
  w.U32(static_cast<std::uint32_t>(r.vendors.size()));
  for (const UndoVendor& v : r.vendors) {
    w.I32(v.record);
    w.Text(v.code);
  }
}

bool DecodeBody(Reader& in, UndoRecord& r) {
  if (in.U32() != kVersion) return false;
  r.company = in.Text();
  r.company_volume = in.U64();
  r.company_file = in.U64();
  r.time = in.Text();
  r.sheet = in.Text();
  // The smallest possible file entry: an empty name (4), two sizes and a hash (24) and a range
  // count (4) make 32 bytes. The sizes given to Count below are found the same way: 8 + 4 + 8 = 20
  // for a range, 4 + 8 + 8 = 20 for a fingerprint, 4 + 4 = 8 for a vendor. A new field in one of
  // them changes its number.
  r.files.resize(in.Count(32));
  for (UndoFile& f : r.files) {
    f.name = in.Text();
    f.old_size = in.I64();
    f.new_size = in.I64();
    f.tail_hash = in.U64();
    f.ranges.resize(in.Count(20));
    for (UndoRange& range : f.ranges) {
      range.offset = in.I64();
      const std::uint32_t length = in.U32();
      range.after_hash = in.U64();
      if (length > kUndoChunk) return false;
      range.before = in.Bytes(length);
    }
  }
  r.others.resize(in.Count(20));
  for (FileFingerprint& f : r.others) {
    f.name = in.Text();
    f.size = in.I64();
    f.hash = in.U64();
  }
  r.vendors.resize(in.Count(8));
  for (UndoVendor& v : r.vendors) {
    v.record = in.I32();
    v.code = in.Text();
  }
  // Bytes left over after the last vendor make the body invalid, just as missing ones do.
  return in.AtEnd();
}

}  // namespace

// For n = 20 the first loop takes two words and the second the last 4 bytes. With n = 0 the data
// pointer is not read and the start value comes back, which is how callers begin a running hash.
// Changing any step here invalidates every record already written.
std::uint64_t ContentHash(const void* data, std::size_t n, std::uint64_t hash) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  std::size_t i = 0;
  // Eight bytes a step (a little-endian word), then the rest byte by byte.
  for (; i + 8 <= n; i += 8) {
    std::uint64_t word = 0;
    for (int b = 0; b < 8; ++b) word |= static_cast<std::uint64_t>(p[i + b]) << (8 * b);
    hash = (hash ^ word) * 1099511628211ull;
    hash ^= hash >> 29;
  }
  for (; i < n; ++i) {
    hash ^= p[i];
    hash *= 1099511628211ull;
  }
  return hash;
}

std::vector<std::uint8_t> EncodeUndoRecord(const UndoRecord& record) {
  Writer w;
  w.Raw(kMagic, sizeof kMagic);
  w.out.push_back(static_cast<std::uint8_t>(record.state));
  // Fills up to offset 24 with zeros, which also reserves bytes 16 to 23 for the checksum. That
  // can be set only once the body exists.
  w.out.resize(kBodyOffset, 0);
  EncodeBody(record, w);
  const std::uint64_t sum = ContentHash(w.out.data() + kBodyOffset, w.out.size() - kBodyOffset);
  for (int i = 0; i < 8; ++i) w.out[16 + i] = static_cast<std::uint8_t>(sum >> (8 * i));
  return w.out;
}

UndoDecode DecodeUndoRecord(const std::vector<std::uint8_t>& bytes, UndoRecord& out) {
  // The size test comes first: it keeps memcmp inside the vector and the body length below from
  // wrapping.
  if (bytes.size() < kBodyOffset || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
    return UndoDecode::kNotAnUndoRecord;
  Reader head(bytes, 16);
  const std::uint64_t sum = head.U64();
  if (sum != ContentHash(bytes.data() + kBodyOffset, bytes.size() - kBodyOffset)) return UndoDecode::kDamaged;
  UndoRecord r;
  r.state = static_cast<char>(bytes[kUndoStateOffset]);
  // The state lies outside the checksummed bytes, so it needs its own test.
  if (r.state != kUndoReady && r.state != kUndoStarted && r.state != kUndoUsed) return UndoDecode::kDamaged;
  Reader body(bytes, kBodyOffset);
  if (!DecodeBody(body, r) || !body.ok()) return UndoDecode::kDamaged;
  // The caller's record is replaced only here, so it is untouched after any failure.
  out = std::move(r);
  return UndoDecode::kOk;
}

// A missing file is a successful answer with size -1 and hash 0. A file that cannot be opened
// leaves the same values in `out`, so only the return value tells the two apart. The read buffer
// is shared by all calls, so they must not overlap.
bool FingerprintFile(const std::string& name, FileFingerprint& out) {
  out = FileFingerprint{name, -1, 0};
  if (!platform::FileExists(name)) return true;
  platform::Files& fs = platform::files();
  platform::FileHandle h = platform::kNoHandle;
  if (fs.Open(name, platform::Access::kReadOnly, platform::Share::kShared, h) != platform::kOk) return false;
  // One buffer for every file fingerprinted in the process: the files of
  // a company are read one after another, in reads of 1 MB.
  static std::vector<std::uint8_t> buffer(std::size_t{1} << 20);
  std::int64_t at = 0;
  std::uint64_t hash = ContentHash(nullptr, 0);
  bool ok = true;
  for (;;) {
    std::size_t done = 0;
    if (fs.ReadAt(h, at, buffer.data(), buffer.size(), done) != platform::kOk) {
      ok = false;
      break;
    }
    if (done == 0) break;
    // The 1 MB buffer is a multiple of 8, so full reads continue the hash as a single pass would.
    hash = ContentHash(buffer.data(), done, hash);
    at += static_cast<std::int64_t>(done);
  }
  fs.Close(h);
  out.size = at;
  out.hash = hash;
  return ok;
}

}  // namespace app
