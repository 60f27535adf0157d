// The explanation of an error code from the message file "QXERROR.MSG".
#include <gtest/gtest.h>

#include <sstream>

#include "config/StartupFolders.h"
#include "config/TextFile.h"
#include "platform/text.h"
#include "tests/config/TempFolder.h"
#include "ui/Messages.h"

namespace {

namespace fs = std::filesystem;

// Writes small message files into a temporary folder, asks ui::ShowErrorExplanation for one code
// and compares the text that comes out. SetUp points the start folder at "start" but makes
// "company" the current directory, so a lookup in the wrong one of the two shows up in the result.
// Explain collects the text in a string stream and also checks that the call left the current
// directory as it was. Both settings belong to the whole process, so SetUp makes them afresh for
// each test.
class ErrorExplanationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(folder_.path() / "start");
    fs::create_directories(folder_.path() / "company");
    config::paths().StartDir = folder_ / "start";
    fs::current_path(folder_.path() / "company");
  }
  void WriteMessageFile(const std::string& bytes) { testing_support::WriteFile(folder_ / "start/QXERROR.MSG", bytes); }
  // A code without a section gives an empty string, which the tests compare with "". The directory
  // check is an EXPECT because an ASSERT cannot be used in a function that returns a value.
  std::string Explain(std::uint16_t code) {
    std::ostringstream out;
    ui::ShowErrorExplanation(code, out);
    EXPECT_EQ(fs::current_path(), folder_.path() / "company") << "current directory not restored";
    return out.str();
  }

  testing_support::TempFolder folder_;
};

TEST_F(ErrorExplanationTest, SectionsOfTheMessageFile) {
  // The header of 990 is the beginning of the header of 9903 and comes first, so a comparison by
  // prefix would give the wrong section for 9903, and some section for 99 and 9. The lines end in
  // CR LF here, and the explanation comes out with LF alone.
  WriteMessageFile(
      "Lines before the first header are skipped\r\n"
      "%ERROR%990\r\n"
      "explains 990\r\n"
      "%ERROR%9903\r\n"
      "The files do not exist.\r\n"
      "Check the data directory.\r\n"
      "%ERROR%10010\r\n"
      "explains 10010\r\n");
  struct Case {
    std::uint16_t code;
    const char* expected;
  };
  const Case cases[] = {
      {9903, "The files do not exist.\nCheck the data directory.\n"},
      {10010, "explains 10010\n"},
      {990, "explains 990\n"},
      {99, ""},
      {9, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Explain(c.code), c.expected) << c.code;
}

TEST_F(ErrorExplanationTest, HeaderMustBeTheWholeLineExactly) {
  WriteMessageFile(
      "%ERROR%9903 \r\n"       // trailing space: not the header of 9903
      "trailing space\r\n"
      "%error%9903\r\n"        // case matters
      "lower case\r\n"
      "%ERROR%09903\r\n"       // no leading zeros
      "leading zero\r\n");
  EXPECT_EQ(Explain(9903), "");
}

TEST_F(ErrorExplanationTest, AnyLineStartingWithThePrefixEndsTheSection) {
  // Code 7 opens its section and "first" is written. The next line has the prefix but no code, and
  // still closes the section, so "after" is dropped.
  WriteMessageFile("%ERROR%7\nfirst\n%ERROR% not a header\nafter\n");
  EXPECT_EQ(Explain(7), "first\n");
}

TEST_F(ErrorExplanationTest, LastSectionRunsToTheEndOfTheFile) {
  WriteMessageFile("%ERROR%65535\nlast line without a line end");
  EXPECT_EQ(Explain(65535), "last line without a line end\n");
}

TEST_F(ErrorExplanationTest, ThaiExplanationIsWrittenAsUtf8) {
  WriteMessageFile("%ERROR%10230\r\n" + platform::Utf8ToCp874("ไม่สามารถเพิ่มรหัสซ้ำได้") + "\r\n");
  EXPECT_EQ(Explain(10230), "ไม่สามารถเพิ่มรหัสซ้ำได้\n");
}

TEST_F(ErrorExplanationTest, MissingFileWritesNothing) {
  EXPECT_EQ(Explain(9903), "");
}

TEST_F(ErrorExplanationTest, FileInTheCurrentDirectoryIsNotTheOneRead) {
  // The start folder has no message file in this test, so any text in the result could only come
  // from this copy.
  testing_support::WriteFile(folder_ / "company/QXERROR.MSG", "%ERROR%9903\nwrong file\n");
  EXPECT_EQ(Explain(9903), "");
}

TEST_F(ErrorExplanationTest, LongCurrentDirectoryIsRestored) {
  // The two long names add over 160 characters to the path, which a short buffer for the saved
  // directory could not hold. Explain is not used below because it expects "company" as the
  // current directory.
  const fs::path deep = folder_.path() / "company" / std::string(80, 'd') / std::string(80, 'e');
  fs::create_directories(deep);
  fs::current_path(deep);
  WriteMessageFile("%ERROR%1\none\n");
  std::ostringstream out;
  ui::ShowErrorExplanation(1, out);
  EXPECT_EQ(out.str(), "one\n");
  EXPECT_EQ(fs::current_path(), deep);
}

TEST_F(ErrorExplanationTest, GoesToStandardOutput) {
  WriteMessageFile("%ERROR%9903\r\nto stdout\r\n");
  ::testing::internal::CaptureStdout();
  ui::ShowErrorExplanation(9903);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "to stdout\n");
}

}  // namespace
