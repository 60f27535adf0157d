// The question before writing as the sheet makes it: the first rows under
// the fields they fill, the warnings with their counts, and No as the
// default answer when the header row is unlike the template's.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "app/ImportQuestion.h"
#include "app/SheetDates.h"
#include "app/SheetPreview.h"
#include "datasets/Conversions.h"
#include "platform/text.h"
#include "ui/ScriptedUi.h"

namespace {

namespace fs = std::filesystem;

// Turns the UTF-8 literals of this source into CP874, the encoding the sheet is written in; the
// question comes back in CP874 too and is converted the other way before it is compared.
std::string Cp(const std::string& utf8) { return platform::Utf8ToCp874(utf8); }

// Runs every cell through app::ReadSheetDate and checks both the form it recognises and the value
// it would store. Two-digit years are of the Buddhist era, so 2024 and 2567 both end as 67 (2024 +
// 543 = 2567).
TEST(SheetDateTest, FormsSpreadsheetsWrite) {
  using Kind = app::SheetDate::Kind;
  struct Case {
    const char* cell;
    Kind kind;
    // Year, month, day with two digits each: 5 January 2567 is "670105".
    const char* stored;  // "" for none
  };
  // The rows around 2400 fix where the era changes: 2399 still counts as Christian and gives 2942,
  // stored as 42, while 2400 is taken as Buddhist already and gives 00. The 29 February rows fix
  // the leap year check after conversion: 2567 is 2024, a leap year, so it passes, and 2023 does
  // not.
  const Case cases[] = {
      {"05/01/67", Kind::kDisplayDate, "670105"},
      {"5/1/67", Kind::kShortForm, "670105"},
      {"05/1/67", Kind::kShortForm, "670105"},
      {"5/01/67", Kind::kShortForm, "670105"},
      {"5/1/2024", Kind::kFourDigitYear, "670105"},   // Christian era
      {"05/01/2567", Kind::kFourDigitYear, "670105"},  // Buddhist era
      {"29/02/2024", Kind::kFourDigitYear, "670229"},
      {"29/02/2567", Kind::kFourDigitYear, "670229"},
      {"31/12/2399", Kind::kFourDigitYear, "421231"},  // 2399 + 543 = 2942
      {"1/1/2400", Kind::kFourDigitYear, "000101"},
      {"", Kind::kEmpty, ""},
      // The suite's own rule: 8 bytes moved as they stand, others none.
      {"12:30:45", Kind::kOther, "123045"},
      {"31/02/67", Kind::kOther, "670231"},
      {"12/25/67", Kind::kOther, "672512"},
      {"29/02/2023", Kind::kOther, ""},
      {"2024-01-05", Kind::kOther, ""},
      {"5.1.2024", Kind::kOther, "2024.1.5"},
      {"5/1/124", Kind::kOther, ""},
      {"5/1", Kind::kOther, ""},
      {"/1/67", Kind::kOther, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cell);
    const app::SheetDate date = app::ReadSheetDate(c.cell);
    EXPECT_EQ(date.kind, c.kind);
    const std::string expected = c.stored;
    // An empty literal stands for "no value", which is different from a stored empty string, so
    // the optional itself is checked.
    if (expected.empty()) {
      EXPECT_FALSE(date.stored.has_value());
    } else if (c.kind == Kind::kOther) {
      // Cells of no known form must get exactly what datasets::ToStoredDate makes of them, so the
      // result is compared with that function; here the literal just tells that a value is
      // expected.
      EXPECT_EQ(date.stored, datasets::ToStoredDate(c.cell));
    } else {
      EXPECT_EQ(date.stored, expected);
    }
  }
}

// Gives a test its own folder and a fixed "today", because the expected texts contain that date
// and the distance of years from it.
class SheetPreviewTest : public ::testing::Test {
 protected:
  SheetPreviewTest() {
    folder_ = fs::temp_directory_path() / ("impvnd_preview_" + std::to_string(std::random_device{}()));
    fs::create_directories(folder_);
    // SetDateSource hands back the source it replaces; it is kept so that the destructor can put
    // it back and later tests in the process see their own date again.
    previous_ = datasets::SetDateSource([] { return datasets::MakeDate(2025, 6, 15); });  // 15/06/68
  }
  ~SheetPreviewTest() override {
    datasets::SetDateSource(previous_);
    std::error_code ignored;
    // The overload with an error code is used so that a folder that can't be removed doesn't throw
    // out of the destructor.
    fs::remove_all(folder_, ignored);
  }
  // The question a window program asks for `sheet` (UTF-8 lines, CR LF).
  ui::ScriptedUi::Question Ask(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const std::string& l : lines) bytes += Cp(l) + "\r\n";
    const std::string path = (folder_ / "sheet.csv").string();
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before PrepareImport reads it. Truncation matters because all cases of a test share this
    // path.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    ui::ScriptedUi ui;
    ui::ScopedUi installed(ui);
    app::SheetGrid grid;
    const app::BeforeImport before = app::PrepareImport(grid, {path, "co", "/co", 0});
    // No answer is queued, and the question is expected to end as declined. If the sheet was
    // refused earlier, the gate differs and the load message tells why.
    EXPECT_EQ(before.gate, app::BeforeImport::Gate::kDeclined) << platform::Cp874ToUtf8(before.load.message);
    // Guards the index below; an empty question then fails the text checks in the caller.
    if (ui.questions().size() != 1) return {};
    return ui.questions()[0];
  }

  fs::path folder_;
  datasets::DateSource previous_;
};

// Fifteen columns, A to O. The letters in the expected texts follow from this order: K, N and O
// are the dates, M is the amount, H the vendor type.
const char* kTemplateHeader =
    "รหัสเจ้าหนี้,ชื่อเจ้าหนี้/ร้านค้า,ข้อความ 2,ข้อความ 3,ข้อความ 4,ข้อความ 5,ข้อความ 6,ประเภทเจ้าหนี้,ข้อความสั้น 8,"
    "จำนวนเต็ม 9,วันที่ 10 วว/ดด/ปป พ.ศ.,จำนวนเต็ม 11,จำนวนเงิน 12,วันที่ 13 วว/ดด/ปป พ.ศ.,วันที่ 14 วว/ดด/ปป พ.ศ.";

// Each case writes one sheet, takes the question it leads to and looks for fragments of it, so the
// wording between the fragments can change without breaking the test.
TEST_F(SheetPreviewTest, TheQuestionShowsTheRowsAndEveryWarningWithItsCount) {
  struct Case {
    const char* name;
    std::vector<std::string> sheet;
    // The kind of box: ui::kQuestionWarning where the headers don't fit the template,
    // ui::kQuestion where just the cells give cause for a remark.
    int kind;
    std::vector<std::string> present;  // each in the question (UTF-8)
    std::vector<std::string> absent;
  };
  // The counts can be traced in the sheets. In the customer's layout six letters are listed and
  // "..." stands for the other two of eight. In the date case K2, N2 and O2 are the three readable
  // cells, K3 and N4 the two unreadable ones, and N3 is year 2524, 44 years from 2568 and so
  // beyond 30. In the code case "0012" and "145" are all digits, while "1E+15" counts with the
  // exponents, together with I2.
  const std::vector<Case> cases = {
      {"the template's own sheet",
       {kTemplateHeader, "V0001,บริษัท ตัวอย่าง จำกัด,ข้อความ,ข้อความ,ข้อความ,ข้อความ,ข้อความ,1,ข้อความสั้น,30,15/01/68,0,"
                         "1500.00,15/01/68,31/12/68"},
       ui::kQuestion,
       {"ข้อมูล 1 แถวแรก (แถว 2) จะบันทึกลงช่องดังนี้:\n  A รหัสเจ้าหนี้: \"V0001\"\n",
        "  M จำนวนเงิน 12: \"1500.00\" -> 1500\n"},
       {"ข้อควรตรวจ:", "[หัวคอลัมน์ในแฟ้ม"}},
      {"a customer's own layout",
       {"รหัส,ชื่อ,ที่อยู่,โทรศัพท์,อีเมล,วงเงินเครดิต,ผู้ติดต่อ,ประเภท,เลขผู้เสียภาษี,เครดิต,วันที่,ส่วนลด,จำนวนเงิน",
        "V01,ร้านหนึ่ง,1 ถนนหนึ่ง,02-111,a@b.c,\"50,000.00\",คุณเอ,2,,30,,,",
        "V02,ร้านสอง,2 ถนนสอง,02-222,b@c.d,\"10,000.00\",คุณบี,1,,30,,,"},
       ui::kQuestionWarning,
       {"  A รหัสเจ้าหนี้ [หัวคอลัมน์ในแฟ้ม \"รหัส\"]: \"V01\" | \"V02\"\n",
        "  C ข้อความ 2 [หัวคอลัมน์ในแฟ้ม \"ที่อยู่\"]: \"1 ถนนหนึ่ง\" | \"2 ถนนสอง\"\n",
        "  หัวคอลัมน์ที่เป็นเพียงส่วนหนึ่งของหัวคอลัมน์ในแม่แบบ 3 คอลัมน์ (A, B, H)",
        "  หัวคอลัมน์ที่ไม่ตรงกับแม่แบบ 8 คอลัมน์ (C, D, E, F, G, I, ...)",
        "  F ข้อความ 5 [หัวคอลัมน์ในแฟ้ม \"วงเงินเครดิต\"]: \"50,000.00\" | \"10,000.00\"\n",
        "(ปุ่มเริ่มต้นคือ No)"},
       {}},
      {"a header that belongs to another column",
       {"รหัสเจ้าหนี้,ชื่อเจ้าหนี้/ร้านค้า,ข้อความ 2,จำนวนเงิน 12,ข้อความ 4,ข้อความ 5,ข้อความ 6,ประเภทเจ้าหนี้,ข้อความสั้น 8,"
        "จำนวนเต็ม 9,วันที่ 10 วว/ดด/ปป พ.ศ.,จำนวนเต็ม 11,ข้อความ 3,วันที่ 13 วว/ดด/ปป พ.ศ.,วันที่ 14 วว/ดด/ปป พ.ศ.",
        "V01,one"},
       ui::kQuestionWarning,
       {"  หัวคอลัมน์ที่เป็นของคอลัมน์อื่นในแม่แบบ 2 คอลัมน์ (D, M): คอลัมน์อาจอยู่ผิดที่\n"},
       {"หัวคอลัมน์ที่ไม่ตรงกับแม่แบบ"}},
      {"dates as spreadsheets write them",
       {kTemplateHeader, "V01,one,,,,,,,,,5/1/2024,,,05/01/2567,1/2/67",
        "V02,two,,,,,,,,,2024-01-05,,,05/01/24,", "V03,three,,,,,,,,,15/01/68,,,12:30:45,"},
       ui::kQuestion,
       {"  K วันที่ 10 วว/ดด/ปป พ.ศ.: \"5/1/2024\" -> 05/01/67 | \"2024-01-05\" -> วันนี้ 15/06/68 | \"15/01/68\"\n",
        "  วันที่ที่ไม่ได้เขียนแบบ วว/ดด/ปป แต่อ่านเป็นวันที่ได้ 3 ช่อง (เช่น แถว 2 คอลัมน์ K \"5/1/2024\" บันทึกเป็น 05/01/67)",
        "  วันที่ที่อ่านไม่ได้ 2 ช่อง (เช่น แถว 3 คอลัมน์ K \"2024-01-05\" บันทึกเป็น วันนี้ 15/06/68)",
        "  วันที่ที่ปีห่างจากปีนี้เกิน 30 ปี 1 ช่อง (เช่น แถว 3 คอลัมน์ N \"05/01/24\" บันทึกเป็น พ.ศ. 2524)"},
       {"(ปุ่มเริ่มต้นคือ No)"}},
      {"codes a spreadsheet made numbers of",
       {kTemplateHeader, "0012,one,,,,,,,1.23457E+12", "145,two", "1E+15,three", "A7,four"},
       ui::kQuestion,
       {"  รหัสเจ้าหนี้ที่เป็นตัวเลขล้วน 2 แถว (เช่น แถว 2 คอลัมน์ A \"0012\")",
        "  ข้อความที่โปรแกรมตารางคำนวณเปลี่ยนเป็นเลขยกกำลัง 2 ช่อง (เช่น แถว 2 คอลัมน์ I \"1.23457E+12\")"},
       {"รหัสที่บริษัทนี้มีอยู่แล้ว"}},
      {"an amount with the separators of another country",
       {kTemplateHeader, "V01,one,,,,,,,,,,,\"1.234,56\""},
       ui::kQuestion,
       {"คอลัมน์ M ของแถว 2 \"1.234,56\" ไม่ใช่ตัวเลข (มีตัวคั่นหลักพันอยู่หลังจุดทศนิยม)",
        "  M จำนวนเงิน 12: \"1.234,56\" -> ไม่ใช่ตัวเลข\n"},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ui::ScriptedUi::Question q = Ask(c.sheet);
    const std::string text = platform::Cp874ToUtf8(q.text);
    EXPECT_EQ(q.kind, c.kind) << text;
    for (const std::string& p : c.present) EXPECT_NE(text.find(p), std::string::npos) << p << "\n" << text;
    for (const std::string& a : c.absent) EXPECT_EQ(text.find(a), std::string::npos) << a << "\n" << text;
    // The prompt must be the last line. Without any line break rfind gives npos, and npos + 1
    // wraps to 0, so the whole text is compared.
    EXPECT_EQ(text.substr(text.rfind('\n') + 1), "ต้องการนำเข้าหรือไม่?");
  }
}

}  // namespace
