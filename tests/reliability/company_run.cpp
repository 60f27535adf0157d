/*
 * Sets up throwaway company folders for the reliability tests, runs programs against them as child
 * processes, and reads back what they wrote. A Scratch object creates the folders, and Start
 * launches a program there and files it under its process number. Wait then collects the exit
 * status, peak memory and captured output, which it finds by the tag given to Start, so both calls
 * need the same tag. The free functions afterwards read the company's files directly, through the
 * isam checker or as raw bytes, so a test can compare them with the summary a program printed.
 */
#include "tests/reliability/company_run.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <random>
#include <sstream>

#include "isam/checker.h"
#include "platform/files.h"
#include "platform/text.h"
#include "tests/support/console_text.h"
#include "ui/CommandLineTexts.h"

namespace reliability {

namespace {

// Record n starts at byte n * 2322 of APFILE01.DAT, which VendorFileFaults relies on to find a
// record without the engine.
constexpr std::size_t kVendorLength = 2322;
constexpr std::size_t kCodeOffset = 4;  // counted string of 10 bytes

std::string Cp(const char* utf8) { return platform::Utf8ToCp874(utf8); }

// Quotes a field only when it holds a comma, a quote or a line break, and doubles the quotes
// inside: a"b becomes "a""b".
std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

// "name: 12" -> 12, from the line that starts with `name`.
std::optional<std::int64_t> Field(const std::string& out, const std::string& name) {
  // The first match counts only at the start of the text or right after a newline, so a longer
  // label ending in the same words yields nothing instead of its number.
  const std::size_t at = out.find(name + ": ");
  if (at == std::string::npos || (at != 0 && out[at - 1] != '\n')) return std::nullopt;
  return std::stoll(out.substr(at + name.size() + 2));
}

}  // namespace

// A file that cannot be opened reads as an empty string, so callers judge by size: InUseMark then
// returns no value.
std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

const std::vector<std::string>& FileBlockNames() {
  static const std::vector<std::string> names = {"APFILE01", "APFILE02", "APFILE03", "APFILE04",
                                                 "APFILE05", "POFILE01", "GLFILE01"};
  return names;
}

std::string BinProgram(const std::string& name) { return std::string(IMPVND_BIN_DIR "/") + name; }  // ".exe" added on Windows

// Changes ASCII letters only, whatever the locale, so Thai bytes of code page 874 pass through
// untouched.
std::string Upper(const std::string& text) {
  std::string out = text;
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

// The summary in either language of the programs (ui/CommandLineTexts.h):
// a Windows program under a Thai locale prints it in Thai.
std::optional<Summary> ParseSummary(const std::string& out) {
  using ui::cli::Text;
  for (const ui::cli::Language language : {ui::cli::Language::kEnglish, ui::cli::Language::kThai}) {
    // Starts fresh for each language, so numbers from a half-matched summary never mix with those
    // of the next attempt.
    Summary s;
    const struct {
      Text name;
      std::int64_t* value;
    } fields[] = {{Text::kSummaryRows, &s.rows},
                  {Text::kSummaryAdded, &s.added},
                  {Text::kSummaryEmptyCode, &s.empty_code},
                  {Text::kSummaryCodeTooLong, &s.too_long},
                  {Text::kSummaryKnownCode, &s.known},
                  {Text::kSummaryRefused, &s.refused}};
    bool complete = true;
    for (const auto& f : fields) {
      const auto value = Field(out, ui::cli::Say(language, f.name));
      if (!value) {
        complete = false;
        break;
      }
      *f.value = *value;
    }
    if (complete) return s;
  }
  return std::nullopt;
}

Scratch::Scratch() {
  // The counter keeps folders of one process apart; the random number does so between processes
  // running at once.
  static int counter = 0;
  root_ = fs::temp_directory_path() / ("rl" + std::to_string(std::random_device{}() % 1000000) + "-" +
                                       std::to_string(++counter));
  fs::remove_all(root_);
  fs::create_directories(Company());
  fs::create_directories(root_ / "appdata");
  fs::create_directories(root_ / "temp");
  // The company starts with this one file of 1487 zero bytes; the bad-sheet tests check that it is
  // still alone, and still that long, after a rejected sheet.
  std::ofstream(Company() / "APINFO.DAT", std::ios::binary) << std::string(1487, '\0');
}

Scratch::~Scratch() {
  running_.clear();  // a process not waited for is killed before its folder goes
  std::error_code ignored;
  fs::remove_all(root_, ignored);
}

fs::path Scratch::WriteSheet(const std::string& name, const std::vector<SheetRow>& rows) const {
  const std::vector<std::string> header = {Cp("รหัสเจ้าหนี้"), Cp("ชื่อเจ้าหนี้/ร้านค้า"), "c2", "c3", "c4",
                                           "c5", "c6", Cp("ประเภทเจ้าหนี้"), "c8", "c9", "c10", "c11",
                                           "c12", "c13", "c14"};
  std::string text;
  for (std::size_t c = 0; c < header.size(); ++c) text += (c ? "," : "") + header[c];
  text += "\r\n";
  for (const SheetRow& row : rows) {
    // Two given fields plus 13 fixed ones match the 15 header columns; the lone 1 falls under the
    // eighth, the vendor type.
    text += CsvField(row.code) + "," + CsvField(row.name) +
            ",street,district,province,10200,02-555-0101,1,tax,30,05/01/67,2,1500.25,01/02/67,31/12/67\r\n";
  }
  const fs::path path = root_ / name;
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

pid_t Scratch::Start(const std::string& program, const std::vector<std::string>& args, const std::string& tag,
                     unsigned alarm_seconds) const {
  test_support::ProcessOptions options;
  options.directory = root_.string();
  options.out_file = (root_ / (tag + ".out")).string();
  options.err_file = (root_ / (tag + ".err")).string();
  // The scratch profile and temporary folders (Windows asks TMP before TEMP).
  options.environment = {{"APPDATA", (root_ / "appdata").string()},
                         {"TEMP", (root_ / "temp").string()},
                         {"TMP", (root_ / "temp").string()}};
  options.limit_seconds = alarm_seconds;
  auto process = std::make_unique<test_support::Process>(program, args, options);
  if (!process->started()) {
    // There is no process number to file the reason under, so it is kept by tag, and Wait(-1, tag)
    // reports it as the error text.
    not_started_[tag] = "could not start " + program + ": " + process->start_error();
    return -1;
  }
  const auto pid = static_cast<pid_t>(process->id());
  // The map owns the process from here on, until Wait erases it or the destructor clears the map.
  running_[pid] = std::move(process);
  return pid;
}

Outcome Scratch::Wait(pid_t pid, const std::string& tag) const {
  Outcome outcome;
  const auto found = running_.find(pid);
  if (found == running_.end()) {
    const auto why = not_started_.find(tag);
    outcome.err = why == not_started_.end() ? "no process " + std::to_string(pid) + " started" : why->second;
    return outcome;
  }
  // The output files are read only after the process has ended, when they are complete. Peak
  // memory is taken before the erase, which destroys the process object; a second Wait for the
  // same number finds nothing.
  outcome.status = found->second->Wait();
  outcome.max_rss_kb = found->second->max_rss_kb();
  running_.erase(found);
  // The programs' output is in the console's code page on Windows.
  outcome.out = test_support::FromConsoleCodePage(ReadBytes(root_ / (tag + ".out")));
  outcome.err = test_support::FromConsoleCodePage(ReadBytes(root_ / (tag + ".err")));
  return outcome;
}

Outcome Scratch::Run(const std::string& program, const std::vector<std::string>& args, const std::string& tag,
                     unsigned alarm_seconds) const {
  return Wait(Start(program, args, tag, alarm_seconds), tag);
}

pid_t Scratch::StartImport(const fs::path& sheet, const std::string& tag, unsigned alarm_seconds) const {
  return Start(BinProgram("impvnd-cli"), {"import", "co", sheet.string()}, tag, alarm_seconds);
}

Outcome Scratch::Import(const fs::path& sheet, const std::string& tag, unsigned alarm_seconds) const {
  return Wait(StartImport(sheet, tag, alarm_seconds), tag);
}

void Scratch::SaveVendorFile() const {
  for (const char* ext : {".DAT", ".IX", ".DIA"})
    fs::copy_file(Company() / ("APFILE01" + std::string(ext)), Path(std::string("saved") + ext),
                  fs::copy_options::overwrite_existing);
}

// Needs an earlier SaveVendorFile, since a missing copy makes copy_file throw. All three files go
// back together so that data and index stay in step.
void Scratch::RestoreVendorFile() const {
  for (const char* ext : {".DAT", ".IX", ".DIA"})
    fs::copy_file(Path(std::string("saved") + ext), Company() / ("APFILE01" + std::string(ext)),
                  fs::copy_options::overwrite_existing);
}

std::optional<bool> InUseMark(const fs::path& company, const std::string& base) {
  const std::string data = ReadBytes(company / (base + ".DAT"));
  // The mark is byte 20, so 21 bytes are the least that can answer; no value means "cannot tell",
  // which differs from false.
  if (data.size() < 21) return std::nullopt;
  return data[20] != 0;
}

std::map<std::string, std::string> UnsoundFileBlocks(const fs::path& company) {
  std::map<std::string, std::string> unsound;
  for (const std::string& base : FileBlockNames()) {
    const isam::CheckReport report = isam::CheckFileBlock((company / base).string());
    if (report.Sound()) continue;
    std::string why = report.readable ? "" : report.unreadable;
    // Five faults at most are quoted, to keep a badly damaged fileblock's message readable.
    for (std::size_t i = 0; i < report.faults.size() && i < 5; ++i) why += report.faults[i] + "; ";
    unsound[base] = why;
  }
  return unsound;
}

std::vector<std::pair<std::string, std::int32_t>> VendorCodes(const fs::path& company) {
  const isam::KeyListing listing = isam::ListKeys((company / "APFILE01").string(), 1);
  // A failed expectation marks the test as failed but does not stop it, so the caller still
  // receives the entries that were listed.
  EXPECT_TRUE(listing.readable && listing.complete) << listing.error;
  std::vector<std::pair<std::string, std::int32_t>> codes;
  for (const isam::KeyEntry& e : listing.entries) codes.emplace_back(e.key, e.record);
  return codes;
}

std::set<std::string> StoredCodes(const fs::path& company) {
  std::set<std::string> codes;
  for (const auto& [code, record] : VendorCodes(company)) codes.insert(code);
  return codes;
}

// Cross-checks three views of the vendor file: both keys must hold as many entries as there are
// records in use, and each key 1 entry must match the code stored in its record.
std::vector<std::string> VendorFileFaults(const fs::path& company) {
  std::vector<std::string> faults;
  const std::string base = (company / "APFILE01").string();
  const isam::CheckReport report = isam::CheckFileBlock(base);
  const isam::KeyListing key1 = isam::ListKeys(base, 1);
  const isam::KeyListing key2 = isam::ListKeys(base, 2);
  // With 10 slots in use and 3 of them free records, 7 entries are expected in key 1.
  const std::int64_t in_use = std::int64_t{report.slots_in_use} - report.free_records;
  if (key1.entries.size() != key2.entries.size())
    faults.push_back("key 1 holds " + std::to_string(key1.entries.size()) + " entries, key 2 " +
                     std::to_string(key2.entries.size()));
  if (static_cast<std::int64_t>(key1.entries.size()) != in_use)
    faults.push_back("key 1 holds " + std::to_string(key1.entries.size()) + " entries for " +
                     std::to_string(in_use) + " records in use");
  const std::string data = ReadBytes(company / "APFILE01.DAT");
  for (const isam::KeyEntry& e : key1.entries) {
    // For record 3 this is 3 * 2322 + 4 = 6970, the count byte; the code's characters start at
    // 6971.
    const std::size_t at = static_cast<std::size_t>(e.record) * kVendorLength + kCodeOffset;
    const std::size_t length = at < data.size() ? static_cast<unsigned char>(data[at]) : 0;
    // The bounds test comes first because compare throws when its start lies past the end. An
    // offset beyond the data got length 0 above and is caught here as well.
    if (at + 1 + length > data.size() || length > 10 || data.compare(at + 1, length, e.key) != 0)
      faults.push_back("record " + std::to_string(e.record) + " does not hold the code " + e.key);
  }
  return faults;
}

namespace {

// HoldWithoutSharing FILE: opens FILE read-write without sharing, as a
// program of the suite holds a file it uses alone, says 'L' and keeps it
// until the parent lets go (or ends).
TEST_CHILD(HoldWithoutSharing) {
  platform::FileHandle h = platform::kNoHandle;
  if (args.size() != 1 ||
      platform::files().Open(args[0], platform::Access::kReadWrite, platform::Share::kExclusive, h) != 0)
    return 2;
  // Sent only once the file is open, so a parent that has read the letter knows the file is held.
  // The handle stays open until the process ends.
  test_support::SendToParent('L');
  test_support::ReceiveFromParent();
  return 0;
}

}  // namespace

}  // namespace reliability
