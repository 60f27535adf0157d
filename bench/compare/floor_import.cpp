// bench-floor-import: the I/O floor of the locking protocol. Per row it makes
// the system calls that a shared fileblock needs whatever the B-tree does,
// each of them once and in its cheapest form, and nothing else: no tree
// search, no page pool (pages are not read back), no engine bookkeeping.
//
//   bench-floor-import DIR SHEET [--without-in-use-mark | --no-io]
//
// With --no-io it makes no system call per row at all: what is left is the
// work every way of the benchmark shares (the sheet load, the decisions, the
// record and its keys, the in-memory code lookup).
//
// It writes its own fileblock FLOOR.DAT / FLOOR.IX / FLOOR.DIA in DIR, created
// afresh with the vendor file's shape (2,322-byte records; keys of 10 and 30
// bytes, so index sections of 1,184 + 2,424 bytes; a 1,004-byte dialog table
// of 1,001 one-byte slots) and holds workstation number 500 for the run.
//
// Per row (the same rows, decisions and records as the importer):
//
//   lookup, under the workstation's read lock:
//     fcntl   lock own slot (3 + w, 1)
//     pread   marker (bytes 0 .. 2)
//     pread   own slot (byte 3 + w): a reader holds only its own slot, and a
//             read across the other readers' slots would be refused where
//             they are locked (Windows refuses it, also on a shared folder)
//     fcntl   unlock own slot
//     (the code itself is looked up in memory)
//   add, under the fileblock write lock:
//     fcntl   lock the table (3, 1001)
//     pread   in-use mark, byte 20 of the data file: a mark found set means a
//             writer stopped in the middle of a change
//     pread   marker and own slot in one read (the writer holds every slot)
//     pwrite  in-use mark = 1 (the first change after a lock sets it;
//             --without-in-use-mark leaves out its read and this write,
//             which is the list "lock, read, append, two pages and headers,
//             table, unlock" taken literally)
//     pwrite  the record (appended, or into the slot of a withdrawn one)
//     pwrite  a leaf page of key 1, packed (6 + m x 19 bytes, m of 31..62)
//     pwrite  a leaf page of key 2, packed (6 + m x 39 bytes)
//     pwrite  both key headers in one write (bytes 0 .. 1,211 of the index
//             file; the bytes between the two headers are zero by format)
//     pwrite  the table, marker and all slots (bytes 1 .. 1,003), one write
//     pwrite  the data header, 21 bytes with the in-use mark 0: the mark is
//             the last byte of a change, so the table goes out before it
//     fcntl   unlock the table
//   and, every 45 adds per key (a leaf page holds 45 items on average in a
//   tree fed in random order), the section of zeros that the engine appends
//   when a key's pages in use pass the number of sections.
//
// A code refused by key 1 costs what the engine's withdrawal costs at least:
// the record written, then its free-chain link (4 bytes), the headers and the
// table; the next add reuses its slot.
//
// So a row costs 4 calls to look up and 9 (11 with the in-use mark) to add.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "bench/compare/bench_rows.h"

namespace {

constexpr std::int64_t kRecordLength = 2322;
constexpr int kKeyLength[3] = {0, 10, 30};
constexpr int kItemsPerPage = 62;
constexpr std::int64_t PageSize(int k) { return 6 + kItemsPerPage * (kKeyLength[k] + 9); }
constexpr std::int64_t kSection = PageSize(1) + PageSize(2);  // 3,608
constexpr std::int64_t kSlotOffset[3] = {0, 0, PageSize(1)};
constexpr int kSlots = 1001;  // workstation numbers 0..1000, one byte each (2 keys)
constexpr int kWorkstation = 500;
constexpr std::int64_t kTableSize = kSlots;
constexpr std::uint8_t kFullMask = 0x0F;  // bits 0..2 (data, index 1, index 2) and 3 (changes present)
constexpr int kAddsPerLeaf = 45;

[[noreturn]] void Die(const char* what) {
  std::fprintf(stderr, "bench-floor-import: %s: %s\n", what, std::strerror(errno));
  std::exit(3);
}

void PutI32(std::uint8_t* p, std::int32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i));
}

int Create(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) Die(path.c_str());
  if (::pwrite(fd, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size())) Die(path.c_str());
  return fd;
}

void Lock(int fd, short type, std::int64_t offset, std::int64_t length) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = offset;
  fl.l_len = length;
  if (::fcntl(fd, F_OFD_SETLK, &fl) != 0) Die("lock");
}

void Write(int fd, const void* data, std::size_t n, std::int64_t offset) {
  if (::pwrite(fd, data, n, offset) != static_cast<ssize_t>(n)) Die("write");
}

void Read(int fd, void* data, std::size_t n, std::int64_t offset) {
  if (::pread(fd, data, n, offset) != static_cast<ssize_t>(n)) Die("read");
}

class FloorStorage : public bench::Storage {
 public:
  FloorStorage(const std::string& dir, bool in_use_mark, bool io) : in_use_mark_(in_use_mark), io_(io) {
    if (!io_) return;
    std::vector<std::uint8_t> data(kRecordLength, 0);
    PutHeader(data.data(), 0);
    data_ = Create(dir + "/FLOOR.DAT", data);
    std::vector<std::uint8_t> index(kSection, 0);
    for (int k = 1; k <= 2; ++k) PutKeyHeader(index.data() + kSlotOffset[k], k);
    index_ = Create(dir + "/FLOOR.IX", index);
    table_.assign(3 + kTableSize, kFullMask);
    table_[0] = 0;
    table_[1] = 2000 & 0xFF;
    table_[2] = 2000 >> 8;
    table_[3 + kWorkstation] = 0;
    dialog_ = Create(dir + "/FLOOR.DIA", table_);
    Lock(dialog_, F_WRLCK, 2147483647 - kWorkstation, 1);  // the workstation number, held for the run
    page_.assign(PageSize(2), 0x41);
  }

  bool Find(std::string_view code) override {
    if (!io_) return codes_.count(std::string(code)) != 0;
    Lock(dialog_, F_WRLCK, 3 + kWorkstation, 1);
    Read(dialog_, head_, 3, 0);
    Read(dialog_, head_ + 3 + kWorkstation, 1, 3 + kWorkstation);
    const bool found = codes_.count(std::string(code)) != 0;
    Lock(dialog_, F_UNLCK, 3 + kWorkstation, 1);
    return found;
  }

  bool Add(datasets::ConstBytes record, const std::string& key1, const std::string& key2) override {
    if (!io_) return codes_.insert(key1).second;
    Lock(dialog_, F_WRLCK, 3, kTableSize);
    if (in_use_mark_) {
      std::uint8_t mark = 0;
      Read(data_, &mark, 1, 20);
      if (mark != 0) Die("in-use mark found set");
    }
    Read(dialog_, head_, sizeof head_, 0);
    if (in_use_mark_) {
      const std::uint8_t one = 1;
      Write(data_, &one, 1, 20);
    }
    std::int32_t recno;
    if (!free_.empty()) {
      recno = free_.back();
      free_.pop_back();
    } else {
      recno = ++slots_in_use_;
    }
    Write(data_, record.data(), record.size(), recno * kRecordLength);
    const bool added = codes_.insert(key1).second;
    if (added) {
      for (int k = 1; k <= 2; ++k) WriteLeaf(k);
      ++keys_;
    } else {
      std::uint8_t link[4];
      PutI32(link, free_.empty() ? -1 : free_.back());
      Write(data_, link, 4, recno * kRecordLength);
      free_.push_back(recno);
    }
    (void)key2;
    std::uint8_t headers[PageSize(1) + 28] = {};
    for (int k = 1; k <= 2; ++k) PutKeyHeader(headers + kSlotOffset[k], k);
    Write(index_, headers, sizeof headers, 0);
    Write(dialog_, table_.data() + 1, table_.size() - 1, 1);
    std::uint8_t data_header[21];
    PutHeader(data_header, 0);
    Write(data_, data_header, sizeof data_header, 0);
    Lock(dialog_, F_UNLCK, 3, kTableSize);
    return added;
  }

 private:
  void PutHeader(std::uint8_t* h, std::uint8_t in_use) const {
    PutI32(h, free_.empty() ? -1 : free_.back());
    PutI32(h + 4, static_cast<std::int32_t>(free_.size()));
    PutI32(h + 8, slots_in_use_);
    PutI32(h + 12, kRecordLength);
    PutI32(h + 16, 2);
    h[20] = in_use;
  }
  void PutKeyHeader(std::uint8_t* h, int k) const {
    PutI32(h, -1);
    PutI32(h + 4, 0);
    PutI32(h + 8, pages_[k]);
    PutI32(h + 12, static_cast<std::int32_t>(PageSize(k)));
    PutI32(h + 16, pages_[k] ? 1 : 0);
    h[20] = k == 2;
    h[21] = 0;
    PutI32(h + 22, keys_);
    h[26] = kItemsPerPage;
    h[27] = 0;
  }
  // Writes one leaf of key k, packed, growing the file by a section of zeros
  // when the key's pages in use pass the sections there are.
  void WriteLeaf(int k) {
    if (keys_ % kAddsPerLeaf == 0) {
      ++pages_[k];
      if (pages_[k] > sections_) {
        const std::vector<std::uint8_t> zeros(kSection, 0);
        Write(index_, zeros.data(), zeros.size(), (sections_ + 1) * kSection);
        ++sections_;
      }
    }
    random_ = random_ * 6364136223846793005ULL + 1442695040888963407ULL;
    const std::int64_t page = 1 + static_cast<std::int64_t>((random_ >> 33) % static_cast<std::uint64_t>(pages_[k]));
    const int items = kItemsPerPage / 2 + static_cast<int>((random_ >> 20) % (kItemsPerPage / 2 + 1));
    Write(index_, page_.data(), static_cast<std::size_t>(6 + items * (kKeyLength[k] + 9)),
          page * kSection + kSlotOffset[k]);
  }

  bool in_use_mark_;
  bool io_;
  int data_ = -1, index_ = -1, dialog_ = -1;
  std::vector<std::uint8_t> table_;
  std::vector<std::uint8_t> page_;
  std::uint8_t head_[3 + kWorkstation + 1] = {};
  std::unordered_set<std::string> codes_;
  std::vector<std::int32_t> free_;
  std::int32_t slots_in_use_ = 0;
  std::int32_t keys_ = 0;
  std::int32_t pages_[3] = {0, 0, 0};
  std::int64_t sections_ = 0;
  std::uint64_t random_ = 1;
};

}  // namespace

int main(int argc, char** argv) {
  const bool without = argc == 4 && std::strcmp(argv[3], "--without-in-use-mark") == 0;
  const bool no_io = argc == 4 && std::strcmp(argv[3], "--no-io") == 0;
  if (argc != 3 && !without && !no_io) {
    std::fprintf(stderr, "usage: bench-floor-import DIR SHEET [--without-in-use-mark | --no-io]\n");
    return 2;
  }
  FloorStorage storage(argv[1], !without, !no_io);
  return bench::ImportSheet(argv[2], storage);
}
