// The line parsers of both settings files and the value readers behind them.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "config/MyConfig.h"
#include "config/SettingsParse.h"
#include "platform/text.h"
#include "tests/config/TempFolder.h"

namespace {

using config::Settings;
using config::settings;

// Feeds single values and single lines to the parsers in memory and checks the setting each one
// should change. RunCases resets the process-wide settings before each case, then passes the lines
// in order to whichever parser it was given, so the user file and the installation file each have
// a table of the same shape. The two parsers differ in strictness: the user file needs its keys
// exactly as spelt and keeps blanks in values, while the installation file drops blanks and
// upper-cases ASCII letters first.
TEST(SettingIntegerTest, ReadsLikeTheSuite) {
  struct Case {
    const char* value;
    std::int32_t expected;
  };
  // Leading blanks are skipped, then come an optional sign and an optional hex mark: "$", "0x" or
  // "x". Junk after the digits ends the number and also loses the sign, so "-3x" gives 3. Decimal
  // digits stop before the one that would overflow 32 bits: 2147483648 gives 214748364. Hex may
  // fill all 32 bits and is then read as signed, so $FFFFFFFF is -1.
  const Case cases[] = {
      {"", 0},            {"42", 42},           {"  42", 42},        {"-3", -3},
      {"+7", 7},          {"42 ", 42},          {"-3x", 3},          {"abc", 0},
      {"$1F", 31},        {"0x1f", 31},         {"x10", 16},         {"X10", 16},
      {"-$10", -16},      {"$FFFFFFFF", -1},    {"12abc", 12},       {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},               {"2147483648", 214748364},
      {"15000000", 15000000},
  };
  for (const Case& c : cases) EXPECT_EQ(config::ParseSettingInteger(c.value), c.expected) << '"' << c.value << '"';
}

TEST(SettingIntegerTest, DigitsThreeTakesOneCharacterEach) {
  EXPECT_EQ(config::ParseSettingDigits3("101"), (config::Digits3{1, 0, 1}));
  EXPECT_EQ(config::ParseSettingDigits3("1"), (config::Digits3{1, 0, 0}));
  // Each position stands for itself: the "a" becomes 0 without shifting the 7, and the fourth
  // character is ignored. Missing positions are 0 as well.
  EXPECT_EQ(config::ParseSettingDigits3("9a7x"), (config::Digits3{9, 0, 7}));
}

// Each case starts from fresh settings, feeds its lines to one parser and checks one setting.
struct LineCase {
  const char* name;
  // Several lines are given where the order matters, such as a later value overriding an earlier
  // one or failing to.
  std::vector<std::string> lines;
  // A predicate rather than an expected value, because the settings under test have different
  // types.
  std::function<bool(const Settings&)> holds;
};

// Both parsers share this signature, so a plain function pointer is enough. A failed case is
// reported by name and the remaining ones still run.
void RunCases(const std::vector<LineCase>& cases, void (*parse)(const std::string&)) {
  for (const LineCase& c : cases) {
    // The parsers write into the shared settings; without the reset a value from one case could
    // satisfy or spoil the next.
    settings() = Settings{};
    for (const std::string& line : c.lines) parse(line);
    EXPECT_TRUE(c.holds(settings())) << c.name;
  }
}

class SettingsLineTest : public ::testing::Test {
 protected:
  testing_support::TempFolder folder_;  // puts the settings back afterwards
};

// The key must match whole and in upper case, with nothing between it and the "=". Blanks before
// the key are skipped, but those after the value belong to it. An empty value leaves the setting
// as it was, so a line cannot be used to clear a text.
TEST_F(SettingsLineTest, UserFileLines) {
  // How a flag treats an unknown word depends on its literal: keys compared with "1" or "TRUE"
  // turn off, while keys compared with "FALSE" turn on, so USEESCFORMENU=no means on. Short texts
  // are cut to their length, "YES" to "YE". Per-module keys go to the module's number less one:
  // _GL to slot 0, _AP to slot 2.
  RunCases(
      {
          {"plain text value", {"OPENCOMPANY_DIR=D:\\DATA"}, [](auto& s) { return s.OPENCOMPANY_DIR == "D:\\DATA"; }},
          {"leading blanks removed, trailing kept",
           {"   \tOPENCOMPANY_COMPANY=ACME  "},
           [](auto& s) { return s.OPENCOMPANY_COMPANY == "ACME  "; }},
          {"key with nothing after it leaves the setting",
           {"OPENCOMPANY_DIR=X", "OPENCOMPANY_DIR="},
           [](auto& s) { return s.OPENCOMPANY_DIR == "X"; }},
          {"key given twice: the later wins",
           {"OPENCOMPANY_COMPANY=A", "OPENCOMPANY_COMPANY=B"},
           [](auto& s) { return s.OPENCOMPANY_COMPANY == "B"; }},
          {"lower-case key is not recognised", {"lookandfeel=2"}, [](auto& s) { return s.LOOKANDFEEL == -1; }},
          {"comment line", {" ;LOOKANDFEEL=2"}, [](auto& s) { return s.LOOKANDFEEL == -1; }},
          {"blank inside the key is no match", {"LOOKANDFEEL =2"}, [](auto& s) { return s.LOOKANDFEEL == -1; }},
          {"integer", {"USER_COLOR_TYPE=3"}, [](auto& s) { return s.USER_COLOR_TYPE == 3; }},
          {"integer with trailing junk", {"OPENCOMPANY_COLPOSITION=250px"},
           [](auto& s) { return s.OPENCOMPANY_COLPOSITION == 250; }},
          {"flag against \"1\"", {"OPENCOMPANY_SELECT=1"}, [](auto& s) { return s.OPENCOMPANY_SELECT; }},
          {"flag against \"1\" is case- and text-exact", {"OPENCOMPANY_SELECT=TRUE"},
           [](auto& s) { return !s.OPENCOMPANY_SELECT; }},
          {"\"1\"-flag turned off", {"SHOWTIPONSTART=0"}, [](auto& s) { return !s.SHOWTIPONSTART; }},
          {"\"TRUE\"-flag", {"REPORTDISPLAYZERO=TRUE"}, [](auto& s) { return s.REPORTDISPLAYZERO; }},
          {"\"TRUE\"-flag is case-sensitive here", {"REPORTDISPLAYZERO=true"},
           [](auto& s) { return !s.REPORTDISPLAYZERO; }},
          {"\"FALSE\"-compared key off", {"APS_USBONLY=FALSE"}, [](auto& s) { return !s.APS_USBONLY; }},
          {"\"FALSE\"-compared key on for anything else", {"USEESCFORMENU=FALSE", "USEESCFORMENU=no"},
           [](auto& s) { return s.USEESCFORMENU; }},
          {"short text 2", {"NETWORK=YES"}, [](auto& s) { return s.NETWORK == "YE"; }},
          {"short text 8", {"AUTOCHECKUPDATE=2024010112"}, [](auto& s) { return s.AUTOCHECKUPDATE == "20240101"; }},
          {"heap digit", {"FREEHEAP=3"}, [](auto& s) { return s.FREEHEAP == "3" && s.HeapReserve == 50000; }},
          {"heap digit out of range is kept but chooses nothing", {"FREEHEAP=9"},
           [](auto& s) { return s.FREEHEAP == "9" && s.HeapReserve == 0; }},
          {"digits 3", {"BI_PRINTINV_DEFAULT=101"}, [](auto& s) { return s.BI_PRINTINV_DEFAULT == config::Digits3{1, 0, 1}; }},
          {"report date format 1 is stored as 2", {"REPORTDATEFORMAT=1"}, [](auto& s) { return s.REPORTDATEFORMAT == 2; }},
          {"report date format 3", {"REPORTDATEFORMAT=3"}, [](auto& s) { return s.REPORTDATEFORMAT == 3; }},
          {"per-module key of module 1", {"BACKGROUND_TYPE_GL=4", "BACKGROUND_TYPE_AP=9"},
           [](auto& s) { return s.BACKGROUND_TYPE[0] == 4 && s.BACKGROUND_TYPE[2] == 1; }},
          {"per-module keys with a common start", {"BACKGROUND_POSITION_FITWIDTH_GL=0", "BACKGROUND_POSITION_GL=2"},
           [](auto& s) { return !s.BACKGROUND_POSITION_FITWIDTH[0] && s.BACKGROUND_POSITION[0] == 2; }},
          {"payroll variant is not read by this program", {"OPENCOMPANY_DIR_PR=P", "OPENCOMPANY_DIR_POS=Q"},
           [](auto& s) { return s.OPENCOMPANY_DIR.empty(); }},
          {"custom colour goes to scheme 6", {"CUSTOM_GRID_COLOR=15000000"},
           [](auto& s) { return config::SchemeColor(s.Colors.GridColor, 6) == 15000000u; }},
          {"installation key in the user file is no match", {"SAVEMODE=TRUE"}, [](auto& s) { return !s.SAVEMODE; }},
      },
      config::ParseUserSettingsLine);
}

TEST_F(SettingsLineTest, PayrollModuleReadsThePayrollVariant) {
  // Set before any line is parsed, because the module decides which spelling of a key is accepted.
  // With 7 the _PR keys are read, which the default module ignores.
  settings().ModuleIndex = 7;
  config::ParseUserSettingsLine("OPENCOMPANY_DIR=PLAIN");
  config::ParseUserSettingsLine("OPENCOMPANY_DIR_PR=PAYROLL");
  config::ParseUserSettingsLine("BACKGROUND_TYPE_PR=3");
  EXPECT_EQ(settings().OPENCOMPANY_DIR, "PAYROLL");
  // Module 7 uses slot 6, as the slots count from 0.
  EXPECT_EQ(settings().BACKGROUND_TYPE[6], 3);
}

// Blanks are removed and letters upper-cased across the whole line, before key and value are told
// apart. "  WS NUMBER = 1 2 " thus becomes WSNUMBER=12, and text values lose their blanks and
// lower case too.
TEST_F(SettingsLineTest, InstallFileLines) {
  // One-way flags react to a single literal and ignore the rest, so a later line cannot undo them.
  // SAVEMODE is not one of these: another value turns it off again. DECOFAMOUNT_IC is cut to a
  // byte, 258 - 256 = 2. For the branch keys 0 to 9 is stored as given, -1 sets BranchNoFillZero
  // with a 0, and 12 gives a plain 0.
  RunCases(
      {
          {"SAVEMODE=true in lower case turns save mode on", {"SAVEMODE=true"}, [](auto& s) { return s.SAVEMODE; }},
          {"SAVEMODE=1", {"SAVEMODE=1"}, [](auto& s) { return s.SAVEMODE; }},
          {"SAVEMODE other value turns it off", {"SAVEMODE=TRUE", "SAVEMODE=yes"}, [](auto& s) { return !s.SAVEMODE; }},
          {"lower-case key recognised", {"wsnumber=12"}, [](auto& s) { return s.WSNUMBER == 12; }},
          {"blanks anywhere removed", {"  WS NUMBER = 1 2 "}, [](auto& s) { return s.WSNUMBER == 12; }},
          {"blanks inside a text value vanish", {"BALANCESHEET_NAME=my sheet"},
           [](auto& s) { return s.BALANCESHEET_NAME == "MYSHEET"; }},
          {"key with nothing after it", {"WSNUMBER=7", "WSNUMBER= "}, [](auto& s) { return s.WSNUMBER == 7; }},
          {"comment after blanks", {"  ;WSNUMBER=7"}, [](auto& s) { return s.WSNUMBER == 1; }},
          {"one-way flag set by its literal", {"AUDITTRAILOFF=true"}, [](auto& s) { return s.AUDITTRAILOFF; }},
          {"one-way flag not reset by another value", {"AUDITTRAILOFF=TRUE", "AUDITTRAILOFF=FALSE"},
           [](auto& s) { return s.AUDITTRAILOFF; }},
          {"one-way flag on \"FALSE\"", {"DESCOFINVOICESHOWZERO=false"}, [](auto& s) { return !s.DESCOFINVOICESHOWZERO; }},
          {"one-way flag on \"2\"", {"KTB_USEFORMATTYPE=2"}, [](auto& s) { return s.KTB_USEFORMATTYPE; }},
          {"byte keeps the low 8 bits", {"DECOFAMOUNT_IC=258"}, [](auto& s) { return s.DECOFAMOUNT_IC == 2; }},
          {"branch digits 0 to 9", {"BRANCHFILLZERO=7"}, [](auto& s) { return s.BRANCHFILLZERO == 7 && !s.BranchNoFillZero; }},
          {"branch -1", {"BRANCHNOFILLZERO=-1"}, [](auto& s) { return s.BRANCHFILLZERO == 0 && s.BranchNoFillZero; }},
          {"branch out of range", {"BRANCHFILLZERO=12"}, [](auto& s) { return s.BRANCHFILLZERO == 0 && !s.BranchNoFillZero; }},
          {"key given twice", {"WSNUMBER=3", "WSNUMBER=4"}, [](auto& s) { return s.WSNUMBER == 4; }},
      },
      config::ParseInstallSettingsLine);
}

TEST_F(SettingsLineTest, UserdrvIniChoosesTheListFile) {
  struct Case {
    const char* line;
    const char* file;
    std::int32_t capacity;
  };
  // A value has to pass two tests: it must lie from "2" to "9" in text order, and it must be one
  // to four digits. It then becomes part of the file name, and the capacity is a hundred times the
  // number, so 25 gives 2500. A refused value leaves the defaults, USERDRV.INI and 90.
  const Case cases[] = {
      {"USERDRV_INI=1", "USERDRV.INI", 90},        // below "2": ignored
      {"USERDRV_INI=9", "USERDRV9.INI", 900},
      {"USERDRV_INI=2", "USERDRV2.INI", 200},
      {"USERDRV_INI=25", "USERDRV25.INI", 2500},   // "25" lies between "2" and "9" in text order
      {"USERDRV_INI=90", "USERDRV.INI", 90},       // "90" does not
      {"USERDRV_INI=0", "USERDRV.INI", 90},
      {"userdrv_ini = 5", "USERDRV5.INI", 500},    // blanks and case do not matter in this file
      {"USERDRV_INI=3/../x", "USERDRV.INI", 90},   // not digits: would leave the list folder
      {"USERDRV_INI=2A", "USERDRV.INI", 90},
      {"USERDRV_INI=299999", "USERDRV.INI", 90},   // more than four digits
  };
  for (const Case& c : cases) {
    // Needed because a refused value changes nothing: without it "90" would still show the
    // USERDRV25.INI of the case before.
    settings() = Settings{};
    config::ParseInstallSettingsLine(c.line);
    EXPECT_EQ(settings().ListFileName, c.file) << c.line;
    EXPECT_EQ(settings().ListCapacity, c.capacity) << c.line;
  }
}

TEST_F(SettingsLineTest, ThaiTextIsKeptAsCodePageBytes) {
  // The literal is UTF-8 in this source, while the settings hold code page 874, so it is converted
  // before it is used as input and as expected value.
  const std::string name = platform::Utf8ToCp874("บริษัท ทดสอบ จำกัด");
  config::ParseUserSettingsLine("OPENCOMPANY_COMPANY=" + name);
  EXPECT_EQ(settings().OPENCOMPANY_COMPANY, name);
  // The installation file upper-cases ASCII letters only.
  config::ParseInstallSettingsLine("BALANCESHEET_NAME=ab" + platform::Utf8ToCp874("งบ"));
  // Thai letters lie above the ASCII range in this code page, so upper-casing by byte value must
  // pass them by; only "ab" changes.
  EXPECT_EQ(settings().BALANCESHEET_NAME, "AB" + platform::Utf8ToCp874("งบ"));
}

}  // namespace
