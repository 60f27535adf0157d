// The command-line importer end to end: a company holding only "APINFO.DAT",
// a sheet that walks through every way a row can go, and then the bytes the
// program left in the company's files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "impvnd_version.h"
#include "platform/files.h"
#include "platform/text.h"
#include "tests/support/cli_language.h"

#include <fcntl.h>
#include <pty.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kVendorLength = 2322;

std::string Cp(const char* utf8) { return platform::Utf8ToCp874(utf8); }

std::string Quote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

Bytes ReadBytes(const fs::path& path) {
  const std::string text = ReadText(path);
  return Bytes(text.begin(), text.end());
}

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

// Today's date as the program stores it, "yymmdd" with the Buddhist-era year.
std::string StoredToday() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::snprintf(text, sizeof text, "%02d%02d%02d", (local.tm_year + 1900 + 543) % 100, local.tm_mon + 1,
                local.tm_mday);
  return text;
}

std::string DisplayFromStored(const std::string& s) {
  return s.substr(4, 2) + "/" + s.substr(2, 2) + "/" + s.substr(0, 2);
}

// The 80-bit extended real of `value`, from the compiler's own long double
// on this platform (x86-64), as an independent reference.
Bytes Extended(double value) {
  static_assert(LDBL_MANT_DIG == 64, "needs the x87 extended format");
  const long double wide = value;
  Bytes out(10);
  std::memcpy(out.data(), &wide, 10);
  return out;
}

// A vendor record built at the documented offsets.
class ExpectedVendor {
 public:
  ExpectedVendor() : bytes_(kVendorLength, 0) {}
  ExpectedVendor& Text(std::size_t offset, const std::string& text) {
    bytes_[offset] = static_cast<std::uint8_t>(text.size());
    std::memcpy(&bytes_[offset + 1], text.data(), text.size());
    return *this;
  }
  ExpectedVendor& Raw(std::size_t offset, const Bytes& raw) {
    std::copy(raw.begin(), raw.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(offset));
    return *this;
  }
  ExpectedVendor& Int(std::size_t offset, std::int64_t value, int width) {
    for (int i = 0; i < width; ++i) bytes_[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
    return *this;
  }
  const Bytes& bytes() const { return bytes_; }

 private:
  Bytes bytes_;
};

class ImportCliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Short: the engine cuts the names of a fileblock's files to 64 characters.
    static int counter = 0;
    root_ = fs::temp_directory_path() / ("ivc" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
    fs::remove_all(root_);
    fs::create_directories(Company());
    fs::create_directories(root_ / "appdata");
    fs::create_directories(root_ / "temp");
    std::ofstream(Company() / "APINFO.DAT", std::ios::binary) << std::string(1487, '\0');
  }
  void TearDown() override { fs::remove_all(root_); }

  fs::path Company() const { return root_ / "co"; }

  void WriteSheet(const std::vector<std::vector<std::string>>& rows) {
    std::string text;
    for (const auto& row : rows) {
      for (std::size_t c = 0; c < row.size(); ++c) {
        const bool quoted = row[c].find_first_of(",\"") != std::string::npos;
        std::string field;
        for (const char ch : row[c]) field += ch == '"' ? std::string("\"\"") : std::string(1, ch);
        text += (c ? "," : "") + (quoted ? "\"" + field + "\"" : row[c]);
      }
      text += "\r\n";
    }
    std::ofstream(root_ / "sheet.csv", std::ios::binary) << text;
  }

  // Runs a built program from the scratch folder, with its own profile and
  // temporary folders, and collects its exit status and output.
  Outcome Run(const std::string& program, const std::vector<std::string>& args) {
    std::string command = Quote(std::string(IMPVND_BIN_DIR "/") + program);
    for (const std::string& arg : args) command += " " + Quote(arg);
    return RunShell(command);
  }
  // A shell command line, run as Run runs a program. Its output goes outside
  // the scratch folder, whose files some tests compare before and after.
  Outcome RunShell(const std::string& command_line) {
    const fs::path out = root_.string() + ".out", err = root_.string() + ".err", rc = root_.string() + ".rc";
    const std::string command = "cd " + Quote(root_.string()) + " && LC_ALL=" + Quote(locale_) + " APPDATA=" + Quote((root_ / "appdata").string()) +
                                " TEMP=" + Quote((root_ / "temp").string()) + " sh -c " + Quote(command_line) + " >" +
                                Quote(out.string()) + " 2>" + Quote(err.string()) + "; echo $? >" + Quote(rc.string());
    EXPECT_EQ(std::system(command.c_str()), 0);
    Outcome outcome{std::atoi(ReadText(rc).c_str()), ReadText(out), ReadText(err)};
    fs::remove(out);
    fs::remove(err);
    fs::remove(rc);
    return outcome;
  }
  Outcome Import(const std::vector<std::string>& extra = {}) {
    std::vector<std::string> args{"import", "co", "sheet.csv"};
    args.insert(args.end(), extra.begin(), extra.end());
    return Run("impvnd-cli", args);
  }
  Bytes Record(std::int32_t n) {
    const Bytes data = ReadBytes(Company() / "APFILE01.DAT");
    const std::size_t at = static_cast<std::size_t>(n) * kVendorLength;
    if (data.size() < at + kVendorLength) return {};
    return Bytes(data.begin() + static_cast<std::ptrdiff_t>(at),
                 data.begin() + static_cast<std::ptrdiff_t>(at + kVendorLength));
  }
  void ExpectSound(const std::string& base) {
    const Outcome check = Run("fbcheck", {"co/" + base});
    EXPECT_EQ(check.status, 0) << base << "\n" << check.out << check.err;
  }

  fs::path root_;
  // The programs' language follows the locale: English unless a test says.
  std::string locale_ = "C";
};

std::vector<std::string> Header() {
  return {Cp("รหัสเจ้าหนี้"), Cp("ชื่อเจ้าหนี้/ร้านค้า"), "c2", "c3", "c4", "c5", "c6",
          Cp("ประเภทเจ้าหนี้"), "c8", "c9", "c10", "c11", "c12", "c13", "c14"};
}

// code, name, type, col 9, col 10, col 11, col 12, col 13
std::vector<std::string> Row(const std::string& code, const std::string& name, const std::string& type = "",
                             const std::string& c9 = "", const std::string& c10 = "", const std::string& c11 = "",
                             const std::string& c12 = "", const std::string& c13 = "") {
  return {code, name, "two", "three", "four", "five", "six", type, "eight", c9, c10, c11, c12, c13, "31/12/66"};
}

// The summary on standard output; `other_case` rows were refused by key 1
// (the code stored in other letter case).
std::string Summary(int rows, int added, int empty, int too_long, int known, int other_case, int not_reached = 0,
                    int stopped_at = 0) {
  return "rows read: " + std::to_string(rows) + "\nvendors added: " + std::to_string(added) +
         "\nskipped, empty code: " + std::to_string(empty) + "\nskipped, code longer than 10 bytes: " +
         std::to_string(too_long) + "\nskipped, code already stored: " + std::to_string(known) +
         "\nrefused by the engine: " + std::to_string(other_case) +
         (stopped_at ? "\nstopped at row: " + std::to_string(stopped_at) : std::string()) +
         "\nrows not reached: " + std::to_string(not_reached) + "\n";
}

// A dry run's summary: the same fields after a first line that says so.
const std::string kDryRunLine = "dry run: nothing was written; the counts tell what an import would do now\n";
template <typename... Counts>
std::string DryRunSummary(Counts... counts) {
  return kDryRunLine + Summary(counts...);
}

TEST_F(ImportCliTest, ImportsEveryKindOfRowAndLeavesTheFilesAsTheSuiteExpects) {
  WriteSheet({Header(),
              Row("ab01", Cp("แสงทอง การค้า"), "0", "1,500", "05/01/67", "70000", "12.5", "5/1/67"),
              Row("AB01", "known by the lookup", "", "", "", "", "abc"),
              Row("ab01", "refused by key 1"),
              Row("", "no code", "", "", "", "", "abc"),
              Row("ABCDEFGHIJK", "eleven bytes", "", "", "", "", "abc"),
              Row("ABCDEFGHIJ", "ten bytes", "60", "12abc", "5/1/67", "", ""),
              Row("v61", "type 61", "61", "", "12:30:45", "", "(1,000.25)"),
              Row("vabc", "type abc", "abc", "", "5/1/2024")});
  const std::string before = StoredToday();
  const Outcome run = Import();
  const std::string after = StoredToday();
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, Summary(8, 4, 1, 1, 1, 1));
  EXPECT_NE(run.err.find("Information: The import is done.\nrows of data in the sheet: 8\nvendors added: 4\n"),
            std::string::npos)
      << run.err;

  // The run may have crossed midnight: its today is the day before or after.
  // Column 10 of "v61" is a time: its date comes from the close, in APINFO.
  const Bytes info_now = ReadBytes(Company() / "APINFO.DAT");
  const std::string today = std::string(info_now.begin() + 447, info_now.begin() + 455) == DisplayFromStored(after)
                                ? after
                                : before;
  auto common = [](ExpectedVendor v, const std::string& code, const std::string& name) {
    return v.Text(4, code).Text(15, name).Text(116, "two").Text(217, "three").Text(318, "four")
        .Text(440, "five").Text(1654, "six").Text(419, "eight").Text(590, "661231");
  };
  const ExpectedVendor first = common(ExpectedVendor(), "AB01", Cp("แสงทอง การค้า"))
                                   .Int(552, 1, 1).Int(1756, 1500, 4).Text(1644, "670105")
                                   .Int(553, 4464, 2).Raw(573, Extended(12.5)).Text(583, "670105");
  const ExpectedVendor second = common(ExpectedVendor(), "ABCDEFGHIJ", "ten bytes")
                                    .Int(552, 60, 1).Int(1756, 12, 4).Text(1644, "670105").Raw(573, Extended(0));
  const ExpectedVendor third = common(ExpectedVendor(), "V61", "type 61")
                                   .Int(552, 1, 1).Text(1644, "123045").Raw(573, Extended(-1000.25));
  const ExpectedVendor fourth = common(ExpectedVendor(), "VABC", "type abc")
                                    .Int(552, 1, 1).Text(1644, "670105").Raw(573, Extended(0));
  EXPECT_EQ(Record(1), first.bytes());
  EXPECT_EQ(Record(2), second.bytes());
  EXPECT_EQ(Record(3), third.bytes());
  EXPECT_EQ(Record(4), fourth.bytes());
  // The refused "ab01" took record 2 for a moment and gave it back.
  EXPECT_EQ(ReadBytes(Company() / "APFILE01.DAT").size(), 5 * kVendorLength);

  const Outcome keys1 = Run("fbcheck", {"--keys", "co/APFILE01", "1"});
  EXPECT_EQ(keys1.out, "1\tAB01\n2\tABCDEFGHIJ\n3\tV61\n4\tVABC\n");
  const Outcome keys2 = Run("fbcheck", {"--keys", "co/APFILE01", "2"});
  EXPECT_NE(keys2.out.find("1\tสแงทองการค้า                  \n"), std::string::npos) << keys2.out;
  for (const char* base : {"APFILE01", "APFILE02", "APFILE03", "APFILE04", "APFILE05", "POFILE01", "GLFILE01"})
    ExpectSound(base);

  const std::map<std::string, std::uintmax_t> plain_sizes = {
      {"APINFO.DAT", 1487}, {"APTYPE.DAT", 60 * 52}, {"GLINFO.DAT", 0},
      {"GLBOOK.DAT", 30 * 270}, {"ICINFO.DAT", 0}, {"ICSUBW.DAT", 150 * 141}};
  for (const auto& [name, size] : plain_sizes) EXPECT_EQ(fs::file_size(Company() / name), size) << name;
  const Bytes info = ReadBytes(Company() / "APINFO.DAT");
  EXPECT_EQ(std::string(info.begin() + 446, info.begin() + 455), "\x08" + DisplayFromStored(today));
}

TEST_F(ImportCliTest, SecondRunOfTheSameSheetAddsNothing) {
  WriteSheet({Header(), Row("ab01", "one"), Row("CD02", "two")});
  ASSERT_EQ(Import().status, 0);
  const Outcome again = Import();
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(again.out, Summary(2, 0, 0, 0, 1, 1));  // "ab01" is refused by key 1, "CD02" found
  EXPECT_EQ(Run("fbcheck", {"--keys", "co/APFILE01", "1"}).out, "1\tAB01\n2\tCD02\n");
  ExpectSound("APFILE01");
}

// A non-number in column 12 of a row that would be added stops the run
// there; the rows before it stay, and the files are closed properly.
TEST_F(ImportCliTest, NonNumberInColumnTwelveStopsAtThatRow) {
  WriteSheet({Header(), Row("A1", "kept", "", "", "", "", "1"), Row("A2", "stops", "", "", "", "", "abc"),
              Row("A3", "never read")});
  const Outcome run = Import();
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("Cell does not contain a float value"), std::string::npos) << run.err;
  // The stop row is the spreadsheet's (the header line is row 1), as the
  // error line names it.
  EXPECT_EQ(run.out, Summary(2, 1, 0, 0, 0, 0, 1, 3));
  EXPECT_NE(run.err.find("row 3, column M: \"abc\" is not a number"), std::string::npos) << run.err;
  const Outcome keys = Run("fbcheck", {"--keys", "co/APFILE01", "1"});
  EXPECT_EQ(keys.out, "1\tA1\n");
  ExpectSound("APFILE01");
  EXPECT_EQ(ReadBytes(Company() / "APFILE01.DAT")[20], 0);  // no in-use mark
}

TEST_F(ImportCliTest, RejectedSheetWritesNothing) {
  struct Case {
    const char* what;
    std::vector<std::vector<std::string>> rows;
  };
  std::vector<std::string> eleven = Header();
  eleven.resize(11);
  std::vector<std::string> spaced = Header();
  spaced[0] += " ";
  for (const Case& c : {Case{"eleven columns", {eleven}}, Case{"header with a space", {spaced}},
                        Case{"empty file", {}}}) {
    WriteSheet(c.rows);
    const Outcome run = Import();
    EXPECT_EQ(run.status, 1) << c.what;
    EXPECT_NE(run.err.find("Can not load file."), std::string::npos) << c.what << run.err;
    EXPECT_EQ(std::distance(fs::directory_iterator(Company()), fs::directory_iterator()), 1) << c.what;
  }
  fs::remove(root_ / "sheet.csv");
  const Outcome missing = Import();
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("Cannot open file "), std::string::npos) << missing.err;
}

TEST_F(ImportCliTest, CompanyWithoutApInfoIsRefused) {
  fs::remove(Company() / "APINFO.DAT");
  WriteSheet({Header(), Row("A1", "x")});
  const Outcome run = Import();
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("The files of the accounts-payable program were not found"), std::string::npos) << run.err;
  EXPECT_TRUE(fs::is_empty(Company()));
  EXPECT_EQ(Run("impvnd-cli", {"import", "no-such-dir", "sheet.csv"}).status, 2);
}

// Files left by an interrupted repair: without --restore-saved the question
// is answered No (also with --yes, which is for the lock question) and the
// program ends after its start-up, leaving them alone.
TEST_F(ImportCliTest, RecoveryNoEndsWithCodeFourRestoreSavedRestores) {
  WriteSheet({Header(), Row("A1", "x")});
  ASSERT_EQ(Import().status, 0);
  fs::copy_file(Company() / "APFILE01.IX", Company() / "APFILE01.IX~");
  WriteSheet({Header(), Row("B2", "y")});
  for (const std::vector<std::string>& flags : {std::vector<std::string>{}, std::vector<std::string>{"--yes"}}) {
    const Outcome no = Import(flags);
    EXPECT_EQ(no.status, 4) << no.err;
    EXPECT_NE(no.err.find("APFILE01.IX~"), std::string::npos) << no.err;
    EXPECT_TRUE(fs::exists(Company() / "APFILE01.IX~"));
  }
  const Outcome yes = Import({"--restore-saved"});
  EXPECT_EQ(yes.status, 0) << yes.err;
  EXPECT_FALSE(fs::exists(Company() / "APFILE01.IX~"));
  ExpectSound("APFILE01");
}

// A No while the data file also carries the in-use mark: the open that
// follows the No meets the mark, yet the run ends as after a No (exit 4, a
// line saying nothing changed and the next start asks again), with every
// file as it was.
TEST_F(ImportCliTest, RecoveryNoBesideAFileInUseEndsWithCodeFourAndSaysSo) {
  WriteSheet({Header(), Row("A1", "x")});
  ASSERT_EQ(Import().status, 0);
  fs::copy_file(Company() / "APFILE01.DAT", Company() / "APFILE01.SAV");
  Bytes data = ReadBytes(Company() / "APFILE01.DAT");
  data[20] = 1;
  std::ofstream(Company() / "APFILE01.DAT", std::ios::binary)
      .write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  const Outcome no = Import();
  EXPECT_EQ(no.status, 4) << no.err;
  EXPECT_NE(no.err.find("No: nothing was moved or changed; APFILE01.SAV"), std::string::npos) << no.err;
  EXPECT_TRUE(ReadBytes(Company() / "APFILE01.DAT") == data);
  EXPECT_TRUE(fs::exists(Company() / "APFILE01.SAV"));
}

// A saved data file older than the index beside it would, once moved back,
// leave an index naming records the data file does not hold. The Yes is
// refused before anything is replaced (the newer data file stays), the
// question tells what each side holds, the report names the repair command,
// and nothing is imported.
TEST_F(ImportCliTest, RestoredPairThatDoesNotFitIsRefusedNotImportedInto) {
  WriteSheet({Header(), Row("A1", "x")});
  ASSERT_EQ(Import().status, 0);
  const Bytes saved = ReadBytes(Company() / "APFILE01.DAT");
  WriteSheet({Header(), Row("B1", "y"), Row("B2", "y"), Row("B3", "y")});
  ASSERT_EQ(Import().status, 0);
  std::ofstream(Company() / "APFILE01.SAV", std::ios::binary)
      .write(reinterpret_cast<const char*>(saved.data()), static_cast<std::streamsize>(saved.size()));
  const Bytes newer = ReadBytes(Company() / "APFILE01.DAT");
  WriteSheet({Header(), Row("C1", "z")});
  const Outcome run = Import({"--restore-saved"});
  EXPECT_EQ(run.status, 3) << run.err;
  EXPECT_NE(run.err.find("10010: File defect"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("impvnd-cli repair"), std::string::npos) << run.err;
  EXPECT_FALSE(test_support::SaysDone(run.err)) << run.err;
  EXPECT_NE(run.err.find("APFILE01.SAV: 1 records, last changed "), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("APFILE01.DAT: 4 records, last changed "), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("the saved file holds fewer records than the file in use"), std::string::npos) << run.err;
  EXPECT_TRUE(ReadBytes(Company() / "APFILE01.DAT") == newer);
  EXPECT_TRUE(ReadBytes(Company() / "APFILE01.SAV") == saved);
}

// A lone .IX~ older than the data file: putting it back would leave vendors
// without their entries, so the Yes is refused with nothing changed; the
// repair rebuilds the index from the data file instead (its copy replaces
// the stale one), and the import then runs. No vendor is lost.
TEST_F(ImportCliTest, ALoneStaleSavedIndexIsRefusedAndTheRepairRebuildsTheIndex) {
  WriteSheet({Header(), Row("A1", "x")});
  ASSERT_EQ(Import().status, 0);
  const Bytes stale = ReadBytes(Company() / "APFILE01.IX");
  WriteSheet({Header(), Row("B1", "y"), Row("B2", "y")});
  ASSERT_EQ(Import().status, 0);
  std::ofstream(Company() / "APFILE01.IX~", std::ios::binary)
      .write(reinterpret_cast<const char*>(stale.data()), static_cast<std::streamsize>(stale.size()));
  const Bytes data = ReadBytes(Company() / "APFILE01.DAT"), index = ReadBytes(Company() / "APFILE01.IX");
  WriteSheet({Header(), Row("C1", "z")});
  const Outcome refused = Import({"--restore-saved"});
  EXPECT_EQ(refused.status, 3) << refused.err;
  EXPECT_TRUE(ReadBytes(Company() / "APFILE01.DAT") == data);
  EXPECT_TRUE(ReadBytes(Company() / "APFILE01.IX") == index);
  const Outcome repair = Run("impvnd-cli", {"repair", "co"});
  EXPECT_EQ(repair.status, 0) << repair.out << repair.err;
  EXPECT_NE(repair.out.find("vendors after: 3"), std::string::npos) << repair.out;
  EXPECT_FALSE(fs::exists(Company() / "APFILE01.IX~"));
  const Outcome run = Import();
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("vendors added: 1"), std::string::npos) << run.out;
  ExpectSound("APFILE01");
}

// fbcheck in both directions: an older index beside a newer data file names
// only live records, yet the vendors added since have no entries; fbcheck
// calls it unsound and names each of them.
TEST_F(ImportCliTest, FbcheckReportsLiveVendorsMissingFromAnIndex) {
  WriteSheet({Header(), Row("A1", "x")});
  ASSERT_EQ(Import().status, 0);
  const Bytes older = ReadBytes(Company() / "APFILE01.IX");
  WriteSheet({Header(), Row("B1", "y"), Row("B2", "y")});
  ASSERT_EQ(Import().status, 0);
  ExpectSound("APFILE01");
  std::ofstream(Company() / "APFILE01.IX", std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(older.data()), static_cast<std::streamsize>(older.size()));
  const Outcome check = Run("fbcheck", {"co/APFILE01"});
  EXPECT_EQ(check.status, 1) << check.out << check.err;
  EXPECT_NE(check.out.find("APFILE01.DAT record 2: live, but no entry of key 1 names it (its key \"B1\")"),
            std::string::npos)
      << check.out;
  EXPECT_NE(check.out.find("APFILE01.DAT record 3: live, but no entry of key 2 names it"), std::string::npos)
      << check.out;
}

// The repair of a company whose folder has a Thai name: the folder is taken
// as the command line gives it (code page 874 already), not converted again.
TEST_F(ImportCliTest, RepairTakesAFolderWithAThaiName) {
  WriteSheet({Header(), Row("A1", "x"), Row("A2", "y")});
  ASSERT_EQ(Import().status, 0);
  const std::string thai = "บริษัท ทดสอบ";
  fs::rename(Company(), root_ / fs::u8path(thai));
  Bytes data = ReadBytes(root_ / fs::u8path(thai) / "APFILE01.DAT");
  data[20] = 1;  // in use: a program stopped in the middle of a change
  std::ofstream(root_ / fs::u8path(thai) / "APFILE01.DAT", std::ios::binary)
      .write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  const Outcome repair = Run("impvnd-cli", {"repair", thai});
  EXPECT_EQ(repair.status, 0) << repair.out << repair.err;
  EXPECT_NE(repair.out.find("repair done"), std::string::npos) << repair.out;
  EXPECT_EQ(ReadBytes(root_ / fs::u8path(thai) / "APFILE01.DAT")[20], 0);
  const Outcome missing = Run("impvnd-cli", {"repair", thai + "x"});
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find(thai + "x"), std::string::npos) << missing.err;
}

TEST_F(ImportCliTest, HelpDocumentsTheExitCodes) {
  const Outcome help = Run("impvnd-cli", {"--help"});
  EXPECT_EQ(help.status, 0);
  for (const char* line : {"0  done", "1  sheet rejected", "2  company directory unusable", "3  engine failure",
                           "4  ended by a No", "5  the report was not written", "--dry-run", "--report FILE",
                           "--restore-saved", "128 + n"})
    EXPECT_NE(help.out.find(line), std::string::npos) << line;
}

// The programs' own lines follow the user's language; the exit codes, the
// option names and the report's columns stay as they are.
TEST_F(ImportCliTest, HelpAndSummaryFollowTheUserLanguage) {
  struct Case {
    const char* locale;
    const char* help;     // the first line of impvnd-cli --help
    const char* exit_0;   // the exit code 0 in the help
    const char* fbcheck;  // the first words of fbcheck --help
    const char* added;    // the summary's line of added vendors
  };
  const Case cases[] = {
      {"C", "usage: impvnd-cli import [--dry-run] COMPANY_DIR SHEET", "  0  done\n", "usage: fbcheck BASE",
       "vendors added: 1\n"},
      {"th_TH.UTF-8", "วิธีใช้: impvnd-cli import [--dry-run] COMPANY_DIR SHEET", "  0  เสร็จเรียบร้อย\n",
       "วิธีใช้: fbcheck BASE", "เพิ่มเจ้าหนี้: 1\n"},
      {"th_TH", "วิธีใช้: impvnd-cli", "  0  เสร็จเรียบร้อย\n", "วิธีใช้: fbcheck", "เพิ่มเจ้าหนี้: 1\n"},
      {"en_US.UTF-8", "usage: impvnd-cli", "  0  done\n", "usage: fbcheck", "vendors added: 1\n"},
  };
  WriteSheet({Header(), Row("A1", "one")});
  for (const Case& c : cases) {
    locale_ = c.locale;
    const Outcome help = Run("impvnd-cli", {"--help"});
    EXPECT_EQ(help.status, 0) << c.locale;
    EXPECT_EQ(help.out.rfind(c.help, 0), 0u) << c.locale << "\n" << help.out;
    EXPECT_NE(help.out.find(c.exit_0), std::string::npos) << c.locale;
    for (const char* unchanged : {"--dry-run", "--report FILE", "--yes", "--restore-saved", "row, code, name, outcome"})
      EXPECT_NE(help.out.find(unchanged), std::string::npos) << c.locale << ": " << unchanged;
    const Outcome check = Run("fbcheck", {"--help"});
    EXPECT_EQ(check.out.rfind(c.fbcheck, 0), 0u) << c.locale << "\n" << check.out;
    const Outcome dry = Import({"--dry-run"});
    EXPECT_EQ(dry.status, 0) << c.locale << dry.err;
    EXPECT_NE(dry.out.find(c.added), std::string::npos) << c.locale << "\n" << dry.out;
  }
}

TEST_F(ImportCliTest, VersionOnEveryProgram) {
  for (const char* program : {"impvnd-cli", "fbcheck", "impvnd"}) {
    if (std::string(program) == "impvnd" && !fs::exists(fs::path(IMPVND_BIN_DIR) / program)) continue;  // no Qt
    const Outcome version = Run(program, {"--version"});
    EXPECT_EQ(version.status, 0) << program << version.err;
    EXPECT_EQ(version.out, std::string(program) + " " + IMPVND_VERSION + "\n");
  }
}

// A command line the importer cannot use names the argument and what is
// wrong with it, and the run touches no file of the company.
TEST_F(ImportCliTest, UsageErrorNamesTheArgument) {
  struct Case {
    std::vector<std::string> args;
    const char* named;
  };
  const Case cases[] = {
      {{"import", "co", "sheet.csv", "--bogus"}, "\"--bogus\": no such option"},
      {{"import", "co", "sheet.csv", "extra"}, "\"extra\": one argument too many"},
      {{"imprt", "co", "sheet.csv"}, "\"imprt\": no such command"},
      {{"import", "co", "sheet.csv", "--report"}, "\"--report\": a file name must follow it"},
      {{"import", "co"}, "import: missing arguments"},
  };
  WriteSheet({Header(), Row("A1", "one")});
  for (const Case& c : cases) {
    const Outcome wrong = Run("impvnd-cli", c.args);
    EXPECT_EQ(wrong.status, 1) << c.named;
    EXPECT_NE(wrong.err.find(c.named), std::string::npos) << wrong.err;
    EXPECT_NE(wrong.err.find("impvnd-cli --help"), std::string::npos) << wrong.err;
    EXPECT_EQ(wrong.out, "");
  }
  EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator(Company()), {}), std::vector<fs::path>{Company() / "APINFO.DAT"});
}

// The sheet to start from: the same bytes as the zip's copy, imported back
// unchanged it adds its example row; an existing file is never replaced.
TEST_F(ImportCliTest, TemplateImportsItsExampleRowAndReplacesNothing) {
  const Outcome written = Run("impvnd-cli", {"template", "new.csv"});
  ASSERT_EQ(written.status, 0) << written.err;
  EXPECT_NE(written.out.find("new.csv"), std::string::npos) << written.out;
  const std::string bytes = ReadText(root_ / "new.csv");
  EXPECT_EQ(bytes, ReadText(fs::path(IMPVND_SOURCE_DIR) / "docs/windows/impvnd-template.csv"));
  EXPECT_EQ(bytes.find("\xEF\xBB\xBF"), std::string::npos) << "code page 874, no byte-order mark";

  const Outcome imported = Run("impvnd-cli", {"import", "co", "new.csv"});
  EXPECT_EQ(imported.status, 0) << imported.err;
  EXPECT_EQ(imported.out, Summary(1, 1, 0, 0, 0, 0));
  const Bytes record = Record(1);
  ASSERT_EQ(record.size(), kVendorLength);
  EXPECT_EQ(std::string(record.begin() + 5, record.begin() + 10), "V0001");
  EXPECT_EQ(record[4], 5);
  const std::string name = Cp("บริษัท ตัวอย่าง จำกัด");
  EXPECT_EQ(std::string(record.begin() + 16, record.begin() + 16 + static_cast<std::ptrdiff_t>(name.size())), name);
  EXPECT_EQ(std::string(record.begin() + 1645, record.begin() + 1651), "680115") << "the Buddhist-era date";
  EXPECT_EQ(Bytes(record.begin() + 573, record.begin() + 583), Extended(1500.0)) << "the amount";
  ExpectSound("APFILE01");

  // Never over a file that exists, the template itself included, nor a folder.
  for (const char* existing : {"new.csv", "sheet.csv", "co"}) {
    if (std::string(existing) == "sheet.csv") WriteSheet({Header(), Row("A1", "one")});
    const std::string before = fs::is_directory(root_ / existing) ? "" : ReadText(root_ / existing);
    const Outcome refused = Run("impvnd-cli", {"template", existing});
    EXPECT_EQ(refused.status, 1) << existing;
    EXPECT_NE(refused.err.find(existing), std::string::npos) << refused.err;
    if (!before.empty()) {
      EXPECT_EQ(ReadText(root_ / existing), before) << existing;
    }
  }
  EXPECT_FALSE(fs::exists(root_ / "new.csv.tmp-impvnd"));
}

// ---- the per-row report and the dry run ----

using Table = std::vector<std::vector<std::string>>;

// The report as a spreadsheet would read it: the byte-order mark, then CSV
// lines ended by CR LF, quoted fields unquoted.
Table ReadReport(const fs::path& path) {
  const std::string text = ReadText(path);
  EXPECT_EQ(text.substr(0, 3), "\xEF\xBB\xBF") << path;
  Table table;
  std::vector<std::string> row(1);
  bool quoted = false;
  for (std::size_t i = 3; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        row.back() += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        row.back() += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      row.emplace_back();
    } else if (c == '\r') {
      EXPECT_EQ(text[i + 1], '\n') << "lines end in CR LF";
      ++i;
      table.push_back(row);
      row.assign(1, "");
    } else {
      row.back() += c;
    }
  }
  EXPECT_EQ(row, std::vector<std::string>(1)) << "the last line ends in CR LF";
  return table;
}

// The columns row, code, name, outcome and record of every line but the header.
Table Outcomes(const Table& report) {
  Table out;
  for (std::size_t i = 1; i < report.size(); ++i) {
    std::vector<std::string> line = report[i];
    EXPECT_EQ(line.size(), 6u) << i;
    line.resize(5);
    out.push_back(line);
  }
  return out;
}

TEST_F(ImportCliTest, ReportTellsWhatHappenedToEveryRow) {
  WriteSheet({Header(), Row("Z9", "stored before")});
  ASSERT_EQ(Import().status, 0);
  WriteSheet({Header(), Row("A1", Cp("แสงทอง")), Row("", "no code"), Row("ABCDEFGHIJK", "eleven bytes"),
              Row("A1", "again"), Row("a1", "other case"), Row("Z9", "in the file"), Row("z9", "in the file, lower"),
              Row("B2", "name, with \"quotes\""), Row("C3", "stops", "", "", "", "", "abc"), Row("D4", "not reached")});
  const Outcome run = Import({"--report", "report.csv"});
  EXPECT_EQ(run.status, 1) << run.err;
  const Table report = ReadReport(root_ / "report.csv");
  ASSERT_FALSE(report.empty());
  EXPECT_EQ(report[0], (std::vector<std::string>{"row", "code", "name", "outcome", "record", "detail"}));
  // Rows as a spreadsheet numbers them: the header line is row 1.
  EXPECT_EQ(Outcomes(report), (Table{{"2", "A1", "แสงทอง", "added", "2"},
                                     {"3", "", "no code", "empty-code", ""},
                                     {"4", "ABCDEFGHIJK", "eleven bytes", "code-too-long", ""},
                                     {"5", "A1", "again", "already-stored", ""},
                                     {"6", "a1", "other case", "other-case-stored", ""},
                                     {"7", "Z9", "in the file", "already-stored", ""},
                                     {"8", "z9", "in the file, lower", "other-case-stored", ""},
                                     {"9", "B2", "name, with \"quotes\"", "added", "3"},
                                     {"10", "C3", "stops", "not-a-number", ""},
                                     {"11", "D4", "not reached", "not-reached", ""}}));
  EXPECT_NE(report[9][5].find("\"abc\""), std::string::npos) << report[9][5];
  // One row number for the stop everywhere: the summary, the error line, the
  // report's own row and the detail of the rows not reached.
  EXPECT_NE(run.out.find("stopped at row: 10\n"), std::string::npos) << run.out;
  EXPECT_NE(run.err.find("row 10, column M"), std::string::npos) << run.err;
  EXPECT_NE(report[10][5].find("หยุดที่แถว 10"), std::string::npos) << report[10][5];
  for (std::size_t i = 1; i < report.size(); ++i) EXPECT_FALSE(report[i][5].empty()) << "detail of line " << i;
}

// Every file of the company, name and bytes.
std::map<std::string, Bytes> Snapshot(const fs::path& folder) {
  std::map<std::string, Bytes> files;
  for (const auto& entry : fs::directory_iterator(folder)) files[entry.path().filename()] = ReadBytes(entry.path());
  return files;
}

TEST_F(ImportCliTest, DryRunChangesNothingAndPredictsTheImport) {
  WriteSheet({Header(), Row("Z9", "stored before"), Row("Y8", "stored before")});
  ASSERT_EQ(Import().status, 0);
  WriteSheet({Header(), Row("Z9", "in the file"), Row("z9", "in the file, lower"), Row("N1", "new"),
              Row("n1", "repeated, lower"), Row("N1", "repeated"), Row("", "no code"), Row("ABCDEFGHIJK", "long"),
              Row("n2", "new, lower"), Row("N2", "repeated, upper")});
  const std::map<std::string, Bytes> before = Snapshot(Company());
  const Outcome dry = Import({"--dry-run", "--report", "dry.csv"});
  ASSERT_EQ(dry.status, 0) << dry.err;
  EXPECT_TRUE(Snapshot(Company()) == before) << "a dry run changed the company's files";
  EXPECT_EQ(dry.out, DryRunSummary(9, 2, 1, 1, 3, 2));

  const Outcome real = Import({"--report", "real.csv"});
  ASSERT_EQ(real.status, 0) << real.err;
  EXPECT_EQ(kDryRunLine + real.out, dry.out);
  Table predicted = Outcomes(ReadReport(root_ / "dry.csv"));
  Table happened = Outcomes(ReadReport(root_ / "real.csv"));
  for (auto& line : happened) line[4].clear();  // a dry run has no record numbers
  EXPECT_EQ(predicted, happened);
}

TEST_F(ImportCliTest, DryRunOfACompanyWithoutFileblocksPredictsAnEmptyFileAndCreatesNothing) {
  WriteSheet({Header(), Row("A1", "one"), Row("a1", "one, lower"), Row("B2", "two", "", "", "", "", "x12"),
              Row("C3", "not reached")});
  const Outcome dry = Import({"--dry-run", "--report", "dry.csv"});
  EXPECT_EQ(dry.status, 1) << dry.err;
  EXPECT_EQ(dry.out, DryRunSummary(3, 1, 0, 0, 0, 1, 1, 4));
  EXPECT_EQ(Outcomes(ReadReport(root_ / "dry.csv")), (Table{{"2", "A1", "one", "added", ""},
                                                           {"3", "a1", "one, lower", "other-case-stored", ""},
                                                           {"4", "B2", "two", "not-a-number", ""},
                                                           {"5", "C3", "not reached", "not-reached", ""}}));
  EXPECT_EQ(Snapshot(Company()).size(), 1u) << "only APINFO.DAT";
  EXPECT_EQ(ReadBytes(Company() / "APINFO.DAT"), Bytes(1487, 0));
}

// A sheet saved as UTF-8 (with and without the mark) or UTF-16 stores the
// same bytes as its code page 874 twin.
TEST_F(ImportCliTest, UnicodeSheetsStoreTheSameBytesAsTheirCodePage874Twin) {
  const std::string utf8 =
      "รหัสเจ้าหนี้,ชื่อเจ้าหนี้/ร้านค้า,c2,c3,c4,c5,c6,ประเภทเจ้าหนี้,c8,c9,c10,c11,c12,c13,c14\r\n"
      "ก01,\"บริษัท แสงทอง, จำกัด\",“ที่อยู่”,–,€,…,x,3,ต,1,05/01/67,2,3.5,01/02/67,\r\n"
      "b02,ร้านค้า ใจดี,,,,,,,,,01/01/67,,,,\r\n";
  std::string utf16 = "\xFF\xFE";
  for (std::size_t i = 0; i < utf8.size();) {
    const char32_t c = platform::NextUtf8Char(utf8, i);
    utf16 += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
  }
  const auto import_into = [&](const std::string& company, const std::string& bytes) {
    fs::create_directories(root_ / company);
    std::ofstream(root_ / company / "APINFO.DAT", std::ios::binary) << std::string(1487, '\0');
    std::ofstream(root_ / (company + ".csv"), std::ios::binary) << bytes;
    const Outcome run = Run("impvnd-cli", {"import", company, company + ".csv"});
    EXPECT_EQ(run.status, 0) << company << run.err;
    EXPECT_EQ(run.out, Summary(2, 2, 0, 0, 0, 0)) << company;
  };
  import_into("twin", platform::Utf8ToCp874(utf8));
  import_into("utf8", utf8);
  import_into("utf8bom", "\xEF\xBB\xBF" + utf8);
  import_into("utf16", utf16);
  for (const char* company : {"utf8", "utf8bom", "utf16"}) {
    for (const char* file : {"APFILE01.DAT", "APFILE01.IX"})
      EXPECT_EQ(ReadBytes(root_ / company / file), ReadBytes(root_ / "twin" / file)) << company << " " << file;
  }
}

TEST_F(ImportCliTest, NoProgressWhenStandardErrorIsNoTerminal) {
  std::vector<std::vector<std::string>> rows{Header()};
  for (int i = 0; i < 2500; ++i) rows.push_back({"V" + std::to_string(i), "vendor"});
  WriteSheet(rows);
  const Outcome dry = Import({"--dry-run"});
  EXPECT_EQ(dry.status, 0) << dry.err;
  EXPECT_EQ(dry.err.find(" of 2500"), std::string::npos) << dry.err.substr(0, 200);
}

// Standard error on a terminal (a pseudo-terminal here): the first and the
// last row of a large sheet are always shown, so the line is there however
// fast the run is, and the line is ended before the summary.
TEST_F(ImportCliTest, ProgressOnATerminalForALargeSheet) {
  std::vector<std::vector<std::string>> rows{Header()};
  for (int i = 0; i < 2500; ++i) rows.push_back({"V" + std::to_string(i), "vendor"});
  WriteSheet(rows);
  int terminal = -1, device = -1;
  ASSERT_EQ(::openpty(&terminal, &device, nullptr, nullptr, nullptr), 0);
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_addchdir_np(&actions, root_.c_str());
  ::posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  ::posix_spawn_file_actions_adddup2(&actions, device, 2);
  ::posix_spawn_file_actions_addclose(&actions, terminal);
  ::posix_spawn_file_actions_addclose(&actions, device);
  const std::string program = IMPVND_BIN_DIR "/impvnd-cli";
  const std::string appdata = "APPDATA=" + (root_ / "appdata").string(), temp = "TEMP=" + (root_ / "temp").string();
  std::vector<std::string> args{program, "import", "co", "sheet.csv"};
  std::vector<char*> argv, envp{const_cast<char*>(appdata.c_str()), const_cast<char*>(temp.c_str()), nullptr};
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  ASSERT_EQ(::posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), envp.data()), 0);
  ::posix_spawn_file_actions_destroy(&actions);
  ::close(device);
  std::string shown;
  char buffer[4096];
  for (ssize_t n; (n = ::read(terminal, buffer, sizeof buffer)) > 0;) shown.append(buffer, static_cast<std::size_t>(n));
  ::close(terminal);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << shown;
  EXPECT_NE(shown.find("\r1 of 2500 rows"), std::string::npos) << shown.substr(0, 200);
  EXPECT_NE(shown.find("\r2500 of 2500 rows\r\n"), std::string::npos) << shown.substr(0, 400);
  EXPECT_GE(ReadBytes(Company() / "APFILE01.DAT").size() / kVendorLength, 2500u + 1u);  // header slot + rows
}

// Another program of the suite holds the single-run guard in the folder the
// importer starts in: a message naming the file, exit 2, nothing written.
TEST_F(ImportCliTest, HeldSingleRunGuardRefusesTheRun) {
  WriteSheet({Header(), {"A1", "one"}});
  std::ofstream(root_ / "scpbat32.dat") << "x";
  platform::FileHandle guard = platform::kNoHandle;
  ASSERT_EQ(platform::files().Open((root_ / "scpbat32.dat").string(), platform::Access::kReadWrite,
                                   platform::Share::kExclusive, guard),
            platform::kOk);
  const Outcome held = Import();
  platform::files().Close(guard);
  EXPECT_EQ(held.status, 2);
  EXPECT_NE(held.err.find("scpbat32.dat"), std::string::npos) << held.err;
  EXPECT_FALSE(fs::exists(Company() / "APFILE01.DAT"));
  EXPECT_EQ(Import().status, 0);  // free again
}

TEST_F(ImportCliTest, RefusedSheetSaysWhy) {
  std::vector<std::string> english = Header();
  english[0] = "code";
  WriteSheet({english});
  const Outcome run = Import();
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("Can not load file.\nheader row, column A: \"code\" instead of \"รหัสเจ้าหนี้\""),
            std::string::npos)
      << run.err;
  std::ofstream(root_ / "sheet.csv", std::ios::binary) << "\xEF\xBB\xBF" + platform::Cp874ToUtf8(Header()[0]) +
                                                              ",x,2,3,4,5,6,7,8,9,10,11\r\nA1,中\r\n";
  const Outcome chinese = Import();
  EXPECT_EQ(chinese.status, 1);
  EXPECT_NE(chinese.err.find("row 2, column B: the character U+4E2D"), std::string::npos) << chinese.err;
  EXPECT_EQ(Snapshot(Company()).size(), 1u);
}

// ---- files the run must not touch, writes that fail, odd sheets ----

// Every file under `folder` (recursively), name and bytes.
std::map<std::string, Bytes> Tree(const fs::path& folder) {
  std::map<std::string, Bytes> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) files[fs::relative(entry.path(), folder).string()] = ReadBytes(entry.path());
  }
  return files;
}

// The report must never take the place of a file worth keeping: each target
// below is refused before the import writes anything (exit 5, one line),
// in a dry run and in a real run, and every file of the company and the
// target itself keep their bytes; no temporary file is left behind. An
// earlier report may be replaced; a read-only one may not.
TEST_F(ImportCliTest, ReportTargetsThatMustNotBeTouchedAreRefusedBeforeTheImport) {
  WriteSheet({Header(), Row("A1", "first")});
  ASSERT_EQ(Import({"--report", "earlier.csv"}).status, 0);
  WriteSheet({Header(), Row("B2", "second")});
  fs::create_directory_symlink(Company(), root_ / "link");
  fs::create_symlink(Company() / "APFILE01.DAT", root_ / "alias.dat");
  fs::create_hard_link(Company() / "APINFO.DAT", root_ / "hard.dat");
  std::ofstream(root_ / "notes.csv", std::ios::binary) << "my own notes\r\n";
  std::ofstream(root_ / "mine.txt", std::ios::binary) << "read-only, mine";
  fs::permissions(root_ / "mine.txt", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  fs::copy_file(root_ / "earlier.csv", root_ / "locked-report.csv");
  fs::permissions(root_ / "locked-report.csv", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  for (const char* file : {"APFILE01.DAT", "APFILE01.IX", "APFILE01.DIA", "APINFO.DAT", "GLBOOK.DAT"})
    ASSERT_TRUE(fs::exists(Company() / file)) << file;

  const std::vector<std::string> refused = {
      "co/APFILE01.DAT", "co/APFILE01.IX", "co/APFILE01.DIA", "co/APINFO.DAT", "co/GLBOOK.DAT",
      "co/NEW.CSV",            // a new file in the company's data folder
      "./co/../co/new2.csv",   // the same folder spelt another way
      "link/new3.csv",         // ... and reached through a link
      "sheet.csv", "alias.dat", "hard.dat", "notes.csv", "mine.txt", "locked-report.csv", "co"};
  for (const bool dry : {true, false}) {
    for (const std::string& target : refused) {
      SCOPED_TRACE(target + (dry ? " (dry run)" : ""));
      const std::map<std::string, Bytes> before = Tree(root_);
      std::vector<std::string> args;
      if (dry) args.push_back("--dry-run");
      args.insert(args.end(), {"--report", target});
      const Outcome run = Import(args);
      EXPECT_EQ(run.status, 5) << run.err;
      EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
      EXPECT_EQ(run.err.rfind("The report was not written: ", 0), 0u) << run.err;
      EXPECT_NE(run.err.find(fs::path(target).filename().string() + " "), std::string::npos) << run.err;
      EXPECT_TRUE(run.out.empty()) << "refused before the import: " << run.out;
      EXPECT_TRUE(Tree(root_) == before) << "a file changed, appeared or went";
    }
  }

  // An earlier report is replaced by the new one, whole.
  const Outcome again = Import({"--report", "earlier.csv"});
  EXPECT_EQ(again.status, 0) << again.err;
  const Table report = ReadReport(root_ / "earlier.csv");
  ASSERT_EQ(report.size(), 2u);
  EXPECT_EQ(report[1][1], "B2");
  for (const auto& entry : fs::directory_iterator(root_))
    EXPECT_EQ(entry.path().filename().string().find('~'), std::string::npos) << entry.path();
}

// Neither file of ours that a user names goes into a company's data folder,
// however the target is spelt, nor through a link that may point there by
// the time of the write, nor into a folder that is missing: `template` and
// `--report` each refuse with one line that says why, and no file anywhere
// changes, appears or goes. The leftovers names of an interrupted repair
// (.SAV, .IX~) are where a stray file would do harm: the recovery would take
// it for the vendor file.
TEST_F(ImportCliTest, TemplateAndReportRefuseEveryTargetInADataFolder) {
  WriteSheet({Header(), Row("A1", "first")});
  ASSERT_EQ(Import().status, 0);
  fs::create_directory_symlink(Company(), root_ / "link");
  fs::create_symlink(Company() / "APFILE01.SAV", root_ / "dangling.csv");
  fs::create_symlink(root_ / "nowhere" / "x.csv", root_ / "nowhere.csv");
  fs::create_hard_link(Company() / "APINFO.DAT", root_ / "hard.csv");
  // Another company's folder, and a folder holding one ledger fileblock only.
  fs::create_directories(root_ / "other");
  std::ofstream(root_ / "other" / "APINFO.DAT", std::ios::binary) << std::string(1487, '\0');
  fs::create_directories(root_ / "ledger");
  fs::copy_file(Company() / "GLFILE01.DAT", root_ / "ledger" / "GLFILE01.DAT");

  struct Case {
    std::string target;
    const char* template_why;  // in the template's line
    const char* report_why;    // in the report's line
  };
  const std::string absolute = (Company() / "abs.csv").string();
  const Case cases[] = {
      {"co/APFILE01.SAV", "holds a company's data files", "company's data folder"},
      {"co/APFILE01.IX~", "holds a company's data files", "company's data folder"},
      {"co/new.csv", "holds a company's data files", "company's data folder"},
      {"./co/../co/x.csv", "holds a company's data files", "company's data folder"},
      {absolute, "holds a company's data files", "company's data folder"},
      {"link/APFILE01.SAV", "holds a company's data files", "company's data folder"},
      {"other/x.csv", "holds a company's data files", "company's data folder"},
      {"ledger/x.csv", "holds a company's data files", "company's data folder"},
      {"dangling.csv", "symbolic link", "symbolic link"},
      {"nowhere.csv", "symbolic link", "symbolic link"},
      {"nofolder/vendors.csv", "does not exist", "cannot be found"},
      {"hard.csv", "exists", "is not a report"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    const std::map<std::string, Bytes> before = Tree(root_);
    const Outcome made = Run("impvnd-cli", {"template", c.target});
    EXPECT_EQ(made.status, 1) << made.err;
    EXPECT_EQ(std::count(made.err.begin(), made.err.end(), '\n'), 1) << made.err;
    EXPECT_NE(made.err.find(c.template_why), std::string::npos) << made.err;
    EXPECT_TRUE(made.out.empty()) << made.out;
    EXPECT_TRUE(Tree(root_) == before) << "the template changed a file";

    const Outcome run = Import({"--report", c.target});
    EXPECT_EQ(run.status, 5) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_NE(run.err.find(c.report_why), std::string::npos) << run.err;
    EXPECT_TRUE(run.out.empty()) << "refused before the import: " << run.out;
    EXPECT_TRUE(Tree(root_) == before) << "the report changed a file";
  }
  EXPECT_FALSE(fs::exists(Company() / "APFILE01.SAV"));
  EXPECT_FALSE(fs::exists(Company() / "APFILE01.IX~"));
  EXPECT_FALSE(fs::exists(root_ / "nowhere"));

  // The folder that is missing is named, so the user knows what to make.
  const Outcome missing = Run("impvnd-cli", {"template", "nofolder/vendors.csv"});
  EXPECT_NE(missing.err.find((root_ / "nofolder").string()), std::string::npos) << missing.err;
}

// A later run whose last write cannot be made: the write-back of "GLBOOK.DAT"
// (30 records of 270 bytes) meets the limit on a file's size, which every
// other write of this run stays under. The run exits 3 without "done",
// naming the file, and the file keeps its records.
TEST_F(ImportCliTest, AFailedWriteAtTheEndIsToldAndNeverDone) {
  WriteSheet({Header(), Row("A1", "first")});
  ASSERT_EQ(Import().status, 0);
  const Bytes books = ReadBytes(Company() / "GLBOOK.DAT");
  ASSERT_EQ(books.size(), 30u * 270u);
  const Outcome run = RunShell("trap '' XFSZ; ulimit -f 8; exec " +
                               Quote(std::string(IMPVND_BIN_DIR "/impvnd-cli")) + " import co sheet.csv");
  EXPECT_EQ(run.status, 3) << run.err;
  EXPECT_FALSE(test_support::SaysDone(run.err)) << run.err;
  EXPECT_NE(run.err.find("GLBOOK.DAT"), std::string::npos) << run.err;
  EXPECT_EQ(ReadBytes(Company() / "GLBOOK.DAT"), books);
}

// Spreadsheet programs on some systems end lines with a CR alone: such a
// sheet has its rows, in each encoding it may come in.
TEST_F(ImportCliTest, SheetsWithCrOnlyLineEndsHaveTheirRows) {
  const std::string utf8 =
      "รหัสเจ้าหนี้,ชื่อเจ้าหนี้/ร้านค้า,c2,c3,c4,c5,c6,ประเภทเจ้าหนี้,c8,c9,c10,c11,c12\r"
      "ก01,ร้านหนึ่ง,,,,,,,,,,,\rB02,ร้านสอง,,,,,,,,,,,\r";
  std::string utf16 = "\xFF\xFE";
  for (std::size_t i = 0; i < utf8.size();) {
    const char32_t c = platform::NextUtf8Char(utf8, i);
    utf16 += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
  }
  const std::pair<const char*, std::string> sheets[] = {
      {"cp874", platform::Utf8ToCp874(utf8)}, {"utf8", "\xEF\xBB\xBF" + utf8}, {"utf16", utf16}};
  for (const auto& [name, bytes] : sheets) {
    SCOPED_TRACE(name);
    fs::remove_all(Company());
    fs::create_directories(Company());
    std::ofstream(Company() / "APINFO.DAT", std::ios::binary) << std::string(1487, '\0');
    std::ofstream(root_ / "sheet.csv", std::ios::binary) << bytes;
    const Outcome run = Import();
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, Summary(2, 2, 0, 0, 0, 0));
    EXPECT_EQ(Run("fbcheck", {"--keys", "co/APFILE01", "1"}).out, "2\tB02\n1\tก01\n");
  }
}

// A code holding a control character (NUL, a tab, DEL ...) is refused as a
// row of its own, counted and told in the report; the rows around it go on.
TEST_F(ImportCliTest, CodesWithControlCharactersAreRefusedWithTheirReason) {
  WriteSheet({Header(), Row(std::string("A\0B", 3), "nul"), Row("C\tD", "tab"), Row("E\x7F", "delete"),
              Row("\x01", "start of heading"), Row("OK1", "fine")});
  const Outcome run = Import({"--report", "report.csv"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("skipped, control character in the code: 4\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("vendors added: 1\n"), std::string::npos) << run.out;
  const Table report = Outcomes(ReadReport(root_ / "report.csv"));
  ASSERT_EQ(report.size(), 5u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(report[i][3], "control-character") << i;
  EXPECT_EQ(report[4][3], "added");
  EXPECT_EQ(Run("fbcheck", {"--keys", "co/APFILE01", "1"}).out, "1\tOK1\n");
}

// A dry run opens what the import opens, with the same checks: a fileblock
// the import refuses is predicted as refused (and still left unchanged).
TEST_F(ImportCliTest, DryRunPredictsTheRefusalOfADamagedFile) {
  WriteSheet({Header(), Row("A1", "first")});
  ASSERT_EQ(Import().status, 0);
  WriteSheet({Header(), Row("B2", "second")});
  struct Damage {
    const char* what;
    std::function<void()> apply;
  };
  const auto cut = [this](const char* file) {
    return [this, file] { fs::resize_file(Company() / file, fs::file_size(Company() / file) - 1); };
  };
  const std::vector<Damage> damages = {
      {"vendor file marked in use",
       [this] {
         std::fstream data(Company() / "APFILE01.DAT", std::ios::binary | std::ios::in | std::ios::out);
         data.seekp(20);
         data.put('\1');
       }},
      {"vendor data file cut short", cut("APFILE01.DAT")},
      {"ledger data file cut short", cut("GLFILE01.DAT")},
      {"purchase-order data file cut short", cut("POFILE01.DAT")},
  };
  const std::map<std::string, Bytes> sound = Snapshot(Company());
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.what);
    d.apply();
    const std::map<std::string, Bytes> damaged = Snapshot(Company());
    const Outcome dry = Import({"--dry-run"});
    EXPECT_TRUE(Snapshot(Company()) == damaged);
    const Outcome real = Import();
    EXPECT_EQ(real.status, 3) << real.err;
    EXPECT_EQ(dry.status, real.status) << dry.err;
    EXPECT_NE(dry.err.find("10010"), std::string::npos) << dry.err;
    EXPECT_NE(real.err.find("10010"), std::string::npos) << real.err;
    EXPECT_FALSE(test_support::SaysDone(dry.err, true)) << dry.err;
    for (const auto& [name, bytes] : sound) {
      std::ofstream(Company() / name, std::ios::binary | std::ios::trunc)
          .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
  }
}

// Sheets as spreadsheets make them, each imported into a company of its own:
// the warnings the import prints after its summary, its exit status, and
// the bytes stored.
TEST_F(ImportCliTest, SheetsAsSpreadsheetsMakeThemAreWarnedAboutAndStoredAsTheyShow) {
  const auto line = [](std::vector<std::string> fields) {
    std::string text;
    for (std::size_t c = 0; c < fields.size(); ++c) text += (c ? "," : "") + fields[c];
    return text + "\r\n";
  };
  std::string header;
  for (const std::string& h : Header()) header += (header.empty() ? "" : ",") + h;
  header += "\r\n";
  std::string tab_utf16 = "\xFF\xFE";
  for (const char c : std::string("a\tb\tc\td\te\tf\tg\th\ti\tj\tk\tl\r\nV1\tone\r\n")) tab_utf16 += {c, '\0'};
  struct Case {
    const char* name;
    std::string sheet;
    std::vector<std::string> args;
    int status;
    std::vector<std::string> err_lines;  // each found in standard error
    int vendors;                         // records in APFILE01.DAT afterwards (-1: no file)
  };
  const std::vector<Case> cases = {
      {"own layout",
       Cp("รหัส,ชื่อ,ที่อยู่,โทรศัพท์,อีเมล,วงเงินเครดิต,ผู้ติดต่อ,ประเภท,เลขผู้เสียภาษี,เครดิต,วันที่,ส่วนลด,จำนวนเงิน\r\n") +
           line({"V01", "one", "addr", "02-111", "a@b.c", "\"50,000.00\"", "x", "2", "", "30", "", "", ""}),
       {},
       4,
       {Cp("headers that are only part of the template's (the columns may stand in another order): 3 (A1 \"รหัส\", "
           "B1 \"ชื่อ\", H1 \"ประเภท\")"),
        "Confirm: The header row of the sheet does not look like the template's"},
       -1},
      {"own layout, --yes",
       Cp("รหัส,ชื่อ,ที่อยู่,โทรศัพท์,อีเมล,วงเงินเครดิต,ผู้ติดต่อ,ประเภท,เลขผู้เสียภาษี,เครดิต,วันที่,ส่วนลด,จำนวนเงิน\r\n") +
           line({"V01", "one", "addr", "02-111", "a@b.c", "\"50,000.00\"", "x", "2", "", "30", "05/01/67", "", "7"}),
       {"--yes"},
       0,
       {"headers that are only part of the template's", "Confirm: The header row", "Yes"},
       1},
      {"four-digit years in both eras",
       header + line({"V01", "one", "", "", "", "", "", "", "", "", "5/1/2024", "", "", "05/01/2567", "31/12/2566"}) +
           line({"V02", "two", "", "", "", "", "", "", "", "", "5/1/67", "", "", "2024-01-05", "1/2/67"}),
       {},
       0,
       {"dates not written dd/mm/yy, read as dates: 5 (K2 \"5/1/2024\" -> 05/01/67)",
        "dates that cannot be read (column K gets today's date, N and O none, 8 characters are moved as they "
        "stand): 1 (N3 \"2024-01-05\")"},
       2},
      {"codes of digits and numbers rewritten",
       header + line({"0012", "one", "", "", "", "", "", "", "1.23457E+12"}) + line({"145", "two"}) +
           line({"A7", "three"}),
       {},
       0,
       {"codes made only of digits (a spreadsheet may have dropped leading zeros): 2 (A2 \"0012\")",
        "texts a spreadsheet rewrote as a power of ten (digits lost): 1 (I2 \"1.23457E+12\")"},
       3},
      {"tab-separated UTF-16", tab_utf16, {}, 1, {"Can not load file.\nthe columns of this file are separated by tabs, not commas"}, -1},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string company = "co" + std::to_string(++n);
    fs::create_directories(root_ / company);
    std::ofstream(root_ / company / "APINFO.DAT", std::ios::binary) << std::string(1487, '\0');
    std::ofstream(root_ / (company + ".csv"), std::ios::binary) << c.sheet;
    std::vector<std::string> args{"import", company, company + ".csv"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Outcome run = Run("impvnd-cli", args);
    EXPECT_EQ(run.status, c.status) << run.err;
    for (const std::string& l : c.err_lines)
      EXPECT_NE(run.err.find(platform::Cp874ToUtf8(l)), std::string::npos) << platform::Cp874ToUtf8(l) << "\n" << run.err;
    const fs::path data = root_ / company / "APFILE01.DAT";
    EXPECT_EQ(fs::exists(data) ? static_cast<int>(fs::file_size(data) / kVendorLength) - 1 : -1, c.vendors);
  }
  const auto record = [&](const std::string& company, int n) {
    const Bytes data = ReadBytes(root_ / company / "APFILE01.DAT");
    return Bytes(data.begin() + n * kVendorLength, data.begin() + (n + 1) * kVendorLength);
  };
  // The own layout with --yes is stored by position, as it was asked for.
  EXPECT_EQ(record("co2", 1), ExpectedVendor()
                                  .Text(4, "V01").Text(15, "one").Text(116, "addr").Text(217, "02-111")
                                  .Text(318, "a@b.c").Text(440, "50,000.00").Text(1654, "x").Int(552, 2, 1)
                                  .Int(1756, 30, 4).Text(1644, "670105").Raw(573, Extended(7)).bytes());
  // Dates in both eras, and the short form, are the dates they show.
  EXPECT_EQ(record("co3", 1), ExpectedVendor()
                                  .Text(4, "V01").Text(15, "one").Int(552, 1, 1).Text(1644, "670105")
                                  .Raw(573, Extended(0)).Text(583, "670105").Text(590, "661231").bytes());
  EXPECT_EQ(record("co3", 2), ExpectedVendor()
                                  .Text(4, "V02").Text(15, "two").Int(552, 1, 1).Text(1644, "670105")
                                  .Raw(573, Extended(0)).Text(590, "670201").bytes());
  // Digit codes are stored as they stand: the warning only tells.
  EXPECT_EQ(record("co4", 1), ExpectedVendor()
                                  .Text(4, "0012").Text(15, "one").Text(419, "1.23457E+12").Int(552, 1, 1)
                                  .Text(1644, StoredToday()).Raw(573, Extended(0)).bytes());
}

// Codes the company holds already: the summary counts them (found by the
// lookup, or refused by key 1 in other letter case) and only the new one is
// stored.
TEST_F(ImportCliTest, CodesAlreadyStoredAreSkippedAndCounted) {
  WriteSheet({Header(), Row("V01", "one"), Row("V02", "two")});
  ASSERT_EQ(Import().status, 0);
  WriteSheet({Header(), Row("V01", "again"), Row("v02", "again"), Row("V03", "three")});
  const Outcome run = Import({"--dry-run"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, DryRunSummary(3, 1, 0, 0, 1, 1));
  const Outcome real = Import();
  EXPECT_EQ(real.out, Summary(3, 1, 0, 0, 1, 1));
  EXPECT_EQ(Run("fbcheck", {"--keys", "co/APFILE01", "1"}).out, "1\tV01\n2\tV02\n3\tV03\n");
}

}  // namespace

namespace {

// The import's undo record and impvnd-cli undo: the record named at the end,
// a dry run and a No that change nothing, the undo that gives back every byte
// of the company, and a second use refused.
TEST_F(ImportCliTest, UndoTakesTheImportBackOnceAndTellsEveryVendor) {
  WriteSheet({Header(), Row("OLD1", "stored before")});
  ASSERT_EQ(Import().status, 0);
  const std::map<std::string, Bytes> before = Snapshot(Company());
  WriteSheet({Header(), Row("ab01", "first"), Row("AB02", "second"), Row("OLD1", "known")});
  const Outcome imported = Import({"--report", "r.csv"});
  ASSERT_EQ(imported.status, 0) << imported.err;
  EXPECT_NE(imported.err.find("undo record: " + (root_ / "r.csv.undo").string()), std::string::npos) << imported.err;
  const std::map<std::string, Bytes> after_import = Snapshot(Company());

  const Outcome dry = Run("impvnd-cli", {"undo", "--dry-run", "co", "r.csv.undo"});
  EXPECT_EQ(dry.status, 0) << dry.err;
  EXPECT_NE(dry.out.find("would be taken back: record 2, vendor AB01\n"), std::string::npos) << dry.out;
  EXPECT_NE(dry.out.find("would be taken back: record 3, vendor AB02\n"), std::string::npos) << dry.out;
  const Outcome no = Run("impvnd-cli", {"undo", "co", "r.csv.undo"});
  EXPECT_EQ(no.status, 4);
  EXPECT_NE(no.err.find("and remove the 2 vendors it added"), std::string::npos) << no.err;
  EXPECT_TRUE(Snapshot(Company()) == after_import);

  const Outcome undone = Run("impvnd-cli", {"undo", "--yes", "co", "r.csv.undo"});
  EXPECT_EQ(undone.status, 0) << undone.err;
  EXPECT_NE(undone.out.find("taken back: record 2, vendor AB01\ntaken back: record 3, vendor AB02\n"),
            std::string::npos) << undone.out;
  EXPECT_TRUE(Snapshot(Company()) == before) << "the company is not as before the import";
  ExpectSound("APFILE01");

  const Outcome again = Run("impvnd-cli", {"undo", "--yes", "co", "r.csv.undo"});
  EXPECT_EQ(again.status, 3);
  EXPECT_NE(again.err.find("was used already"), std::string::npos) << again.err;
  EXPECT_EQ(Run("impvnd-cli", {"undo", "co"}).status, 1);
  locale_ = "th_TH.UTF-8";
  const Outcome thai = Run("impvnd-cli", {"undo", "--yes", "co", "r.csv.undo"});
  EXPECT_NE(thai.err.find("ถูกใช้ไปแล้ว"), std::string::npos) << thai.err;
}

// Without --report the record goes beside the sheet, named after it and the time.
TEST_F(ImportCliTest, UndoRecordWithoutAReportIsNamedAfterTheSheet) {
  WriteSheet({Header(), Row("N1", "new")});
  const Outcome imported = Import();
  ASSERT_EQ(imported.status, 0) << imported.err;
  int records = 0;
  for (const auto& entry : fs::directory_iterator(root_)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("sheet-result-", 0) == 0 && name.size() > 9 && name.substr(name.size() - 9) == ".csv.undo") {
      ++records;
      EXPECT_NE(imported.err.find(name), std::string::npos) << imported.err;
      EXPECT_EQ(Run("impvnd-cli", {"undo", "--yes", "co", name}).status, 0);
    }
  }
  EXPECT_EQ(records, 1);
}

// The same --report again: the earlier undo record gives way (that import
// can no longer be taken back); a file there that is no undo record stays.
TEST_F(ImportCliTest, AnEarlierUndoRecordGivesWayAnyOtherFileStays) {
  WriteSheet({Header(), Row("A1", "first")});
  ASSERT_EQ(Import({"--report", "r.csv"}).status, 0);
  const Bytes first = ReadBytes(root_ / "r.csv.undo");
  WriteSheet({Header(), Row("B2", "second")});
  const Outcome second = Import({"--report", "r.csv"});
  ASSERT_EQ(second.status, 0) << second.err;
  EXPECT_NE(ReadBytes(root_ / "r.csv.undo"), first);
  EXPECT_EQ(Run("impvnd-cli", {"undo", "--yes", "co", "r.csv.undo"}).status, 0);

  std::ofstream(root_ / "s.csv.undo", std::ios::binary) << "a file of the user's";
  WriteSheet({Header(), Row("C3", "third")});
  const Outcome third = Import({"--report", "s.csv"});
  EXPECT_EQ(third.status, 0) << third.err;
  EXPECT_NE(third.err.find("no undo record was written"), std::string::npos) << third.err;
  EXPECT_EQ(ReadText(root_ / "s.csv.undo"), "a file of the user's");
}

}  // namespace

namespace {

// True when `line` holds a Thai character (U+0E00..U+0E7F: E0 B8 xx, E0 B9 xx).
bool HasThai(std::string_view line) {
  for (std::size_t i = 0; i + 1 < line.size(); ++i)
    if (line[i] == '\xE0' && (line[i + 1] == '\xB8' || line[i + 1] == '\xB9')) return true;
  return false;
}

// The lines of `text` not in `language` (names and data here are ASCII).
std::vector<std::string> LinesNotIn(const std::string& text, test_support::Language language) {
  std::vector<std::string> wrong;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && HasThai(line) != (language == test_support::Language::kThai)) wrong.push_back(line);
  return wrong;
}

}  // namespace

// Every line of every ending of the command-line programs is in the user's
// language, the texts that come from the logic below them included: the done
// ending, a dry run, a column-M stop, a failure (no company, no sheet, a
// refused report target), the recovery question with its details, the repair,
// and fbcheck. The data and names of the cases are ASCII, so that a line is
// Thai exactly when its words are.
TEST_F(ImportCliTest, EveryLineOfEveryEndingIsInTheUserLanguage) {
  struct Case {
    const char* name;
    std::function<Outcome()> run;
  };
  const auto vendors = [this] {
    WriteSheet({Header(), Row("A1", "one"), Row("B2", "two")});
    return Import();
  };
  const Case cases[] = {
      {"done", vendors},
      {"dry run", [this] { return Import({"--dry-run"}); }},
      {"column M stop", [this] {
         WriteSheet({Header(), Row("C3", "three", "", "", "", "", "abc")});
         return Import();
       }},
      {"no company", [this] { return Run("impvnd-cli", {"import", "nowhere", "sheet.csv"}); }},
      {"no APINFO.DAT", [this] {
         fs::create_directories(root_ / "empty");
         return Run("impvnd-cli", {"import", "empty", "sheet.csv"});
       }},
      {"no sheet", [this] { return Run("impvnd-cli", {"import", "co", "missing.csv"}); }},
      {"refused sheet", [this] {
         std::ofstream(root_ / "short.csv", std::ios::binary) << "a,b,c\r\n";
         return Run("impvnd-cli", {"import", "co", "short.csv"});
       }},
      {"refused report", [this] { return Import({"--report", "sheet.csv"}); }},
      {"recovery question", [this] {
         fs::copy_file(Company() / "APFILE01.DAT", Company() / "APFILE01.SAV");
         const Outcome no = Import();
         fs::remove(Company() / "APFILE01.SAV");
         return no;
       }},
      {"repair", [this] {
         Bytes data = ReadBytes(Company() / "APFILE01.DAT");
         data[20] = 1;  // the in-use mark
         std::ofstream(Company() / "APFILE01.DAT", std::ios::binary | std::ios::trunc)
             .write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
         const Outcome refused = Import();
         const Outcome repair = Run("impvnd-cli", {"repair", "co"});
         return Outcome{repair.status, refused.out + repair.out, refused.err + repair.err};
       }},
      {"fbcheck", [this] { return Run("fbcheck", {"co/APFILE01"}); }},
  };
  for (const char* locale : {"C", "th_TH.UTF-8"}) {
    const test_support::Language language = test_support::LanguageOfLocale(locale);
    fs::remove_all(Company());
    fs::create_directories(Company());
    std::ofstream(Company() / "APINFO.DAT", std::ios::binary) << std::string(1487, '\0');
    locale_ = locale;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(locale) + ": " + c.name);
      const Outcome run = c.run();
      EXPECT_FALSE(run.out.empty() && run.err.empty()) << "nothing said";
      EXPECT_EQ(LinesNotIn(run.out + run.err, language), std::vector<std::string>{}) << run.out << run.err;
    }
  }
}
