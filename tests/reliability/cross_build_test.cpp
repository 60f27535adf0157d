// The Windows build beside the Linux build, on the same files.
//
// When scripts/build-windows.sh has left build-win/bin/impvnd-cli.exe and its
// Wine prefix, the Windows importer runs under Wine:
//   - two Windows and two Linux importers at once on one company, with
//     overlapping sheets: every distinct code is stored once and every
//     fileblock is sound. Wine's byte-range locks and the Linux layer's locks
//     see each other, share modes do not cross between them, so the company's
//     files are made by a first import before the four start;
//   - the same sheet imported by each build into a company of its own leaves
//     byte-identical files.
// Without the Windows build the tests are skipped.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <set>
#include <sstream>

#include "tests/reliability/wine_run.h"

namespace reliability {
namespace {

class CrossBuildTest : public WineTest {
 protected:
  // Starts the Windows importer under Wine: "co" and the sheet as drive Z: shows it.
  pid_t StartWindowsImport(const Scratch& scratch, const fs::path& sheet, const std::string& tag) const {
    return StartWindows(scratch, "impvnd-cli.exe", {"import", "co", OnZ(sheet)}, tag);
  }
};

std::string Code(char kind, int n) {
  char text[16];
  std::snprintf(text, sizeof text, "X%c%06d", kind, n);
  return text;
}

TEST_F(CrossBuildTest, LinuxAndWindowsImportersShareOneCompany) {
  Scratch scratch;
  // The first import makes every file of the company.
  const Outcome first = scratch.Import(scratch.WriteSheet("first.csv", {{"FIRST1", "made the files"}}), "first");
  ASSERT_EQ(first.status, 0) << first.err;

  constexpr int kShared = 1200, kOwn = 30;
  std::set<std::string> expected = {"FIRST1"};
  std::vector<fs::path> sheets;
  for (int s = 0; s < 4; ++s) {
    std::vector<SheetRow> rows;
    // The shared codes in another order in each sheet, in lower case in two.
    for (int n = 0; n < kShared; ++n) {
      const int k = (n * (2 * s + 1) + 97 * s) % kShared;
      std::string code = Code('S', k);
      if (s % 2 == 1) code[0] = 'x';
      rows.push_back({code, "shared"});
      expected.insert(Code('S', k));
    }
    for (int n = 0; n < kOwn; ++n) {
      rows.push_back({Code(static_cast<char>('A' + s), n), "own"});
      expected.insert(Code(static_cast<char>('A' + s), n));
    }
    sheets.push_back(scratch.WriteSheet("s" + std::to_string(s) + ".csv", rows));
  }
  // The Windows importers first: Wine takes a moment to start.
  std::vector<std::pair<pid_t, std::string>> started;
  started.emplace_back(StartWindowsImport(scratch, sheets[0], "win0"), "win0");
  started.emplace_back(StartWindowsImport(scratch, sheets[1], "win1"), "win1");
  started.emplace_back(scratch.StartImport(sheets[2], "lin2", 600), "lin2");
  started.emplace_back(scratch.StartImport(sheets[3], "lin3", 600), "lin3");

  std::int64_t added = 0;
  for (const auto& [pid, tag] : started) {
    const Outcome o = tag.starts_with("win") ? WaitWindows(scratch, pid, tag) : scratch.Wait(pid, tag);
    EXPECT_EQ(o.status, 0) << tag << ": " << o.err;
    const auto summary = ParseSummary(WithoutCr(o.out));
    ASSERT_TRUE(summary) << tag << ": " << o.out << o.err;
    added += summary->added;
  }
  std::set<std::string> stored;
  for (const auto& [code, record] : VendorCodes(scratch.Company())) {
    EXPECT_TRUE(stored.insert(code).second) << "stored twice: " << code;
  }
  EXPECT_EQ(stored, expected);
  EXPECT_EQ(added + 1, static_cast<std::int64_t>(expected.size()));
  EXPECT_EQ(UnsoundFileBlocks(scratch.Company()), (std::map<std::string, std::string>{}));
  EXPECT_EQ(VendorFileFaults(scratch.Company()), std::vector<std::string>{});
}

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The data and index files of a company folder by name, each with its bytes.
// (A dialog file holds the state of the workstations that used it, not the
// sheet's data.)
std::map<std::string, std::string> CompanyFiles(const fs::path& company) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(company)) {
    const std::string extension = entry.path().extension().string();
    if (entry.is_regular_file() && (extension == ".DAT" || extension == ".IX"))
      files[entry.path().filename().string()] = ReadAll(entry.path());
  }
  return files;
}

int Today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  return local.tm_year * 1000 + local.tm_yday;
}

TEST_F(CrossBuildTest, BothBuildsWriteTheSameBytes) {
  // Records carry the date of the import; a run that crosses midnight is repeated.
  for (int attempt = 0; attempt < 2; ++attempt) {
    Scratch linux_side, windows_side;
    std::vector<SheetRow> rows;
    for (int n = 0; n < 400; ++n) rows.push_back({Code('B', (n * 37) % 400), "vendor " + std::to_string(n)});
    rows.push_back({"", "no code"});
    rows.push_back({"ELEVENBYTES", "too long"});
    const int day = Today();
    const Outcome l = linux_side.Import(linux_side.WriteSheet("sheet.csv", rows), "linux");
    const Outcome w = WaitWindows(
        windows_side, StartWindowsImport(windows_side, windows_side.WriteSheet("sheet.csv", rows), "windows"), "windows");
    ASSERT_EQ(l.status, 0) << l.err;
    ASSERT_EQ(w.status, 0) << w.err;
    EXPECT_EQ(l.out, WithoutCr(w.out));
    if (Today() != day) continue;
    const auto linux_files = CompanyFiles(linux_side.Company());
    const auto windows_files = CompanyFiles(windows_side.Company());
    ASSERT_TRUE(linux_files.count("APFILE01.DAT") && linux_files.count("APFILE01.IX"));
    std::vector<std::string> names_l, names_w;
    for (const auto& [name, bytes] : linux_files) names_l.push_back(name);
    for (const auto& [name, bytes] : windows_files) names_w.push_back(name);
    EXPECT_EQ(names_l, names_w);
    for (const auto& [name, bytes] : linux_files) {
      const auto other = windows_files.find(name);
      if (other == windows_files.end()) continue;
      EXPECT_TRUE(bytes == other->second) << name << " differs between the builds";
    }
    return;
  }
}

}  // namespace
}  // namespace reliability
