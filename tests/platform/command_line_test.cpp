// Reading a Windows command line typed with a backslash before a closing
// quote (platform/command_line.h), on both systems: the rule is text only.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/command_line.h"

namespace {

using Args = std::vector<std::string>;

// A backslash is an ordinary character here and a quote only switches quoting on or off. In
// "C:\data\a b\" the last quote therefore closes the argument and the backslash stays in it.
TEST(CommandLineTest, SplitKeepingBackslashes) {
  const struct {
    const char* name;
    const char* line;
    Args args;
  } cases[] = {
      {"plain words", "import co sheet.csv", {"import", "co", "sheet.csv"}},
      {"blanks and tabs", "  a \t b  ", {"a", "b"}},
      {"a quoted folder with a trailing backslash", R"(import "C:\data\a b\" s.csv)", {"import", R"(C:\data\a b\)", "s.csv"}},
      {"backslashes kept before a quote", R"("C:\x\\" y)", {R"(C:\x\\)", "y"}},
      {"quotes in the middle of a word", R"(C:\"a b"\c)", {R"(C:\a b\c)"}},
      {"an empty quoted argument", R"(a "" b)", {"a", "", "b"}},
      {"an unclosed quote runs to the end", R"(a "b c)", {"a", "b c"}},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::SplitKeepingBackslashes(c.line), c.args) << c.name;
}

TEST(CommandLineTest, ChoosesTheBackslashReadingOnlyForExistingFolders) {
  const std::set<std::string> folders = {R"(C:\data\a b\)", R"(D:\co\)"};
  // Names must match the set exactly, trailing backslash included; no real folder is needed.
  const auto is_folder = [&folders](const std::string& name) { return folders.count(name) != 0; };
  const struct {
    const char* name;
    Args usual;  // as the system splits the line
    const char* line;
    Args chosen;
  } cases[] = {
      {"no quote left: the system's split",
       {"import", R"(C:\x\)", "s.csv"}, R"(import "C:\x\\" s.csv)", {"import", R"(C:\x\)", "s.csv"}},
      {"an existing folder before other arguments",
       {"import", R"(C:\data\a b" s.csv)"}, R"(import "C:\data\a b\" s.csv)", {"import", R"(C:\data\a b\)", "s.csv"}},
      {"an existing folder at the end",
       {"repair", R"(D:\co")"}, R"(repair "D:\co\")", {"repair", R"(D:\co\)"}},
      {"a folder that does not exist: the system's split, for the error",
       {"import", R"(C:\nosuch" s.csv)"}, R"(import "C:\nosuch\" s.csv)", {"import", R"(C:\nosuch" s.csv)"}},
      {"a quote written on purpose, no folder: the system's split",
       {R"(say "hi")"}, R"("say \"hi\"")", {R"(say "hi")"}},
      {"a quote written on purpose, no backslash at an end: the system's split",
       {R"(x "y)"}, R"("x \"y")", {R"(x "y)"}},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::ChooseArguments(c.usual, c.line, is_folder), c.chosen) << c.name;
}

// Blanks inside a quoted program name do not end it, and blanks after the name are dropped. The
// rest comes back raw, with its own quotes still in place for a later split.
TEST(CommandLineTest, AfterProgramName) {
  EXPECT_EQ(platform::AfterProgramName(R"("C:\Program Files\impvnd-cli.exe" import co)"), "import co");
  EXPECT_EQ(platform::AfterProgramName(R"(impvnd-cli.exe   "a b")"), R"("a b")");
  EXPECT_EQ(platform::AfterProgramName("impvnd-cli.exe"), "");
  // Without a closing quote the whole line counts as the program name.
  EXPECT_EQ(platform::AfterProgramName(R"("unclosed)"), "");
}

}  // namespace
