// impvnd-cli.exe and fbcheck.exe as a user meets them on Windows (under Wine):
// folders that do not exist or that Windows cannot name, a Thai folder name on
// the command line, a data file another program holds without sharing, and a
// sheet that is not there. Each refusal names the file, ends with the exit
// code the program documents, and leaves every file of the company as it was.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/reliability/wine_run.h"
#include "platform/text.h"
#include "tests/support/process.h"

namespace reliability {
namespace {

// Every file of a folder with its bytes.
std::map<std::string, std::string> Snapshot(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    files[entry.path().filename().string()] = bytes.str();
  }
  return files;
}

class WindowsProgramsTest : public WineTest {
 protected:
  void SetUp() override {
    WineTest::SetUp();
    if (IsSkipped()) return;
    // A company whose files exist: what a refusal must leave alone.
    sheet_ = scratch_.WriteSheet("sheet.csv", {{"V001", "first"}, {"V002", "second"}});
    const Outcome first = scratch_.Import(sheet_, "first");
    ASSERT_EQ(first.status, 0) << first.err;
  }

  Outcome Cli(const std::vector<std::string>& args, const std::string& tag = "cli") {
    return RunWindows(scratch_, "impvnd-cli.exe", args, tag);
  }
  Outcome Fbcheck(const std::vector<std::string>& args, const std::string& tag = "fbcheck") {
    return RunWindows(scratch_, "fbcheck.exe", args, tag);
  }

  Scratch scratch_;
  fs::path sheet_;
};

TEST_F(WindowsProgramsTest, RefusalsNameTheFileAndChangeNothing) {
  const auto before = Snapshot(scratch_.Company());
  struct Case {
    const char* what;
    std::vector<std::string> args;
    int status;
    std::string named;  // what the message must name
  };
  const Case cases[] = {
      {"a company folder that does not exist",
       {"import", OnZ(scratch_.Path("nosuch")), OnZ(sheet_)}, 2, "nosuch"},
      // Characters outside the Thai code page reach the program as "?",
      // which no Windows name may hold.
      {"a company folder Windows cannot name here",
       {"import", OnZ(scratch_.Path("公司")), OnZ(sheet_)}, 2, "??"},
      {"a sheet that is not there", {"import", "co", OnZ(scratch_.Path("gone.csv"))}, 1, "gone.csv"},
      {"a sheet in a folder that is not there", {"import", "co", OnZ(scratch_.Path("gone/sheet.csv"))}, 1,
       "sheet.csv"},
  };
  for (const Case& c : cases) {
    const Outcome o = Cli(c.args);
    EXPECT_EQ(o.status, c.status) << c.what << "\n" << o.out << o.err;
    EXPECT_NE(o.err.find(c.named), std::string::npos) << c.what << "\n" << o.err;
    EXPECT_EQ(Snapshot(scratch_.Company()), before) << c.what;
  }
  const Outcome check = Fbcheck({OnZ(scratch_.Path("nosuch/APFILE01"))});
  EXPECT_EQ(check.status, 2) << check.out << check.err;
  EXPECT_NE(check.err.find("APFILE01.DAT"), std::string::npos) << check.err;
}

// A folder name typed in Thai arrives whole: the import and the check work on
// it, and the check's output (UTF-8 where it does not go to a console) shows
// the name in Thai.
TEST_F(WindowsProgramsTest, AThaiFolderNameOnTheCommandLine) {
  const fs::path company = scratch_.Path("บริษัท ทดสอบ");
  fs::create_directories(company);
  fs::copy_file(scratch_.Company() / "APINFO.DAT", company / "APINFO.DAT");
  const fs::path sheet = scratch_.root() / "รายชื่อ" / "เจ้าหนี้.csv";
  fs::create_directories(sheet.parent_path());
  fs::copy_file(sheet_, sheet);

  const Outcome import = Cli({"import", OnZ(company), OnZ(sheet)});
  ASSERT_EQ(import.status, 0) << import.out << import.err;
  const auto summary = ParseSummary(WithoutCr(import.out));
  ASSERT_TRUE(summary) << import.out;
  EXPECT_EQ(summary->added, 2);
  EXPECT_EQ(VendorCodes(platform::Utf8ToCp874(company.string())).size(), 2u);  // the engine names files in code page 874

  const Outcome check = Fbcheck({OnZ(company / "APFILE01")});
  EXPECT_EQ(check.status, 0) << check.out << check.err;
  EXPECT_NE(check.out.find("บริษัท ทดสอบ"), std::string::npos) << check.out;
  // The verdict line: "sound", or under a Thai locale "ถูกต้อง (sound)".
  const std::string out = WithoutCr(check.out);
  EXPECT_TRUE(out.find("\nsound\n") != std::string::npos || out.find(" (sound)\n") != std::string::npos) << check.out;
}

// Another Windows program holds the vendor data file without sharing. The
// engine takes that for a lock held by another program: the importer asks
// whether to try again, ends at the No (4, without --yes) and names the file;
// the checker cannot read it and says which file. Once the file is free again
// the import works.
TEST_F(WindowsProgramsTest, ADataFileHeldWithoutSharing) {
  const fs::path helper = kWindowsBuild / "tests" / "reliability_test.exe";
  if (!fs::exists(helper)) GTEST_SKIP() << "no Windows test build";
  const auto before = Snapshot(scratch_.Company());
  test_support::ProcessOptions options;
  options.pipes = true;
  options.err_file = scratch_.Path("holder.err").string();  // never ctest's pipe (process.h)
  test_support::Process holder(wine_, {helper.string(), "--child", "HoldWithoutSharing",
                                       OnZ(scratch_.Company() / "APFILE01.DAT")},
                               options);
  ASSERT_TRUE(holder.started());
  ASSERT_EQ(holder.Receive(), 'L') << "the holder could not open the file";

  const Outcome import = Cli({"import", "co", OnZ(scratch_.WriteSheet("more.csv", {{"V003", "third"}}))});
  EXPECT_EQ(import.status, 4) << import.out << import.err;
  EXPECT_NE(import.err.find("APFILE01.DAT"), std::string::npos) << import.err;
  const Outcome check = Fbcheck({OnZ(scratch_.Company() / "APFILE01")});
  EXPECT_EQ(check.status, 2) << check.out << check.err;
  EXPECT_NE(check.err.find("APFILE01.DAT"), std::string::npos) << check.err;

  holder.CloseInput();
  EXPECT_EQ(holder.Wait(), 0);
  EXPECT_EQ(Snapshot(scratch_.Company()), before);
  const Outcome again = Cli({"import", "co", OnZ(scratch_.Path("more.csv"))}, "again");
  EXPECT_EQ(again.status, 0) << again.err;
}

}  // namespace
}  // namespace reliability
