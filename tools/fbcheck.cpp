// fbcheck: checks a fileblock's data and index files, or lists one index in key
// order. Read-only: it opens both files for reading, shared, and writes nothing.
#include <charconv>
#include <cstdint>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "datasets/VendorRecord.h"
#include "isam/checker.h"
#include "isam/dialog_protocol.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/console.h"
#include "platform/language.h"
#include "platform/text.h"
#include "ui/CommandLineTexts.h"

namespace {

constexpr int kExitSound = 0;
constexpr int kExitFaults = 1;
constexpr int kExitUnreadable = 2;
constexpr int kExitUsage = 3;
constexpr int kExitBusy = 4;

// While it reads, fbcheck holds byte 3 of the fileblock's dialog file: the
// guard a workstation holds while it opens the fileblock and reads its
// headers. Every writer of the suite holds bytes 3 onwards while it changes
// the fileblock and lets go only when the change is published, so under the
// guard the files are as the last writer published them. It is tried every
// 64 ms for at most 10 s; a fileblock that is never free in that time is
// reported as being changed.
constexpr std::int64_t kGuardOffset = isam::kOpenGuardOffset;
constexpr std::int64_t kGuardLength = isam::kOpenGuardLength;
constexpr unsigned kGuardDelayMs = isam::kLockDelayMs;
constexpr int kGuardAttempts = isam::AttemptsWithin(isam::kCheckerBudgetMs);

using ui::cli::Say;
using ui::cli::Text;

// Program text is code page 874; the output is UTF-8, written through the
// standard streams, which on a Windows console show it as wide characters
// (platform/console.h), so that Thai names of folders and files come out whole.
void Print(std::ostream& out, const std::string& cp874_line) { out << platform::Cp874ToUtf8(cp874_line) << '\n'; }

void PrintSummary(const isam::CheckReport& report) {
  const auto n = [](auto v) { return std::to_string(v); };
  std::cout << Say(Text::kFbcheckDataSummary, {platform::Cp874ToUtf8(report.data_name), n(report.record_length),
                                               n(report.slots_in_use), n(report.free_records), n(report.number_of_keys)})
            << '\n';
  for (const isam::CheckedKey& key : report.keys) {
    std::cout << Say(Text::kFbcheckKeySummary,
                     {platform::Cp874ToUtf8(report.index_name), n(key.key_number), n(key.key_length),
                      Say(key.duplicates ? Text::kFbcheckDuplicates : Text::kFbcheckUnique), n(key.root),
                      n(key.height), n(key.pages_in_use), n(key.pages_in_tree), n(key.free_pages)})
              << Say(Text::kFbcheckKeyCounts, {n(key.keys_stored), n(key.entries_found)}) << '\n';
  }
}

// The bare upper-case name of the data file's base: "co/apfile01.dat" and
// "APFILE01;APIDX" both give "APFILE01".
std::string BareDataName(const std::string& base) {
  std::string data = base.substr(0, base.find(';'));
  const std::size_t slash = data.find_last_of(platform::kSeparator);
  if (slash != std::string::npos) data.erase(0, slash + 1);
  const std::size_t dot = data.rfind('.');
  if (dot != std::string::npos) data.erase(dot);
  for (char& c : data)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return data;
}

// The vendor file's keys as the import builds them, so that an entry that
// names the record of another vendor is found.
std::optional<std::string> VendorKey(std::string_view record, int key_number) {
  if (record.size() != datasets::VendorRecord::kLength) return std::nullopt;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(record.data());
  return datasets::BuildVendorKey(datasets::ConstBytes(bytes, record.size()), key_number);
}

isam::CheckReport CheckWithKnownKeys(const std::string& base) {
  if (BareDataName(base) == "APFILE01") return isam::CheckFileBlock(base, VendorKey);
  return isam::CheckFileBlock(base);
}

// The guard of a fileblock in use, held for the life of the object. A
// fileblock without a dialog file is not in shared use: nothing to hold.
class PublishedState {
 public:
  explicit PublishedState(const std::string& base) : dialog_(isam::CheckerFileName(base, "DIA")) {
    auto& files = platform::files();
    if (files.Open(dialog_, platform::Access::kReadOnly, platform::Share::kShared, handle_) != platform::kOk) {
      handle_ = platform::kNoHandle;
      return;
    }
    for (int attempt = 0; attempt < kGuardAttempts; ++attempt) {
      if (files.Lock(handle_, kGuardOffset, kGuardLength) == platform::kOk) {
        held_ = true;
        return;
      }
      platform::SleepMilliseconds(kGuardDelayMs);
    }
  }
  ~PublishedState() {
    if (handle_ == platform::kNoHandle) return;
    if (held_) platform::files().Unlock(handle_, kGuardOffset, kGuardLength);
    platform::files().Close(handle_);
  }
  PublishedState(const PublishedState&) = delete;
  PublishedState& operator=(const PublishedState&) = delete;

  // False when another program kept the fileblock locked all the time.
  bool Readable() const { return handle_ == platform::kNoHandle || held_; }
  int ReportBusy() const {
    std::cerr << Say(Text::kFbcheckBusy, {platform::Cp874ToUtf8(dialog_)}) << '\n';
    return kExitBusy;
  }

 private:
  std::string dialog_;
  platform::FileHandle handle_ = platform::kNoHandle;
  bool held_ = false;
};

int RunCheck(const std::string& base) {
  const PublishedState published(base);
  if (!published.Readable()) return published.ReportBusy();
  const isam::CheckReport report = CheckWithKnownKeys(base);
  if (!report.readable) {
    Print(std::cerr, "fbcheck: " + report.unreadable);
    return kExitUnreadable;
  }
  PrintSummary(report);
  if (report.Sound()) {
    std::cout << Say(Text::kFbcheckSound) << '\n';
    return kExitSound;
  }
  for (const std::string& fault : report.faults) Print(std::cout, fault);
  if (report.fault_count > static_cast<std::int64_t>(report.faults.size()))
    std::cout << Say(Text::kFbcheckMoreFaults,
                     {std::to_string(report.fault_count - static_cast<std::int64_t>(report.faults.size()))})
              << '\n';
  std::cout << Say(Text::kFbcheckUnsound, {std::to_string(report.fault_count)}) << '\n';
  return kExitFaults;
}

// A key as one line of UTF-8 that still tells every byte apart.
std::string ShowKey(const std::string& key) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string shown;
  for (const char c : key) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == '\\') {
      shown += "\\\\";
      continue;
    }
    if (byte >= 0x20 && byte != 0x7F) {
      const std::string character = platform::Cp874ToUtf8(std::string_view(&c, 1));
      if (character != "\xEF\xBF\xBD") {  // U+FFFD: no character for this byte
        shown += character;
        continue;
      }
    }
    shown += "\\x";
    shown += kHex[byte >> 4];
    shown += kHex[byte & 0xF];
  }
  return shown;
}

int RunKeys(const std::string& base, int key_number) {
  const PublishedState published(base);
  if (!published.Readable()) return published.ReportBusy();
  const isam::KeyListing listing = isam::ListKeys(base, key_number);
  for (const isam::KeyEntry& entry : listing.entries)
    std::cout << entry.record << '\t' << ShowKey(entry.key) << '\n';
  for (const std::string& fault : listing.faults) Print(std::cerr, fault);
  if (!listing.error.empty()) Print(std::cerr, "fbcheck: " + listing.error);
  if (!listing.readable) return kExitUnreadable;
  if (listing.no_such_key) return kExitUsage;
  return listing.complete ? kExitSound : kExitFaults;
}

bool ParseKeyNumber(std::string_view text, int& number) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  return error == std::errc() && end == text.data() + text.size();
}

int Usage() {
  std::cerr << Say(Text::kFbcheckHelp);
  return kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
  platform::PrepareConsoleOutput();
  // The checker's fault lines follow the user's language like the rest.
  platform::SetTextLanguage(ui::cli::UserLanguage() == ui::cli::Language::kThai ? platform::Language::kThai
                                                                                 : platform::Language::kEnglish);
  // Code page 874 text (on Windows read as wide characters from the system).
  const std::vector<std::string> args = platform::CommandLineArguments(argc, argv);
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h" || args[0] == "/?")) {
    std::cout << Say(Text::kFbcheckHelp);
    return kExitSound;
  }
  if (args.size() == 1 && args[0] == "--version") {
    std::cout << ui::cli::VersionLine("fbcheck") << '\n';
    return kExitSound;
  }
  if (args.size() == 1 && !args[0].empty() && args[0][0] != '-') return RunCheck(args[0]);
  int key_number = 0;
  if (args.size() == 3 && args[0] == "--keys" && ParseKeyNumber(args[2], key_number))
    return RunKeys(args[1], key_number);
  return Usage();
}
