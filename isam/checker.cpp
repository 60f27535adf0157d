// The fileblock checker. It knows the file format on its own and shares no code
// with the engine, so that a fault of the engine cannot hide itself here.
//
// Data file (".DAT"): slots of the record length L; slot 0 is the header slot,
// slot n >= 1 holds record n at offset n x L. Little-endian throughout.
//
//   OFFSET  SIZE  MEANING (data header)
//        0     4  first free record number, -1 when the free chain is empty
//        4     4  number of records on the free chain
//        8     4  slots in use: the highest record number handed out
//       12     4  record length L (>= 21)
//       16     4  number of keys K, 0..100
//       20     1  in-use mark: 1 while changes are not flushed, else 0
//       21  L-21  zero
//
// A freed record holds the next free record number (-1 at the end) in its
// first four bytes.
//
// Index file (".IX"): sections of S = P(1) + ... + P(K) bytes; key k owns the
// P(k) bytes at O(k) = P(1) + ... + P(k-1) of every section. Section 0 holds
// the key headers, section p >= 1 page p of every key.
//
//   OFFSET  SIZE  MEANING (key header, at O(k) of section 0)
//        0     4  first free page number, -1 when the chain is empty
//        4     4  number of pages on the free chain
//        8     4  pages in use: the highest page number handed out
//       12     4  page size P = 6 + 62 x (l + 9), l the key length 1..100
//       16     4  root page number, 0 for an empty tree
//       20     1  duplicates allowed (1) or not (0)
//       21     1  reserved
//       22     4  number of keys stored
//       26     2  items per page, 62 (0 is read as 62)
//       28  P-28  zero
//
//   OFFSET  SIZE  MEANING (tree page)
//        0     2  item count m, 1..62
//        2     4  leftmost child page p0, 0 in a leaf
//        6  m x (l + 9)  items:
//                   0  4  record number
//                   4  4  child page (keys above this item), 0 in a leaf
//                   8  1  key length byte, 0..l
//                   9  l  key bytes, the first (length byte) significant
//
// A freed page holds the next free page number (-1 at the end) in its first
// four bytes. The bytes of a page slot after its m items are not significant.
#include "isam/checker.h"
#include "isam/CheckerTexts.h"
#include "isam/little_endian.h"
#include "isam/names.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <sstream>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "platform/files.h"

namespace isam {
namespace {

constexpr std::int64_t kDataHeaderSize = 21;
constexpr std::int64_t kKeyHeaderSize = 28;
constexpr int kItemsPerPage = 62;
constexpr int kHalfPage = 31;
constexpr int kMaxKeyLength = 100;
constexpr int kMaxKeys = 100;
constexpr int kMaxHeight = 8;
constexpr std::int64_t kPageHead = 6;
constexpr std::int64_t kItemOverhead = 9;  // record, child, length byte
constexpr std::int64_t kZeroCheckChunk = 65536;
// Records longer than this are not read to compare keys (no program of the
// suite writes records near it; a header claiming more is reported anyway).
constexpr std::int64_t kMaxComparedRecord = 1 << 20;

std::int32_t I32(const std::string& b, std::size_t at) { return GetI32(b.data() + at); }
std::uint16_t U16(const std::string& b, std::size_t at) { return GetU16(b.data() + at); }

std::uint8_t U8(const std::string& b, std::size_t at) { return static_cast<std::uint8_t>(b[at]); }

template <typename... Parts>
std::string Text(const Parts&... parts) {
  std::ostringstream out;
  (out << ... << parts);
  return out.str();
}

// The twin in the chosen language, the parts (numbers, names, keys) written
// as Text writes them.
template <typename... Parts>
std::string Say(const platform::TextTwin& twin, const Parts&... parts) {
  return [&twin](const auto&... args) { return platform::Say(twin, {std::string_view(args)...}); }(Text(parts)...);
}

// The last component of a file name, which is how places are named.
std::string BareName(const std::string& name) {
  const auto cut = name.find_last_of(platform::kSeparator);
  return cut == std::string::npos ? name : name.substr(cut + 1);
}

std::string WindowsErrorText(std::uint32_t error) {
  switch (error) {
    case platform::kFileNotFound: return Say(texts::kFileNotFound);
    case platform::kPathNotFound: return Say(texts::kPathNotFound);
    case platform::kAccessDenied: return Say(texts::kAccessDenied);
    case platform::kSharingViolation: return Say(texts::kSharingViolation);
    case platform::kTooManyOpenFiles: return Say(texts::kTooManyOpenFiles);
    case platform::kInvalidName: return Say(texts::kInvalidName);
    default: return Say(texts::kOtherError, error);
  }
}

// ---------------------------------------------------------------------------
// Where the bytes come from.

class Source {
 public:
  virtual ~Source() = default;
  // A Windows error number; `out` receives the bytes that arrived, fewer than
  // n at the end of the file.
  virtual std::uint32_t Read(std::int64_t offset, std::size_t n, std::string& out) = 0;
  virtual std::uint32_t Size(std::int64_t& size) = 0;
};

class FileSource final : public Source {
 public:
  std::uint32_t Open(const std::string& name) {
    return platform::files().Open(name, platform::Access::kReadOnly, platform::Share::kShared, handle_);
  }
  ~FileSource() override {
    if (handle_ != platform::kNoHandle) platform::files().Close(handle_);
  }
  std::uint32_t Read(std::int64_t offset, std::size_t n, std::string& out) override {
    out.assign(n, '\0');
    std::size_t done = 0;
    const std::uint32_t e = platform::files().ReadAt(handle_, offset, out.data(), n, done);
    out.resize(std::min(done, n));
    return e;
  }
  std::uint32_t Size(std::int64_t& size) override { return platform::files().Size(handle_, size); }

 private:
  platform::FileHandle handle_ = platform::kNoHandle;
};

class MemorySource final : public Source {
 public:
  explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
  std::uint32_t Read(std::int64_t offset, std::size_t n, std::string& out) override {
    out.clear();
    if (offset < 0) return platform::kInvalidParameter;
    if (offset >= static_cast<std::int64_t>(bytes_.size())) return platform::kOk;
    out.assign(bytes_.substr(static_cast<std::size_t>(offset), n));
    return platform::kOk;
  }
  std::uint32_t Size(std::int64_t& size) override {
    size = static_cast<std::int64_t>(bytes_.size());
    return platform::kOk;
  }

 private:
  std::string_view bytes_;
};

// ---------------------------------------------------------------------------
// Faults and read failures.

class FaultList {
 public:
  void Add(const std::string& place, const std::string& what) {
    ++count_;
    if (listed_.size() < kMaxListedFaults) listed_.push_back(place + ": " + what);
  }
  // A fault that says the index and the records do not belong together (an
  // entry naming no live record, a live record without its entry).
  void AddMisfit(const std::string& place, const std::string& what) {
    ++misfits_;
    Add(place, what);
  }
  std::int64_t count() const { return count_; }
  std::int64_t misfits() const { return misfits_; }
  std::vector<std::string>& listed() { return listed_; }

 private:
  std::vector<std::string> listed_;
  std::int64_t count_ = 0;
  std::int64_t misfits_ = 0;
};

// One file being read: a read error (as opposed to a short read) ends the
// whole check, because nothing more can be said about the file.
class Reader {
 public:
  Reader(Source& source, std::string label, std::string& io_error)
      : source_(source), label_(std::move(label)), io_error_(io_error) {}

  const std::string& label() const { return label_; }

  // False on a read error; a short `out` means the end of the file came first.
  bool Read(std::int64_t offset, std::int64_t n, std::string& out) {
    const std::uint32_t e = source_.Read(offset, static_cast<std::size_t>(n), out);
    if (e == platform::kOk) return true;
    if (io_error_.empty()) io_error_ = Say(texts::kCannotRead, label_, offset, WindowsErrorText(e));
    return false;
  }

  bool Size(std::int64_t& size) {
    const std::uint32_t e = source_.Size(size);
    if (e == platform::kOk) return true;
    if (io_error_.empty()) io_error_ = Say(texts::kCannotGetSize, label_, WindowsErrorText(e));
    return false;
  }

 private:
  Source& source_;
  std::string label_;
  std::string& io_error_;
};

// Which record numbers an index entry may carry, and, when the keys of the
// records are known, where to read the records to compare each entry with.
struct RecordRange {
  std::int32_t slots_in_use = 0;
  const std::unordered_set<std::int32_t>* free_records = nullptr;  // null: not known
  Reader* data = nullptr;                          // set together with `keys`
  std::int64_t record_length = 0;
  const RecordKeyBuilder* keys = nullptr;          // null: entries not compared with records
};

// ---------------------------------------------------------------------------
// Free chains (records of the data file, pages of one key): a singly linked
// list through the first four bytes of each freed slot.

// What a chain links: records or pages.
struct ChainUnit {
  const platform::TextTwin& place;     // "APFILE01.DAT free chain record 5"
  const platform::TextTwin& links_to;  // "record 5 links to"
  const platform::TextTwin& holds_one;
  const platform::TextTwin& holds_many;
};
const ChainUnit kRecordUnit{texts::kPlaceRecord, texts::kRecordLinksTo, texts::kChainHoldsRecord,
                            texts::kChainHoldsRecords};
const ChainUnit kPageUnit{texts::kPlacePage, texts::kPageLinksTo, texts::kChainHoldsPage, texts::kChainHoldsPages};

struct FreeChain {
  std::string place;  // "APFILE01.DAT free chain"
  const ChainUnit& unit;
  std::int32_t head = -1;
  std::int32_t count = 0;   // from the header
  std::int32_t in_use = 0;  // links must lie in 1..in_use
  std::function<std::int64_t(std::int32_t)> offset;
};

// Walks the chain; returns false on a read error. Every member is new, so the
// walk ends after at most in_use steps.
bool WalkFreeChain(const FreeChain& chain, Reader& reader, FaultList& faults,
                   std::unordered_set<std::int32_t>& members) {
  std::int32_t current = chain.head;
  std::string at = Say(texts::kChainHead);
  std::string bytes;
  while (current != -1) {
    if (current < 1 || current > chain.in_use) {
      faults.Add(chain.place, Say(texts::kLinkOutside, at, current, std::max(chain.in_use, 0)));
      return true;
    }
    if (!members.insert(current).second) {
      faults.Add(chain.place, Say(texts::kLinkCycle, at, current));
      return true;
    }
    if (!reader.Read(chain.offset(current), 4, bytes)) return false;
    if (bytes.size() < 4) {
      faults.Add(Say(chain.unit.place, chain.place, current), Say(texts::kSlotBeyondFile));
      return true;
    }
    at = Say(chain.unit.links_to, current);
    current = I32(bytes, 0);
  }
  if (static_cast<std::int64_t>(members.size()) != chain.count)
    faults.Add(chain.place, Say(members.size() == 1 ? chain.unit.holds_one : chain.unit.holds_many, members.size(),
                                chain.count));
  return true;
}

// Reports the first nonzero byte of [from, to) as a fault; false on a read error.
bool ExpectZeros(Reader& reader, std::int64_t from, std::int64_t to, const std::string& place,
                 FaultList& faults) {
  std::string bytes;
  for (std::int64_t at = from; at < to; at += kZeroCheckChunk) {
    if (!reader.Read(at, std::min(kZeroCheckChunk, to - at), bytes)) return false;
    const auto nonzero = bytes.find_first_not_of('\0');
    if (nonzero != std::string::npos) {
      faults.Add(place, Say(texts::kByteNotZero, at + static_cast<std::int64_t>(nonzero)));
      return true;
    }
    if (static_cast<std::int64_t>(bytes.size()) < std::min(kZeroCheckChunk, to - at)) return true;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Data file.

struct DataHeader {
  std::int32_t free_head = -1;
  std::int32_t free_count = 0;
  std::int32_t slots_in_use = 0;
  std::int32_t record_length = 0;
  std::int32_t keys = 0;
  std::uint8_t in_use = 0;
};

// Reads the header; false when it cannot be read or is too short (then a fault
// or the read error says why).
bool ReadDataHeader(Reader& data, FaultList& faults, DataHeader& header) {
  std::string bytes;
  if (!data.Read(0, kDataHeaderSize, bytes)) return false;
  if (static_cast<std::int64_t>(bytes.size()) < kDataHeaderSize) {
    faults.Add(Say(texts::kPlaceHeader, data.label()), Say(texts::kHeaderShort, bytes.size(), kDataHeaderSize));
    return false;
  }
  header = DataHeader{I32(bytes, 0), I32(bytes, 4), I32(bytes, 8), I32(bytes, 12), I32(bytes, 16), U8(bytes, 20)};
  return true;
}

bool KeyCountValid(const DataHeader& header) { return header.keys >= 0 && header.keys <= kMaxKeys; }

void CheckDataHeaderFields(const DataHeader& h, const std::string& place, FaultList& faults) {
  if (h.record_length < kDataHeaderSize)
    faults.Add(place, Say(texts::kRecordLengthBelow, h.record_length, kDataHeaderSize));
  if (h.slots_in_use < 0) faults.Add(place, Say(texts::kSlotsNegative, h.slots_in_use));
  if (h.free_count < 0) faults.Add(place, Say(texts::kFreeRecordsNegative, h.free_count));
  if (!KeyCountValid(h)) faults.Add(place, Say(texts::kKeyCountOutside, h.keys, kMaxKeys));
  if (h.in_use == 1) faults.Add(place, Say(texts::kInUse));
  if (h.in_use > 1) faults.Add(place, Say(texts::kInUseMarkOther, int{h.in_use}));
}

// Checks the data file; fills `free_records` and `whole_slots` (the record
// slots the file really holds, which bounds every walk over the records: a
// header may claim more than the file holds). False on a read error.
bool CheckDataFile(Reader& data, const DataHeader& h, FaultList& faults,
                   std::unordered_set<std::int32_t>& free_records, std::int32_t& whole_slots) {
  const std::string place = Say(texts::kPlaceHeader, data.label());
  CheckDataHeaderFields(h, place, faults);
  whole_slots = 0;
  if (h.record_length < kDataHeaderSize || h.slots_in_use < 0) return true;  // no slot can be located
  const std::int64_t length = h.record_length;
  std::int64_t size = 0;
  if (!data.Size(size)) return false;
  const std::int64_t whole = size / length - 1;
  whole_slots = static_cast<std::int32_t>(std::clamp<std::int64_t>(whole, 0, h.slots_in_use));
  const std::int64_t expected = (std::int64_t{h.slots_in_use} + 1) * length;
  if (h.slots_in_use > whole)
    faults.Add(place, Say(texts::kSlotsBeyondFile, h.slots_in_use, std::max<std::int64_t>(whole, 0)));
  if (size != expected)
    faults.Add(data.label(), Say(texts::kDataSize, size, h.slots_in_use, length, expected));
  if (!ExpectZeros(data, kDataHeaderSize, length, Say(texts::kPlaceHeaderSlot, data.label()), faults)) return false;
  FreeChain chain{Say(texts::kPlaceFreeChain, data.label()), kRecordUnit, h.free_head, h.free_count, h.slots_in_use,
                  [length](std::int32_t n) { return n * length; }};
  return WalkFreeChain(chain, data, faults, free_records);
}

// ---------------------------------------------------------------------------
// Index file: key headers and the section layout.

struct KeyGeometry {
  int number = 0;
  std::int32_t free_head = -1;
  std::int32_t free_count = 0;
  std::int32_t pages_in_use = 0;
  std::int32_t page_size = 0;
  std::int32_t root = 0;
  std::uint8_t duplicates = 0;
  std::int32_t stored = 0;
  int items_per_page = 0;
  int key_length = 0;
  std::int64_t slot_offset = 0;
  bool tree_readable = false;  // pages are laid out as this checker expects
};

struct IndexLayout {
  std::vector<KeyGeometry> keys;  // the keys whose headers could be read
  std::int64_t section_size = 0;
  bool complete = false;          // every key header read and its page size trusted
};

std::string KeyPlace(const std::string& index_label, int key) { return Say(texts::kPlaceKey, index_label, key); }

// Derives the key length from page size and items per page. False when the page
// size cannot be trusted, which also loses the slot offsets of later keys.
bool DeriveGeometry(KeyGeometry& g, const std::string& place, FaultList& faults) {
  if (g.items_per_page == 0) g.items_per_page = kItemsPerPage;
  if (g.items_per_page > kItemsPerPage) {
    faults.Add(place, Say(texts::kItemsAbove, g.items_per_page, kItemsPerPage));
    return false;
  }
  if (g.page_size <= kPageHead || (g.page_size - kPageHead) % g.items_per_page != 0) {
    faults.Add(place, Say(texts::kPageSizeItems, g.page_size, g.items_per_page));
    return false;
  }
  g.key_length = static_cast<int>((g.page_size - kPageHead) / g.items_per_page - kItemOverhead);
  if (g.key_length < 1 || g.key_length > kMaxKeyLength) {
    faults.Add(place, Say(texts::kPageSizeKeyLength, g.page_size, g.key_length, kMaxKeyLength));
    return false;
  }
  g.tree_readable = g.items_per_page == kItemsPerPage;
  if (!g.tree_readable)  // the engine fills pages to 62 items and would overrun the slot
    faults.Add(place, Say(texts::kItemsMust, g.items_per_page, kItemsPerPage));
  return true;
}

bool ReadIndexLayout(Reader& index, int keys, FaultList& faults, IndexLayout& layout) {
  std::string bytes;
  std::int64_t offset = 0;
  for (int k = 1; k <= keys; ++k) {
    const std::string place = Say(texts::kPlaceHeader, KeyPlace(index.label(), k));
    if (!index.Read(offset, kKeyHeaderSize, bytes)) return false;
    if (static_cast<std::int64_t>(bytes.size()) < kKeyHeaderSize) {
      faults.Add(place, Say(texts::kBeyondFile));
      return true;
    }
    KeyGeometry g;
    g.number = k;
    g.free_head = I32(bytes, 0);
    g.free_count = I32(bytes, 4);
    g.pages_in_use = I32(bytes, 8);
    g.page_size = I32(bytes, 12);
    g.root = I32(bytes, 16);
    g.duplicates = U8(bytes, 20);
    g.stored = I32(bytes, 22);
    g.items_per_page = U16(bytes, 26);
    g.slot_offset = offset;
    const bool trusted = DeriveGeometry(g, place, faults);
    layout.keys.push_back(g);
    if (!trusted) return true;
    offset += g.page_size;
  }
  layout.section_size = offset;
  layout.complete = true;
  return true;
}

void CheckKeyHeaderFields(const KeyGeometry& g, const std::string& place, FaultList& faults) {
  if (g.pages_in_use < 0) faults.Add(place, Say(texts::kPagesNegative, g.pages_in_use));
  if (g.free_count < 0) faults.Add(place, Say(texts::kFreePagesNegative, g.free_count));
  if (g.stored < 0) faults.Add(place, Say(texts::kStoredNegative, g.stored));
  if (g.duplicates > 1) faults.Add(place, Say(texts::kDuplicatesFlag, int{g.duplicates}));
  // The root page number is judged by the tree walk, like every other child.
}

// The file is whole sections, and there is a section for every page in use.
bool CheckIndexSize(Reader& index, const IndexLayout& layout, FaultList& faults) {
  std::int64_t size = 0;
  if (!index.Size(size)) return false;
  const std::int64_t s = layout.section_size;
  std::int32_t most_pages = 0;
  for (const KeyGeometry& g : layout.keys) most_pages = std::max(most_pages, g.pages_in_use);
  if (size % s != 0) {
    faults.Add(index.label(), Say(texts::kIndexSizeSections, size, s));
  } else if (size / s - 1 < most_pages) {
    faults.Add(index.label(), Say(texts::kIndexSizePages, size / s - 1, most_pages));
  }
  return true;
}

// ---------------------------------------------------------------------------
// B-tree walk.

struct Entry {
  std::string key;
  std::int32_t record = 0;
};

// Key strings bytewise unsigned, a prefix before the longer string; with
// duplicates the record number decides between equal strings.
int Compare(const Entry& a, const Entry& b, bool duplicates) {
  const int by_key = a.key.compare(b.key);  // char_traits<char> compares as unsigned char
  if (by_key != 0) return by_key < 0 ? -1 : 1;
  if (!duplicates || a.record == b.record) return 0;
  return a.record < b.record ? -1 : 1;
}

struct Item {
  Entry entry;
  std::int32_t child = 0;
};

class TreeWalk {
 public:
  TreeWalk(Reader& index, const KeyGeometry& g, std::int64_t section_size, FaultList& faults,
           const RecordRange& records, const std::unordered_set<std::int32_t>* free_pages,
           std::vector<KeyEntry>* listing)
      : index_(index), g_(g), section_size_(section_size), faults_(faults), records_(records),
        free_pages_(free_pages), listing_(listing), place_(KeyPlace(index.label(), g.number)) {}

  // False on a read error.
  bool Run() {
    if (g_.root == 0) return true;
    return Visit(g_.root, 1, nullptr, nullptr, Say(texts::kPlaceHeader, place_), texts::kRootPage);
  }

  std::int64_t entries() const { return entries_; }
  std::int64_t pages() const { return static_cast<std::int64_t>(visited_.size()); }
  int height() const { return leaf_depth_; }
  const std::unordered_set<std::int32_t>& visited() const { return visited_; }

 private:
  std::string PagePlace(std::int32_t page) const { return Say(texts::kPlacePage, place_, page); }

  void Fault(const std::string& place, const std::string& what) { faults_.Add(place, what); }

  // Reports why `page`, referred to from `from` as `role`, cannot be visited.
  bool Admissible(std::int32_t page, int depth, const std::string& from, const platform::TextTwin& role) {
    if (depth > kMaxHeight) {
      Fault(from, Say(texts::kDeeper, Say(role, page), kMaxHeight));
      return false;
    }
    if (page < 1 || page > g_.pages_in_use) {
      Fault(from, Say(texts::kPageOutside, Say(role, page), std::max(g_.pages_in_use, 0)));
      return false;
    }
    if (visited_.count(page) != 0) {
      Fault(from, Say(texts::kAlreadyInTree, Say(role, page)));
      return false;
    }
    return true;
  }

  bool Visit(std::int32_t page, int depth, const Entry* low, const Entry* high, const std::string& from,
             const platform::TextTwin& role) {
    if (!Admissible(page, depth, from, role)) return true;
    visited_.insert(page);
    const std::string place = PagePlace(page);
    if (free_pages_ != nullptr && free_pages_->count(page) != 0) Fault(place, Say(texts::kOnFreeChainToo));
    std::string bytes;
    if (!index_.Read(page * section_size_ + g_.slot_offset, g_.page_size, bytes)) return false;
    if (static_cast<std::int64_t>(bytes.size()) < g_.page_size) {
      Fault(place, Say(texts::kBeyondFile));
      return true;
    }
    const int count = U16(bytes, 0);
    if (count < 1 || count > kItemsPerPage) {
      Fault(place, Say(texts::kItemCountOutside, count, kItemsPerPage));
      return true;
    }
    if (depth > 1 && count < kHalfPage)
      Fault(place, Say(texts::kItemCountBelow, count, kHalfPage));
    const std::int32_t p0 = I32(bytes, 2);
    std::vector<Item> items = ReadItems(bytes, count, p0 != 0, low, high, place);
    entries_ += count;
    if (p0 == 0) return Leaf(page, depth, items);
    return Inner(page, depth, p0, items, low, high);
  }

  std::vector<Item> ReadItems(const std::string& bytes, int count, bool inner, const Entry* low,
                              const Entry* high, const std::string& place) {
    std::vector<Item> items(static_cast<std::size_t>(count));
    const std::size_t stride = static_cast<std::size_t>(g_.key_length + kItemOverhead);
    for (int i = 0; i < count; ++i) {
      const std::size_t at = static_cast<std::size_t>(kPageHead) + static_cast<std::size_t>(i) * stride;
      const std::string item_place = Say(texts::kPlaceItem, place, i + 1);
      Item& item = items[static_cast<std::size_t>(i)];
      item.entry.record = I32(bytes, at);
      item.child = I32(bytes, at + 4);
      int length = U8(bytes, at + 8);
      if (length > g_.key_length) {
        Fault(item_place, Say(texts::kKeyLengthByte, length, g_.key_length));
        length = g_.key_length;
      }
      item.entry.key = bytes.substr(at + 9, static_cast<std::size_t>(length));
      CheckItem(item, inner, item_place);
      if (i > 0 && Compare(items[static_cast<std::size_t>(i) - 1].entry, item.entry, g_.duplicates != 0) >= 0)
        Fault(item_place, Say(texts::kOutOfOrder));
      if (low != nullptr && Compare(*low, item.entry, g_.duplicates != 0) >= 0)
        Fault(item_place, Say(texts::kNotAboveSeparator));
      if (high != nullptr && Compare(item.entry, *high, g_.duplicates != 0) >= 0)
        Fault(item_place, Say(texts::kNotBelowSeparator));
    }
    return items;
  }

  void CheckItem(const Item& item, bool inner, const std::string& place) {
    const std::int32_t record = item.entry.record;
    if (record < 1 || record > records_.slots_in_use) {
      faults_.AddMisfit(place,
                        Say(texts::kRecordOutside, record, std::max(records_.slots_in_use, 0)));
    } else if (records_.free_records != nullptr && records_.free_records->count(record) != 0) {
      faults_.AddMisfit(place, Say(texts::kRecordFreed, record));
    } else {
      CompareWithRecord(item.entry, place);
    }
    if (inner && item.child == 0) Fault(place, Say(texts::kNoChild));
    if (!inner && item.child != 0) Fault(place, Say(texts::kChildInLeaf, item.child));
  }

  // The key this entry should carry is the one its record gives: an entry
  // that names the record of another key points at the wrong record.
  void CompareWithRecord(const Entry& entry, const std::string& place) {
    if (records_.keys == nullptr || records_.data == nullptr || records_.record_length > kMaxComparedRecord) return;
    std::string record;
    if (!records_.data->Read(entry.record * records_.record_length, records_.record_length, record)) return;
    if (static_cast<std::int64_t>(record.size()) < records_.record_length) return;  // the size check says so
    const std::optional<std::string> built = (*records_.keys)(record, g_.number);
    if (built && *built != entry.key)
      Fault(place, Say(texts::kWrongKey, entry.record, *built, entry.key));
  }

  bool Leaf(std::int32_t page, int depth, const std::vector<Item>& items) {
    if (leaf_depth_ == 0) {
      leaf_depth_ = depth;
    } else if (depth != leaf_depth_) {
      Fault(PagePlace(page), Say(texts::kLeafDepth, depth, leaf_depth_));
    }
    for (const Item& item : items) Emit(item.entry);
    return true;
  }

  // Children in key order: p0 below item 1, the child of item i between items
  // i and i + 1; each inherits the bounds its separators set.
  bool Inner(std::int32_t page, int depth, std::int32_t p0, const std::vector<Item>& items, const Entry* low,
             const Entry* high) {
    const std::string place = PagePlace(page);
    if (!Visit(p0, depth + 1, low, &items.front().entry, place, texts::kLeftmostChildPage)) return false;
    for (std::size_t i = 0; i < items.size(); ++i) {
      Emit(items[i].entry);
      if (items[i].child == 0) continue;  // reported already
      const Entry* next = i + 1 < items.size() ? &items[i + 1].entry : high;
      if (!Visit(items[i].child, depth + 1, &items[i].entry, next, Say(texts::kPlaceItem, place, i + 1),
                 texts::kChildPage))
        return false;
    }
    return true;
  }

  void Emit(const Entry& entry) {
    if (listing_ != nullptr) listing_->push_back(KeyEntry{entry.record, entry.key});
  }

  Reader& index_;
  const KeyGeometry& g_;
  std::int64_t section_size_;
  FaultList& faults_;
  RecordRange records_;
  const std::unordered_set<std::int32_t>* free_pages_;
  std::vector<KeyEntry>* listing_;
  std::string place_;
  std::unordered_set<std::int32_t> visited_;
  std::int64_t entries_ = 0;
  int leaf_depth_ = 0;
};

// ---------------------------------------------------------------------------
// One key: header fields, the slot rest of its header, free chain, tree.

void CheckPageAccount(const KeyGeometry& g, const TreeWalk& walk, const std::unordered_set<std::int32_t>& free_pages,
                      const std::string& place, FaultList& faults) {
  const std::int64_t accounted = walk.pages() + static_cast<std::int64_t>(free_pages.size());
  if (g.pages_in_use < 0 || accounted == g.pages_in_use) return;
  std::int32_t lost = 0;  // the first page neither in the tree nor free
  for (std::int32_t p = 1; p <= g.pages_in_use && lost == 0 && accounted < g.pages_in_use; ++p)
    if (walk.visited().count(p) == 0 && free_pages.count(p) == 0) lost = p;
  if (lost != 0)
    faults.Add(place, Say(texts::kPageAccountLost, g.pages_in_use, walk.pages(), free_pages.size(), lost));
  else
    faults.Add(place, Say(texts::kPageAccount, g.pages_in_use, walk.pages(), free_pages.size()));
}

bool CheckKey(Reader& index, const KeyGeometry& g, std::int64_t section_size, const RecordRange& records,
              FaultList& faults, CheckedKey& facts, std::vector<KeyEntry>* entries) {
  const std::string place = KeyPlace(index.label(), g.number);
  CheckKeyHeaderFields(g, Say(texts::kPlaceHeader, place), faults);
  if (!ExpectZeros(index, g.slot_offset + kKeyHeaderSize, g.slot_offset + g.page_size,
                   Say(texts::kPlaceHeaderSlot, place), faults))
    return false;
  if (!g.tree_readable || g.pages_in_use < 0) return true;
  std::unordered_set<std::int32_t> free_pages;
  const std::int64_t slot = g.slot_offset;
  FreeChain chain{Say(texts::kPlaceFreeChain, place), kPageUnit, g.free_head, g.free_count, g.pages_in_use,
                  [section_size, slot](std::int32_t p) { return p * section_size + slot; }};
  if (!WalkFreeChain(chain, index, faults, free_pages)) return false;
  TreeWalk walk(index, g, section_size, faults, records, &free_pages, entries);
  if (!walk.Run()) return false;
  facts.walked = true;
  facts.entries_found = walk.entries();
  facts.pages_in_tree = walk.pages();
  facts.height = walk.height();
  if (walk.entries() != g.stored)
    faults.Add(Say(texts::kPlaceHeader, place), Say(texts::kStoredFound, g.stored, walk.entries()));
  CheckPageAccount(g, walk, free_pages, place, faults);
  return true;
}

CheckedKey FactsOf(const KeyGeometry& g) {
  CheckedKey facts;
  facts.key_number = g.number;
  facts.key_length = g.key_length;
  facts.duplicates = g.duplicates != 0;
  facts.root = g.root;
  facts.pages_in_use = g.pages_in_use;
  facts.free_pages = g.free_count;
  facts.keys_stored = g.stored;
  return facts;
}

bool CheckIndexFile(Reader& index, int keys, const RecordRange& records, FaultList& faults,
                    std::vector<CheckedKey>& facts, std::vector<std::vector<KeyEntry>>* entries) {
  IndexLayout layout;
  if (!ReadIndexLayout(index, keys, faults, layout)) return false;
  for (const KeyGeometry& g : layout.keys) facts.push_back(FactsOf(g));
  if (!layout.complete) return true;  // the slots of the pages are unknown
  if (!CheckIndexSize(index, layout, faults)) return false;
  if (entries != nullptr) entries->resize(layout.keys.size());
  for (std::size_t i = 0; i < layout.keys.size(); ++i)
    if (!CheckKey(index, layout.keys[i], layout.section_size, records, faults, facts[i],
                  entries != nullptr ? &(*entries)[i] : nullptr))
      return false;
  return true;
}

// The second direction: every live record has exactly one entry in every
// key whose tree was walked, and it holds the key the record gives (an entry
// with another key is reported by the walk already). Each record is read once;
// the records a header counts beyond the end of the file are one fault of the
// data header already, not one each.
bool CheckEveryRecord(Reader& data, const DataHeader& h, std::int32_t whole_slots,
                      const std::unordered_set<std::int32_t>& free_records,
                      const std::vector<CheckedKey>& facts, const std::vector<std::vector<KeyEntry>>& entries,
                      const RecordKeyBuilder& record_keys, FaultList& faults, std::vector<MissingEntry>& missing) {
  std::vector<std::unordered_map<std::int32_t, int>> named(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i)
    for (const KeyEntry& e : entries[i]) ++named[i][e.record];
  const bool read_records = h.record_length <= kMaxComparedRecord;
  std::string record;
  for (std::int32_t r = 1; r <= whole_slots; ++r) {
    if (free_records.count(r) != 0) continue;
    if (read_records && !data.Read(std::int64_t{r} * h.record_length, h.record_length, record)) return false;
    const bool whole = read_records && static_cast<std::int64_t>(record.size()) == h.record_length;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (i >= facts.size() || !facts[i].walked) continue;
      const int key = static_cast<int>(i) + 1;
      const auto it = named[i].find(r);
      const int count = it == named[i].end() ? 0 : it->second;
      if (count == 1) continue;
      const std::string place = Say(texts::kPlaceRecord, data.label(), r);
      if (count > 1) {
        faults.AddMisfit(place, Say(texts::kNamedTwice, count, key));
        continue;
      }
      const std::optional<std::string> built = whole ? record_keys(record, key) : std::nullopt;
      faults.AddMisfit(place, built ? Say(texts::kNoEntryForKey, key, *built) : Say(texts::kNoEntry, key));
      if (missing.size() < kMaxListedFaults) missing.push_back(MissingEntry{key, r, built.value_or("")});
    }
  }
  return true;
}

// ---------------------------------------------------------------------------
// Opening the sources.

// The data and index sources of one check: real files or bytes in memory.
class Sources {
 public:
  virtual ~Sources() = default;
  // Null with `error` set when the file cannot be opened.
  virtual Source* Data(std::string& error) = 0;
  virtual Source* Index(std::string& error) = 0;
};

class FileSources final : public Sources {
 public:
  FileSources(std::string data_name, std::string index_name)
      : data_name_(std::move(data_name)), index_name_(std::move(index_name)) {}
  Source* Data(std::string& error) override { return Open(data_name_, data_, error); }
  Source* Index(std::string& error) override { return Open(index_name_, index_, error); }

 private:
  static Source* Open(const std::string& name, std::unique_ptr<FileSource>& slot, std::string& error) {
    slot = std::make_unique<FileSource>();
    const std::uint32_t e = slot->Open(name);
    if (e == platform::kOk) return slot.get();
    error = Say(texts::kCannotOpen, name, WindowsErrorText(e));
    return nullptr;
  }
  std::string data_name_, index_name_;
  std::unique_ptr<FileSource> data_, index_;
};

class MemorySources final : public Sources {
 public:
  MemorySources(std::string_view data, std::string_view index) : data_(data), index_(index) {}
  Source* Data(std::string&) override { return &data_; }
  Source* Index(std::string&) override { return &index_; }

 private:
  MemorySource data_, index_;
};

CheckReport Check(const std::string& base_name, Sources& sources, const RecordKeyBuilder* record_keys) {
  CheckReport report;
  report.data_name = CheckerFileName(base_name, "DAT");
  FaultList faults;
  std::string io_error;
  const auto finish = [&]() {
    report.faults = std::move(faults.listed());
    report.fault_count = faults.count();
    report.misfit_count = faults.misfits();
    report.readable = io_error.empty();
    report.unreadable = io_error;
    return report;
  };
  Source* data_source = sources.Data(io_error);
  if (data_source == nullptr) return finish();
  Reader data(*data_source, BareName(report.data_name), io_error);
  DataHeader header;
  if (!ReadDataHeader(data, faults, header)) return finish();
  report.record_length = header.record_length;
  report.slots_in_use = header.slots_in_use;
  report.free_records = header.free_count;
  report.number_of_keys = header.keys;
  report.in_use_mark = header.in_use != 0;
  std::unordered_set<std::int32_t> free_records;
  std::int32_t whole_slots = 0;
  if (!CheckDataFile(data, header, faults, free_records, whole_slots)) return finish();
  if (!KeyCountValid(header) || header.keys == 0) return finish();
  report.index_name = CheckerFileName(base_name, "IX");
  Source* index_source = sources.Index(io_error);
  if (index_source == nullptr) return finish();
  Reader index(*index_source, BareName(report.index_name), io_error);
  const bool keyed = header.record_length >= kDataHeaderSize && header.slots_in_use >= 0 && record_keys != nullptr;
  const RecordRange records{header.slots_in_use, &free_records, &data, header.record_length,
                            keyed ? record_keys : nullptr};
  std::vector<std::vector<KeyEntry>> entries;
  if (!CheckIndexFile(index, header.keys, records, faults, report.keys, keyed ? &entries : nullptr)) return finish();
  if (keyed)
    CheckEveryRecord(data, header, whole_slots, free_records, report.keys, entries, *record_keys, faults, report.missing_entries);
  return finish();
}

KeyListing List(const std::string& base_name, Sources& sources, int key_number) {
  KeyListing listing;
  FaultList faults;
  std::string io_error;
  const auto finish = [&]() {
    listing.faults = std::move(faults.listed());
    listing.readable = io_error.empty();
    if (!io_error.empty()) listing.error = io_error;
    if (faults.count() != 0 || !io_error.empty()) listing.complete = false;
    return listing;
  };
  Source* data_source = sources.Data(io_error);
  if (data_source == nullptr) return finish();
  const std::string data_name = CheckerFileName(base_name, "DAT");
  Reader data(*data_source, BareName(data_name), io_error);
  DataHeader header;
  if (!ReadDataHeader(data, faults, header)) return finish();
  if (!KeyCountValid(header)) {
    faults.Add(Say(texts::kPlaceHeader, data.label()), Say(texts::kKeyCountOutside, header.keys, kMaxKeys));
    return finish();
  }
  if (key_number < 1 || key_number > header.keys) {
    listing.error = Say(texts::kNoSuchKey, BareName(data_name), key_number, header.keys);
    listing.no_such_key = true;
    listing.complete = false;
    return finish();
  }
  Source* index_source = sources.Index(io_error);
  if (index_source == nullptr) return finish();
  Reader index(*index_source, BareName(CheckerFileName(base_name, "IX")), io_error);
  // The section size needs every key's page size, not only the ones up to K.
  IndexLayout layout;
  if (!ReadIndexLayout(index, header.keys, faults, layout) || !layout.complete) return finish();
  const KeyGeometry& g = layout.keys[static_cast<std::size_t>(key_number) - 1];
  if (!g.tree_readable) return finish();
  const RecordRange records{header.slots_in_use, nullptr};
  TreeWalk walk(index, g, layout.section_size, faults, records, nullptr, &listing.entries);
  walk.Run();
  return finish();
}

}  // namespace

const RecordKeyBuilder kKeysNotKnown = [](std::string_view, int) -> std::optional<std::string> {
  return std::nullopt;
};

std::string CheckerFileName(const std::string& base_name, const std::string& extension) {
  const BaseParts parts = SplitBaseParts(base_name);
  return FileNameInFolder(extension == "IX" ? parts.index : parts.data, extension);
}

CheckReport CheckFileBlock(const std::string& base_name) {
  FileSources sources(CheckerFileName(base_name, "DAT"), CheckerFileName(base_name, "IX"));
  return Check(base_name, sources, nullptr);
}

CheckReport CheckFileBlock(const std::string& base_name, const RecordKeyBuilder& record_keys) {
  FileSources sources(CheckerFileName(base_name, "DAT"), CheckerFileName(base_name, "IX"));
  return Check(base_name, sources, &record_keys);
}

CheckReport CheckFileBlockBytes(const std::string& base_name, std::string_view data_file,
                                std::string_view index_file) {
  MemorySources sources(data_file, index_file);
  return Check(base_name, sources, nullptr);
}

CheckReport CheckFileBlockBytes(const std::string& base_name, std::string_view data_file,
                                std::string_view index_file, const RecordKeyBuilder& record_keys) {
  MemorySources sources(data_file, index_file);
  return Check(base_name, sources, &record_keys);
}

KeyListing ListKeys(const std::string& base_name, int key_number) {
  FileSources sources(CheckerFileName(base_name, "DAT"), CheckerFileName(base_name, "IX"));
  return List(base_name, sources, key_number);
}

KeyListing ListKeysBytes(const std::string& base_name, std::string_view data_file, std::string_view index_file,
                         int key_number) {
  MemorySources sources(data_file, index_file);
  return List(base_name, sources, key_number);
}

}  // namespace isam
