/*
 * Turns journal entries into bytes and back, and into short text for a person. EncodeEntry and
 * ReadJournal must agree on the layout: a text header line, then a payload whose length the header
 * gives. ReadJournal appends entry by entry and stops at the first fault, so what it gathered
 * before that stays usable.
 */
#include "tests/reliability/crash_harness/journal.h"

#include <fstream>
#include <sstream>

namespace crash {

namespace {

std::string BareName(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// The length comes from the bytes themselves, so header and payload cannot disagree. Handle 5
// writing "abc" at 20 gives "W 5 20 3 ", a tab, a line end, then "abc".
std::string EncodeEntry(const JournalEntry& e) {
  std::string line;
  line += static_cast<char>(e.kind);
  line += " " + std::to_string(e.handle) + " " + std::to_string(e.offset) + " " + std::to_string(e.bytes.size()) +
          " " + e.name + "\t" + e.name2 + "\n";
  return line + e.bytes;
}

bool ReadJournal(const std::string& path, std::vector<JournalEntry>& out, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read " + path;
    return false;
  }
  std::string line;
  while (std::getline(in, line)) {
    JournalEntry e;
    std::istringstream fields(line);
    char kind = 0;
    std::size_t length = 0;
    // Takes exactly one space after the length, so names that hold spaces, or are empty, survive.
    if (!(fields >> kind >> e.handle >> e.offset >> length) || fields.get() != ' ') {
      error = "malformed entry " + std::to_string(out.size() + 1) + ": " + line;
      return false;
    }
    e.kind = static_cast<OpKind>(kind);
    std::string names;
    std::getline(fields, names);
    const std::size_t tab = names.find('\t');
    if (tab == std::string::npos) {
      error = "entry " + std::to_string(out.size() + 1) + " has no name field";
      return false;
    }
    e.name = names.substr(0, tab);
    e.name2 = names.substr(tab + 1);
    e.bytes.resize(length);
    // Read by count, not by line, because the payload may hold line ends; the next header starts
    // right after it.
    if (length > 0 && !in.read(e.bytes.data(), static_cast<std::streamsize>(length))) {
      error = "entry " + std::to_string(out.size() + 1) + " is cut short";
      return false;
    }
    out.push_back(std::move(e));
  }
  return true;
}

std::string DescribeEntry(const JournalEntry& e) {
  const std::string name = BareName(e.name), name2 = BareName(e.name2);
  switch (e.kind) {
    case OpKind::kOpen:
      return "open " + name;
    case OpKind::kCreate:
      return "create " + name;
    case OpKind::kClose:
      return "close #" + std::to_string(e.handle);
    case OpKind::kWrite:
      return "write #" + std::to_string(e.handle) + " " + std::to_string(e.bytes.size()) + " bytes at " +
             std::to_string(e.offset);
    case OpKind::kTruncate:
      // For a truncate, offset carries the new size.
      return "truncate #" + std::to_string(e.handle) + " to " + std::to_string(e.offset);
    case OpKind::kFlush:
      return "flush #" + std::to_string(e.handle);
    case OpKind::kDelete:
      return "delete " + name;
    case OpKind::kRename:
      return "rename " + name + " to " + name2;
    case OpKind::kReplace:
      // The file replaced is name2, so the names appear in reverse order here.
      return "replace " + name2 + " by " + name;
    case OpKind::kCopy:
      return "copy " + name + " to " + name2;
    case OpKind::kFolderFlush:
      return "flush folder " + name;
  }
  return "?";
}

}  // namespace crash
