// The text, number and date conversions of the suite's records.
#include "datasets/Conversions.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "datasets/VendorRecord.h"
#include "tests/datasets/company_folder.h"

namespace {

using datasets::CutText;
using datasets::DateToText;
using datasets::IntToText;
using datasets::MakeDate;
using datasets::NameKeyForm;
using datasets::PadOrCut;
using datasets::SwapLeadingVowel;
using datasets::TextToInt;
using datasets::ToStoredDate;
using datasets::UpperAscii;
using datasets_test::Thai;

// Every result as text: a number as its decimal text, a stored date that
// leaves the field alone as "<unchanged>".
std::string Stored(std::string_view text) { return ToStoredDate(text).value_or("<unchanged>"); }
// The expected results show two rules of TextToInt. Text after the number ends the reading and
// drops the sign, so "-3x" gives 3 while "-3" gives -3. Values out of range are held at the 32-bit
// limits, and with both rules together "-99999999999x" gives 2147483647.
std::string Int(std::string_view text) { return std::to_string(TextToInt(text)); }
// Builds key 2 by way of a real record, so setting the name and building the key are tested
// together. The first space is dropped, a leading vowel changes places with the consonant after
// it, and the result is cut or padded to 30 bytes. A name of two 6-byte words with a space between
// them gives 12 bytes and 18 spaces.
std::string Key2(const std::string& name) {
  datasets::VendorRecord record;
  record.SetVendorName(name);
  return datasets::BuildVendorKey(record.bytes(), 2);
}

// One row of the table. All results are compared as text, so conversions with different return
// types fit in the same list.
struct ConversionCase {
  const char* name;
  // Run inside the test body and not while the table is built, so a conversion that throws fails
  // its own case.
  std::function<std::string()> run;
  std::string expected;
};

// A std::function has no readable value, so the name identifies the case in the output.
void PrintTo(const ConversionCase& c, std::ostream* os) { *os << c.name; }

// Dates are shown with the Buddhist era year, which is 543 ahead: 2024 becomes 2567 and prints as
// 67, and 1957 becomes 2500 and prints as 00. ToStoredDate moves bytes by position without
// checking them: "05/01/67" gives "67", "01", "05". "5/1/2024" is also 8 bytes long, so its pieces
// are "24", "/2" and "5/". With colons the pieces keep their order, as in "102030".
const ConversionCase kCases[] = {
    {"UpperAscii leaves Thai and signs", [] { return UpperAscii(Thai("ab-ก1z")); }, Thai("AB-ก1Z")},
    {"PadOrCut pads Thai with spaces", [] { return PadOrCut(Thai("กข"), 5); }, Thai("กข") + "   "},
    {"PadOrCut cuts", [] { return PadOrCut("abcdef", 3); }, "abc"},
    {"PadOrCut of nothing", [] { return PadOrCut("", 2); }, "  "},
    {"CutText cuts", [] { return CutText("abcdef", 4); }, "abcd"},
    {"CutText never pads", [] { return CutText("ab", 4); }, "ab"},

    {"DateToText 5 January 2024", [] { return DateToText(MakeDate(2024, 1, 5)); }, "05/01/67"},
    {"DateToText 29 February 2000", [] { return DateToText(MakeDate(2000, 2, 29)); }, "29/02/43"},
    {"DateToText 31 December 1999", [] { return DateToText(MakeDate(1999, 12, 31)); }, "31/12/42"},
    {"DateToText era year ending 00", [] { return DateToText(MakeDate(1957, 3, 1)); }, "01/03/00"},
    {"DateToText day 0", [] { return DateToText(0); }, "30/12/42"},
    {"DateToText null date", [] { return DateToText(datasets::NullDate); }, ""},

    {"ToStoredDate empty", [] { return Stored(""); }, ""},
    {"ToStoredDate dd/mm", [] { return Stored("05/01"); }, "0105"},
    {"ToStoredDate dd/mm/yy", [] { return Stored("05/01/67"); }, "670105"},
    {"ToStoredDate hh:mm:ss", [] { return Stored("10:20:30"); }, "102030"},
    {"ToStoredDate moves without checking", [] { return Stored("ab/cd/ef"); }, "efcdab"},
    {"ToStoredDate 8 bytes of a 4-digit year", [] { return Stored("5/1/2024"); }, "24/25/"},
    {"ToStoredDate looks at 8 bytes only", [] { return Stored("05/01/2567"); }, "250105"},
    {"ToStoredDate 6 bytes", [] { return Stored("5/1/67"); }, "<unchanged>"},
    {"ToStoredDate 1 byte", [] { return Stored("5"); }, "<unchanged>"},
    {"ToStoredDate 4 bytes", [] { return Stored("5/01"); }, "<unchanged>"},
    {"ToStoredDate 7 bytes", [] { return Stored("05/1/67"); }, "<unchanged>"},

    {"TextToInt empty", [] { return Int(""); }, "0"},
    {"TextToInt leading spaces", [] { return Int("  42"); }, "42"},
    {"TextToInt trailing space", [] { return Int("42 "); }, "42"},
    {"TextToInt negative", [] { return Int("-3"); }, "-3"},
    {"TextToInt stopped early drops the sign", [] { return Int("-3x"); }, "3"},
    {"TextToInt hex with $", [] { return Int("$1F"); }, "31"},
    {"TextToInt hex with 0x and sign", [] { return Int("-0x1f"); }, "-31"},
    {"TextToInt hex with X", [] { return Int("X10"); }, "16"},
    {"TextToInt thousands", [] { return Int("1,250"); }, "1250"},
    {"TextToInt commas anywhere", [] { return Int("-1,2,3"); }, "-123"},
    {"TextToInt words after", [] { return Int("15 days"); }, "15"},
    {"TextToInt letters only", [] { return Int("abc"); }, "0"},
    {"TextToInt sign only", [] { return Int("-"); }, "0"},
    {"TextToInt prefix only", [] { return Int("$"); }, "0"},
    {"TextToInt space after sign", [] { return Int("- 7"); }, "0"},
    {"TextToInt plus", [] { return Int("+7"); }, "7"},
    {"TextToInt largest", [] { return Int("2147483647"); }, "2147483647"},
    {"TextToInt smallest", [] { return Int("-2147483648"); }, "-2147483648"},
    {"TextToInt too large is held", [] { return Int("99999999999"); }, "2147483647"},
    {"TextToInt too small is held", [] { return Int("-99999999999"); }, "-2147483648"},
    {"TextToInt too large, stopped early", [] { return Int("-99999999999x"); }, "2147483647"},
    {"TextToInt hex too large is held", [] { return Int("$FFFFFFFFFF"); }, "2147483647"},

    {"IntToText zero", [] { return IntToText(0); }, "0"},
    {"IntToText negative", [] { return IntToText(-1250); }, "-1250"},
    {"IntToText smallest", [] { return IntToText(-2147483647 - 1); }, "-2147483648"},

    {"SwapLeadingVowel sara e", [] { return SwapLeadingVowel(Thai("เก")); }, Thai("กเ")},
    {"SwapLeadingVowel sara ae", [] { return SwapLeadingVowel(Thai("แสง")); }, Thai("สแง")},
    {"SwapLeadingVowel sara ai maimuan", [] { return SwapLeadingVowel(Thai("ใบไม้")); }, Thai("บใไม้")},
    {"SwapLeadingVowel sara ai maimalai", [] { return SwapLeadingVowel(Thai("ไก่")); }, Thai("กไ่")},
    {"SwapLeadingVowel not sara o", [] { return SwapLeadingVowel(Thai("โชค")); }, Thai("โชค")},
    {"SwapLeadingVowel lone vowel", [] { return SwapLeadingVowel(Thai("เ")); }, Thai("เ")},
    {"SwapLeadingVowel consonant first", [] { return SwapLeadingVowel(Thai("กเ")); }, Thai("กเ")},
    {"SwapLeadingVowel cuts to 80", [] { return SwapLeadingVowel(std::string(90, 'a')); }, std::string(80, 'a')},

    {"NameKeyForm drops the first space only", [] { return NameKeyForm("a b c"); }, "ab c"},
    {"NameKeyForm leading space", [] { return NameKeyForm(Thai(" เก")); }, Thai("กเ")},
    {"NameKeyForm cuts the name to 80 first", [] { return NameKeyForm(std::string(79, 'a') + " " + Thai("เก")); },
     std::string(79, 'a')},

    {"key 2 of two Thai words", [] { return Key2(Thai("แสงทอง การค้า")); }, Thai("สแงทองการค้า") + std::string(18, ' ')},
    {"key 2 without a space", [] { return Key2(Thai("ใบไม้")); }, Thai("บใไม้") + std::string(25, ' ')},
    {"key 2 keeps sara o", [] { return Key2(Thai("โชคดี")); }, Thai("โชคดี") + std::string(25, ' ')},
    {"key 2 cuts to 30", [] { return Key2("ABCDEFGHIJ KLMNOPQRSTUVWXYZ0123456789"); },
     "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123"},
};

// Needs no company folder, because the conversions in the table work on values in memory.
class ConversionTable : public ::testing::TestWithParam<ConversionCase> {};

// The name is added to the message because the generated test name has lost its spaces and signs.
TEST_P(ConversionTable, GivesTheSuitesResult) {
  EXPECT_EQ(GetParam().run(), GetParam().expected) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(Conversions, ConversionTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ConversionCase>& info) {
                           std::string name;
                           for (const char* c = info.param.name; *c != '\0'; ++c) {
                             // Each character that is not a letter or digit becomes an underscore,
                             // so "TextToInt hex with $" ends in two of them. Two case names that
                             // differ just in such characters would clash, and GoogleTest requires
                             // unique names. The cast is needed because isalnum is undefined for
                             // negative char values.
                             name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                           }
                           return name;
                         });

// Sets the date source directly, without the fixture, and so has to put the earlier one back
// itself.
TEST(TodayTest, ComesFromTheInstalledSourceUntilTheClockIsRestored) {
  // The source returned here is the one in place before the test, and it is kept for the restore
  // below.
  const auto previous = datasets::SetDateSource([] { return MakeDate(2024, 1, 5); });
  EXPECT_EQ(datasets::TodayText(), "05/01/67");
  // The returned source is ignored on purpose: it is the first test date, not the one to restore.
  // The year 2023 becomes 2566, hence 66.
  datasets::SetDateSource([] { return MakeDate(2023, 12, 31); });
  EXPECT_EQ(datasets::TodayText(), "31/12/66");
  datasets::SetDateSource(previous);
  // The restored source gives a day that the test cannot know, so the checks cover the shape of
  // the text: eight characters with a slash in third place.
  EXPECT_EQ(datasets::TodayText().size(), 8u);
  EXPECT_EQ(datasets::TodayText()[2], '/');
}

}  // namespace
