/*
 * Turns a text's identifier into a finished line in English or Thai, from a table compiled into
 * the program. A call to Say uses the Text value as the row's index, takes the English or the Thai
 * pattern from that row, and has Fill put the arguments in place of the numbered markers. The
 * lookup has no check at run time; two compile-time assertions after the table keep rows and
 * identifiers in step instead. The only state that changes is the current language, which the
 * first use takes from the platform and SetLanguage replaces. Nothing is printed here: callers get
 * strings of their own.
 */
#include "ui/CommandLineTexts.h"

#include <array>

#include "impvnd_version.h"
#include "platform/console.h"

namespace ui::cli {
namespace {

// A row of the table. It is a plain aggregate of an identifier and two pointers to string
// literals, so the whole table can be a compile-time constant that the assertions below can read.
// The literals live as long as the program, so nothing is allocated or freed for a row.
struct Entry {
  // The lookup in Say never reads this field, since it goes by the row's position. It is here so
  // that RowsInOrder can prove that the position and the identifier agree.
  Text text;
  // Spaces and line ends are part of the pattern. The three long help texts end with a line break
  // and the other rows do not. Some rows are fragments to be joined to other text, such as
  // "Confirm: " with its trailing space, " [Yes]" with its leading one and the key counts that
  // begin with a comma; trimming them would run the words together.
  const char* english;
  // The markers must carry the same numbers as in the English, because both patterns get the same
  // argument list; their order in the sentence is free. The assertions compare only `text`, so a
  // row written without its Thai still compiles and leaves a null pointer here. Fill's pattern
  // must not be made from a null pointer, so each row needs both strings.
  const char* thai;
};

// One row a text: the English and the Thai beside each other, so that a text
// added in one language is seen to be missing in the other.
constexpr Entry kTexts[] = {
    {Text::kCliHelp,
     "usage: impvnd-cli import [--dry-run] COMPANY_DIR SHEET [--report FILE] [--yes]\n"
     "                         [--restore-saved]\n"
     "       impvnd-cli repair COMPANY_DIR\n"
     "       impvnd-cli undo [--dry-run] COMPANY_DIR UNDO_FILE [--yes]\n"
     "       impvnd-cli template FILE\n"
     "       impvnd-cli --version\n"
     "\n"
     "Imports the vendors of SHEET (comma-separated, code page 874, UTF-8 or UTF-16,\n"
     "the header row naming the vendor code, name and type in columns 0, 1 and 7, at\n"
     "least 12 columns) into the accounts-payable files of the company in COMPANY_DIR,\n"
     "as the window program's \"Import\" does, and prints a summary of the rows.\n"
     "\n"
     "  --dry-run        change no file of the company: tell what an import would\n"
     "                   do now\n"
     "  --report FILE    write what happened to every row to FILE (CSV, UTF-8):\n"
     "                   columns row, code, name, outcome, record, detail; FILE is\n"
     "                   a new file or an earlier report of this program\n"
     "  --yes            answer Yes to the lock question (go on waiting when\n"
     "                   another program has held a file for 20 seconds; a lock\n"
     "                   still held after another 20 seconds ends with exit code 3);\n"
     "                   without it: No\n"
     "  --restore-saved  answer Yes to the recovery question: move the files left\n"
     "                   by an interrupted repair (.SAV, .IX~) back in place of the\n"
     "                   data and index files; without it: No. A restored pair that\n"
     "                   does not fit together is refused (exit code 3)\n"
     "\n"
     "exit codes:\n"
     "  0  done\n"
     "  1  sheet rejected (unreadable, wrong header, or a non-number in column 12\n"
     "     of a row to add: the rows before it stay added), or a wrong command line\n"
     "  2  company directory unusable (missing, no \"APINFO.DAT\"), or another\n"
     "     program of the suite holds the single-run guard\n"
     "  3  engine failure (a file could not be opened, created, changed or\n"
     "     written back at the end: the run stops at the row that failed, the\n"
     "     rows before it stay added)\n"
     "  4  ended by a No (recovery of repair files, or a lock conflict), or a\n"
     "     header row unlike the template's without --yes (nothing imported)\n"
     "  5  the report was not written: its target was refused before the import\n"
     "     (the sheet, a file of the company's data folder, an existing file that\n"
     "     is not an earlier report: nothing imported, nothing written), or\n"
     "     writing it failed after the import (the import itself has run)\n"
     "  128 + n  ended by signal n (130 Ctrl+C, 143 terminate, 129 hang-up) after\n"
     "     closing every file; the summary tells the rows not reached\n"
     "\n"
     "repair rebuilds the vendor file APFILE01 from its data file (after an import\n"
     "stopped with 10010: in-use mark set, or an unsound index), keeping every\n"
     "record; only while no other program uses it. Exit codes 0 done, 2 as above,\n"
     "3 refused or failed.\n"
     "\n"
     "An import that adds vendors leaves an undo record beside its report (with\n"
     "--report FILE: FILE.undo); the summary names it. undo takes that import back\n"
     "exactly, only while nothing in the company has changed since (--dry-run tells\n"
     "what it would do; --yes answers its question). Exit codes 0 done, 1 usage,\n"
     "2 as above, 3 refused or failed, 4 answered No.\n"
     "\n"
     "template writes an empty vendor sheet to FILE to start from (code page 874:\n"
     "the header row and one example row); it never replaces a file that exists,\n"
     "and refuses a folder that does not exist and a company's data folder.\n"
     "Exit codes 0 written, 1 not written.\n",
     "วิธีใช้: impvnd-cli import [--dry-run] COMPANY_DIR SHEET [--report FILE] [--yes]\n"
     "                         [--restore-saved]\n"
     "        impvnd-cli repair COMPANY_DIR\n"
     "        impvnd-cli undo [--dry-run] COMPANY_DIR UNDO_FILE [--yes]\n"
     "        impvnd-cli template FILE\n"
     "        impvnd-cli --version\n"
     "\n"
     "นำเข้าข้อมูลเจ้าหนี้จากแฟ้ม SHEET (คั่นด้วยจุลภาค รหัส 874, UTF-8 หรือ UTF-16\n"
     "แถวหัวตารางมีรหัสเจ้าหนี้ ชื่อ และประเภทในคอลัมน์ 0, 1 และ 7 อย่างน้อย 12 คอลัมน์)\n"
     "เข้าแฟ้มเจ้าหนี้ของกิจการในโฟลเดอร์ COMPANY_DIR แบบเดียวกับปุ่ม \"Import\"\n"
     "ของโปรแกรมแบบหน้าต่าง แล้วแสดงสรุปผลของแถวทั้งหมด\n"
     "\n"
     "  --dry-run        ไม่เปลี่ยนแฟ้มใดของกิจการ: บอกว่าถ้านำเข้าตอนนี้จะเกิดอะไรขึ้น\n"
     "  --report FILE    บันทึกผลของทุกแถวลงแฟ้ม FILE (CSV, UTF-8):\n"
     "                   คอลัมน์ row, code, name, outcome, record, detail โดย FILE ต้องเป็น\n"
     "                   แฟ้มใหม่ หรือรายงานเดิมของโปรแกรมนี้\n"
     "  --yes            ตอบ \"ใช่\" คำถามเรื่องแฟ้มถูกล็อก (รอต่อเมื่อโปรแกรมอื่นล็อกแฟ้ม\n"
     "                   ไว้เกิน 20 วินาที ถ้ายังล็อกอยู่หลังรออีก 20 วินาที จบด้วยรหัส 3)\n"
     "                   ถ้าไม่ใส่: ตอบ \"ไม่\"\n"
     "  --restore-saved  ตอบ \"ใช่\" คำถามกู้คืน: ย้ายแฟ้มที่ค้างจากการซ่อมที่ไม่เสร็จ\n"
     "                   (.SAV, .IX~) กลับแทนแฟ้มข้อมูลและแฟ้มดัชนี ถ้าไม่ใส่: ตอบ \"ไม่\"\n"
     "                   คู่แฟ้มที่กู้คืนแล้วไม่เข้ากันจะถูกปฏิเสธ (รหัส 3)\n"
     "\n"
     "รหัสผลลัพธ์ (exit code):\n"
     "  0  เสร็จเรียบร้อย\n"
     "  1  ไม่รับแฟ้มข้อมูล (อ่านไม่ได้ หัวตารางไม่ถูกต้อง หรือคอลัมน์ 12 ของแถวที่จะเพิ่ม\n"
     "     ไม่ใช่ตัวเลข: แถวก่อนหน้านั้นเพิ่มไปแล้ว) หรือพิมพ์คำสั่งไม่ถูกต้อง\n"
     "  2  ใช้โฟลเดอร์กิจการไม่ได้ (ไม่มีโฟลเดอร์ ไม่มี \"APINFO.DAT\") หรือโปรแกรมอื่น\n"
     "     ของชุดโปรแกรมเปิด scpbat32.dat อยู่\n"
     "  3  ฐานข้อมูลทำงานผิดพลาด (เปิด สร้าง เปลี่ยน หรือเขียนแฟ้มกลับตอนจบไม่ได้: หยุดที่แถวที่ผิดพลาด\n"
     "     แถวก่อนหน้านั้นเพิ่มไปแล้ว)\n"
     "  4  จบเพราะตอบ \"ไม่\" (การกู้คืนแฟ้มซ่อม หรือแฟ้มถูกล็อก) หรือแถวหัวตาราง\n"
     "     ไม่เหมือนแม่แบบและไม่ได้ใส่ --yes (ไม่ได้นำเข้าอะไร)\n"
     "  5  ไม่ได้บันทึกรายงาน: ปฏิเสธแฟ้มปลายทางก่อนนำเข้า (แฟ้มข้อมูลนำเข้าเอง แฟ้มในโฟลเดอร์\n"
     "     กิจการ หรือแฟ้มที่มีอยู่แล้วซึ่งไม่ใช่รายงานเดิม: ไม่ได้นำเข้าและไม่ได้เขียนอะไร)\n"
     "     หรือเขียนรายงานไม่สำเร็จหลังนำเข้า (การนำเข้าทำไปแล้ว)\n"
     "  128 + n  จบด้วยสัญญาณ n (130 Ctrl+C, 143 สั่งให้จบ, 129 วางสาย) หลังปิดแฟ้ม\n"
     "     ทุกแฟ้มแล้ว สรุปผลบอกจำนวนแถวที่ยังไม่ได้ทำ\n"
     "\n"
     "repair สร้างแฟ้มเจ้าหนี้ APFILE01 ใหม่จากแฟ้มข้อมูลของมัน (เมื่อการนำเข้าหยุดด้วย\n"
     "10010: มีเครื่องหมายว่ากำลังใช้ค้างอยู่ หรือดัชนีไม่ถูกต้อง) เก็บทุกระเบียนไว้\n"
     "ทำได้เฉพาะเมื่อไม่มีโปรแกรมอื่นใช้แฟ้มนั้น รหัส 0 เสร็จ, 2 ตามข้างบน,\n"
     "3 ปฏิเสธหรือไม่สำเร็จ\n"
     "\n"
     "การนำเข้าที่เพิ่มเจ้าหนี้จะบันทึกแฟ้มสำหรับยกเลิกไว้ข้างรายงาน (ถ้าใส่ --report FILE:\n"
     "FILE.undo) สรุปผลบอกชื่อแฟ้มนี้ undo ยกเลิกการนำเข้าครั้งนั้นได้ตรงทุกไบต์ เฉพาะเมื่อ\n"
     "ยังไม่มีการเปลี่ยนแปลงใดในกิจการหลังนำเข้า (--dry-run บอกว่าจะทำอะไร --yes ตอบคำถาม)\n"
     "รหัสผลลัพธ์ 0 เสร็จ 1 พิมพ์คำสั่งไม่ถูกต้อง 2 ตามข้างต้น 3 ปฏิเสธหรือผิดพลาด 4 ตอบ \"ไม่\"\n"
     "\n"
     "template บันทึกแฟ้มตัวอย่างสำหรับเริ่มกรอกข้อมูลเจ้าหนี้ลงแฟ้ม FILE (รหัส 874:\n"
     "แถวหัวตารางและแถวตัวอย่างหนึ่งแถว) ไม่เขียนทับแฟ้มที่มีอยู่แล้ว ไม่บันทึกในโฟลเดอร์ที่ไม่มีอยู่\n"
     "และไม่บันทึกในโฟลเดอร์ข้อมูลของกิจการ\n"
     "รหัส 0 บันทึกแล้ว, 1 ไม่ได้บันทึก\n"},
    {Text::kUsageSeeHelp, "\"impvnd-cli --help\" lists the commands and options.",
     "\"impvnd-cli --help\" แสดงคำสั่งและตัวเลือกทั้งหมด"},
    {Text::kUnknownOption, "impvnd-cli: cannot use the argument \"%1\": no such option",
     "impvnd-cli: ใช้อาร์กิวเมนต์ \"%1\" ไม่ได้: ไม่มีตัวเลือกนี้"},
    {Text::kMissingValue, "impvnd-cli: cannot use the argument \"%1\": a file name must follow it",
     "impvnd-cli: ใช้อาร์กิวเมนต์ \"%1\" ไม่ได้: ต้องมีชื่อแฟ้มตามหลัง"},
    {Text::kUnexpectedArgument, "impvnd-cli: cannot use the argument \"%1\": one argument too many",
     "impvnd-cli: ใช้อาร์กิวเมนต์ \"%1\" ไม่ได้: อาร์กิวเมนต์เกินมา"},
    {Text::kMissingArguments, "impvnd-cli %1: missing arguments",
     "impvnd-cli %1: อาร์กิวเมนต์ไม่ครบ"},
    {Text::kUnknownCommand, "impvnd-cli: cannot use the argument \"%1\": no such command (import, repair, template)",
     "impvnd-cli: ใช้อาร์กิวเมนต์ \"%1\" ไม่ได้: ไม่มีคำสั่งนี้ (import, repair, template)"},
    {Text::kStrayQuote,
     "impvnd-cli: cannot use the argument \"%1\": it holds a quote; a folder typed as \"C:\\folder\\\" "
     "(a \\ before the closing quote) takes the rest of the line with it: type it without the last \\",
     "impvnd-cli: ใช้อาร์กิวเมนต์ \"%1\" ไม่ได้: มีเครื่องหมายคำพูดอยู่ข้างใน โฟลเดอร์ที่พิมพ์เป็น "
     "\"C:\\folder\\\" (มี \\ หน้าเครื่องหมายคำพูดปิด) จะกินข้อความที่เหลือทั้งบรรทัด: ให้พิมพ์โดยไม่มี \\ ตัวสุดท้าย"},
    {Text::kCannotEnterCompany, "Cannot enter the company directory %1",
     "เข้าโฟลเดอร์กิจการ %1 ไม่ได้"},
    {Text::kNotACompany, "%1 holds no APINFO.DAT: not a company directory",
     "%1 ไม่มีแฟ้ม APINFO.DAT: ไม่ใช่โฟลเดอร์กิจการ"},
    {Text::kGuardHeld, "Another program of the suite holds scpbat32.dat; try again when it has ended.",
     "โปรแกรมอื่นของชุดโปรแกรมเปิด scpbat32.dat อยู่ ให้ลองใหม่เมื่อโปรแกรมนั้นปิดแล้ว"},
    {Text::kHeldWithoutSharing, "%1: another program holds this file and shares it with nobody",
     "%1: โปรแกรมอื่นเปิดแฟ้มนี้อยู่โดยไม่ให้โปรแกรมอื่นใช้ร่วม"},
    {Text::kCannotWriteReport, "Cannot write the report %1", "บันทึกรายงาน %1 ไม่ได้"},
    {Text::kInterrupted,
     "Interrupted: stopped at row %1; every file was closed; the rows from row %1 on were not imported.",
     "ถูกขัดจังหวะ: หยุดที่แถว %1 ปิดแฟ้มทุกแฟ้มแล้ว แถวตั้งแต่แถวที่ %1 เป็นต้นไปไม่ได้นำเข้า"},
    {Text::kSummaryRows, "rows read", "จำนวนแถวที่อ่าน"},
    {Text::kSummaryAdded, "vendors added", "เพิ่มเจ้าหนี้"},
    {Text::kSummaryEmptyCode, "skipped, empty code", "ข้าม ไม่มีรหัส"},
    {Text::kSummaryCodeTooLong, "skipped, code longer than 10 bytes", "ข้าม รหัสยาวเกิน 10 ไบต์"},
    {Text::kSummaryControlCharacter, "skipped, control character in the code", "ข้าม รหัสมีอักขระควบคุม"},
    {Text::kSummaryKnownCode, "skipped, code already stored", "ข้าม มีรหัสนี้อยู่แล้ว"},
    {Text::kSummaryRefused, "refused by the engine", "ฐานข้อมูลไม่รับ"},
    {Text::kSummaryStoppedAt, "stopped at row", "หยุดที่แถว"},
    {Text::kSummaryNotReached, "rows not reached", "แถวที่ยังไม่ได้ทำ"},
    {Text::kDryRunSummary, "dry run: nothing was written; the counts tell what an import would do now",
     "ทดลองนำเข้า: ไม่ได้บันทึกสิ่งใด ตัวเลขข้างล่างบอกว่าถ้านำเข้าตอนนี้จะเกิดอะไรขึ้น"},
    {Text::kImportDone, "The import is done.", "การทำงานเสร็จเรียบร้อยแล้ว"},
    {Text::kDryRunDone, "The dry run is done; no file was changed.", "ทดลองนำเข้าเสร็จแล้ว ไม่มีการเปลี่ยนแปลงแฟ้มข้อมูล"},
    {Text::kDryRunRefused,
     "The import would be refused: %1 cannot be opened as it is (%2); nothing was changed.",
     "การนำเข้าจะถูกปฏิเสธ: เปิดแฟ้ม %1 ตามที่เป็นอยู่ไม่ได้ (%2) ไม่มีการเปลี่ยนแปลงแฟ้มข้อมูล"},
    {Text::kProgress, "%1 of %2 rows", "แถว %1 จาก %2"},
    {Text::kSheetWarnings, "look at the sheet:", "ข้อควรตรวจในแฟ้ม:"},
    {Text::kWarnPartialHeaders,
     "  headers that are only part of the template's (the columns may stand in another order): %1 (%2)",
     "  หัวคอลัมน์ที่เป็นเพียงส่วนหนึ่งของแม่แบบ (คอลัมน์อาจอยู่คนละที่): %1 (%2)"},
    {Text::kWarnMisplacedHeaders, "  headers of another column of the template: %1 (%2)",
     "  หัวคอลัมน์ที่เป็นของคอลัมน์อื่นในแม่แบบ: %1 (%2)"},
    {Text::kWarnForeignHeaders, "  headers unlike the template's (columns are taken by position): %1 (%2)",
     "  หัวคอลัมน์ที่ไม่ตรงกับแม่แบบ (บันทึกตามตำแหน่งคอลัมน์): %1 (%2)"},
    {Text::kWarnExtraColumns, "  columns past O, not imported: %1", "  คอลัมน์หลังคอลัมน์ O ที่ไม่นำเข้า: %1"},
    {Text::kWarnDatesRead, "  dates not written dd/mm/yy, read as dates: %1 (%2)",
     "  วันที่ที่ไม่ได้เขียนแบบ วว/ดด/ปป แต่อ่านเป็นวันที่ได้: %1 (%2)"},
    {Text::kWarnDatesOther,
     "  dates that cannot be read (column K gets today's date, N and O none, 8 characters are moved as they "
     "stand): %1 (%2)",
     "  วันที่ที่อ่านไม่ได้ (คอลัมน์ K ได้วันที่วันนี้ N และ O ว่าง ช่อง 8 ตัวอักษรย้ายตามตำแหน่ง): %1 (%2)"},
    {Text::kWarnDatesFarYear, "  two-digit years more than 30 years from this one (a Christian-era year?): %1 (%2)",
     "  ปี 2 หลักที่ห่างจากปีนี้เกิน 30 ปี (อาจเป็นปี ค.ศ.): %1 (%2)"},
    {Text::kWarnDigitCodes, "  codes made only of digits (a spreadsheet may have dropped leading zeros): %1 (%2)",
     "  รหัสที่เป็นตัวเลขล้วน (โปรแกรมตารางคำนวณอาจตัดเลข 0 หน้ารหัส): %1 (%2)"},
    {Text::kWarnRewrittenNumbers, "  texts a spreadsheet rewrote as a power of ten (digits lost): %1 (%2)",
     "  ข้อความที่โปรแกรมตารางคำนวณเปลี่ยนเป็นเลขยกกำลัง (ตัวเลขหายไป): %1 (%2)"},
    {Text::kLayoutQuestion,
     "The header row of the sheet does not look like the template's: its columns may be stored in the wrong "
     "fields. Import it as it is (--yes)?",
     "แถวหัวตารางของแฟ้มไม่เหมือนแม่แบบ ข้อมูลอาจถูกบันทึกผิดช่อง นำเข้าตามที่เป็นอยู่หรือไม่ (--yes)?"},
    {Text::kTemplateWritten, "template written: %1", "บันทึกแฟ้มตัวอย่างแล้ว: %1"},
    {Text::kTemplateExists, "%1 exists: not replaced; name a new file", "%1 มีอยู่แล้ว: ไม่เขียนทับ ให้ตั้งชื่อแฟ้มใหม่"},
    {Text::kTemplateNotWritten, "Cannot write %1", "บันทึก %1 ไม่ได้"},
    {Text::kTemplateNoFolder,
     "%1 was not written: the folder %2 does not exist; make the folder first, or name a file in a folder "
     "that exists",
     "ไม่ได้บันทึก %1: ไม่มีโฟลเดอร์ %2 ให้สร้างโฟลเดอร์นั้นก่อน หรือตั้งชื่อแฟ้มในโฟลเดอร์ที่มีอยู่แล้ว"},
    {Text::kTemplateInDataFolder,
     "%1 was not written: the folder %2 holds a company's data files (APINFO.DAT, APFILE01 ...), which "
     "belong to the accounting programs; name a file in another folder",
     "ไม่ได้บันทึก %1: โฟลเดอร์ %2 เป็นโฟลเดอร์ข้อมูลของกิจการ (มี APINFO.DAT, APFILE01 ...) "
     "ซึ่งเป็นของโปรแกรมบัญชี ให้ตั้งชื่อแฟ้มในโฟลเดอร์อื่น"},
    {Text::kTemplateIsLink,
     "%1 was not written: it is a symbolic link, which may point anywhere; name a plain new file",
     "ไม่ได้บันทึก %1: ชื่อนี้เป็นลิงก์ (symbolic link) ซึ่งอาจชี้ไปที่ใดก็ได้ ให้ตั้งชื่อแฟ้มใหม่ธรรมดา"},
    {Text::kRepairUsage, "usage: impvnd-cli repair COMPANY_DIR", "วิธีใช้: impvnd-cli repair COMPANY_DIR"},
    {Text::kRepairEngineFailed, "engine start failed: %1", "เริ่มฐานข้อมูลไม่ได้: %1"},
    {Text::kRepairVendorsBefore, "vendors before", "เจ้าหนี้ก่อนซ่อม"},
    {Text::kRepairVendorsAfter, "vendors after", "เจ้าหนี้หลังซ่อม"},
    {Text::kRepairDone, "repair done", "ซ่อมเสร็จแล้ว"},
    {Text::kRepairNotDone, "%1: repair not done: %2", "%1: ไม่ได้ซ่อม: %2"},
    {Text::kRepairFound, "%1: found: %2", "%1: พบ: %2"},
    {Text::kRepairDid, "%1: done: %2", "%1: ทำแล้ว: %2"},
    {Text::kRepairNotPlaced, "%1: record %2 (code \"%3\", name \"%4\") is not placed: %5",
     "%1: ระเบียน %2 (รหัส \"%3\" ชื่อ \"%4\") ไม่ได้ใส่กลับเป็นเจ้าหนี้: %5"},
    {Text::kRepairMoreNotPlaced, "%1: and %2 more record(s) not placed", "%1: และอีก %2 ระเบียนที่ไม่ได้ใส่กลับ"},
    {Text::kRepairSideSheet, "%1: every record not placed is written whole to %2",
     "%1: ทุกระเบียนที่ไม่ได้ใส่กลับถูกบันทึกไว้ครบทั้งระเบียนใน %2"},
    {Text::kUnknownCount, "unknown", "ไม่ทราบ"},
    {Text::kUndoUsage, "usage: impvnd-cli undo [--dry-run] COMPANY_DIR UNDO_FILE [--yes]",
     "วิธีใช้: impvnd-cli undo [--dry-run] COMPANY_DIR UNDO_FILE [--yes]"},
    {Text::kUndoRecordWritten, "undo record: %1", "แฟ้มสำหรับยกเลิกการนำเข้า: %1"},
    {Text::kUndoRecordNotWritten, "no undo record was written (%1): this import can only be taken back by hand",
     "ไม่ได้บันทึกแฟ้มสำหรับยกเลิกการนำเข้า (%1): การนำเข้าครั้งนี้ต้องลบออกเองในโปรแกรมบัญชี"},
    {Text::kUndoQuestion, "Take back the import into the company %1 and remove the %2 vendors it added",
     "ยกเลิกการนำเข้าของกิจการ %1 และลบเจ้าหนี้ %2 รายที่นำเข้าหรือไม่"},
    {Text::kUndoVendorLine, "taken back: record %1, vendor %2", "ยกเลิกแล้ว: ระเบียน %1 เจ้าหนี้ %2"},
    {Text::kUndoVendorWouldLine, "would be taken back: record %1, vendor %2", "จะยกเลิก: ระเบียน %1 เจ้าหนี้ %2"},
    {Text::kUndoWouldDo, "dry run: the undo would remove the %1 vendors of that import from %2; nothing was changed",
     "ทดลอง: การยกเลิกจะลบเจ้าหนี้ %1 รายของการนำเข้าครั้งนั้นออกจาก %2 ไม่มีการเปลี่ยนแปลงแฟ้มข้อมูล"},
    {Text::kUndoDone, "import taken back: %1 vendors removed from %2; the vendor file is as it was before the import",
     "ยกเลิกการนำเข้าแล้ว: ลบเจ้าหนี้ %1 รายออกจาก %2 แฟ้มเจ้าหนี้กลับเป็นเหมือนก่อนนำเข้า"},
    {Text::kUndoDeclined, "not taken back (answered No); nothing was changed",
     "ไม่ได้ยกเลิก (ตอบไม่) ไม่มีการเปลี่ยนแปลงแฟ้มข้อมูล"},
    {Text::kUndoUnreadable, "%1 cannot be read: nothing was changed", "อ่าน %1 ไม่ได้ ไม่มีการเปลี่ยนแปลงแฟ้มข้อมูล"},
    {Text::kUndoNotARecord, "%1 is not an undo record of this program: nothing was changed",
     "%1 ไม่ใช่แฟ้มสำหรับยกเลิกการนำเข้าของโปรแกรมนี้ ไม่มีการเปลี่ยนแปลงแฟ้มข้อมูล"},
    {Text::kUndoDamaged, "%1 is damaged or was edited (its checksum does not match): nothing was changed",
     "%1 เสียหายหรือถูกแก้ไข (ค่าตรวจสอบไม่ตรง) ไม่มีการเปลี่ยนแปลงแฟ้มข้อมูล"},
    {Text::kUndoUsed, "%1 was used already: an import is taken back once; nothing was changed",
     "%1 ถูกใช้ไปแล้ว การนำเข้ายกเลิกได้ครั้งเดียว ไม่มีการเปลี่ยนแปลงแฟ้มข้อมูล"},
    {Text::kUndoCutShort,
     "%1: an earlier undo with this record was cut short; if the vendor file carries the in-use mark, run "
     "impvnd-cli repair %2",
     "%1: การยกเลิกครั้งก่อนด้วยแฟ้มนี้ไม่เสร็จ ถ้าแฟ้มเจ้าหนี้ค้างสถานะกำลังใช้งาน ให้สั่ง impvnd-cli repair %2"},
    {Text::kUndoOtherCompany, "the undo record was made for the company %1, not for this one: nothing was changed",
     "แฟ้มสำหรับยกเลิกนี้ทำไว้สำหรับกิจการ %1 ไม่ใช่กิจการนี้ ไม่มีการเปลี่ยนแปลงแฟ้มข้อมูล"},
    {Text::kUndoFileChanged, "%1 has changed since the import: nothing was changed",
     "%1 มีการเปลี่ยนแปลงหลังการนำเข้า ไม่มีการเปลี่ยนแปลงแฟ้มข้อมูล"},
    {Text::kUndoVendorChanged, "%1 has changed since the import (%2): nothing was changed",
     "%1 มีการเปลี่ยนแปลงหลังการนำเข้า (%2) ไม่มีการเปลี่ยนแปลงแฟ้มข้อมูล"},
    {Text::kUndoRemoveByHand, "the vendors that import added must now be removed in the accounting program",
     "ต้องลบเจ้าหนี้ที่นำเข้าครั้งนั้นออกเองในโปรแกรมบัญชี"},
    {Text::kUndoCannotOpen, "the vendor file cannot be opened (%1): nothing was changed",
     "เปิดแฟ้มเจ้าหนี้ไม่ได้ (%1) ไม่มีการเปลี่ยนแปลงแฟ้มข้อมูล"},
    {Text::kUndoLocked, "another program is writing to the vendor file (%1): nothing was changed; try again",
     "มีโปรแกรมอื่นกำลังบันทึกแฟ้มเจ้าหนี้ (%1) ไม่มีการเปลี่ยนแปลงแฟ้มข้อมูล ให้ลองใหม่"},
    {Text::kUndoWriteFailed,
     "writing %1 failed (error %2): the undo stopped and the vendor file carries the in-use mark; run "
     "impvnd-cli repair %3",
     "บันทึก %1 ไม่ได้ (ข้อผิดพลาด %2) การยกเลิกหยุดลงและแฟ้มเจ้าหนี้ค้างสถานะกำลังใช้งาน ให้สั่ง impvnd-cli repair %3"},
    {Text::kUndoNotMarkedUsed, "the import was taken back, but %1 could not be marked used",
     "ยกเลิกการนำเข้าแล้ว แต่บันทึกใน %1 ว่าใช้แล้วไม่ได้"},
    {Text::kPrefixInformation, "Information: ", "แจ้งให้ทราบ: "},
    {Text::kPrefixError, "Error: ", "ข้อผิดพลาด: "},
    {Text::kPrefixWarning, "Warning: ", "คำเตือน: "},
    {Text::kPrefixMessage, "Message: ", "ข้อความ: "},
    {Text::kPrefixConfirm, "Confirm: ", "ยืนยัน: "},
    {Text::kAnswerYes, " [Yes]", " [ใช่]"},
    {Text::kAnswerNo, " [No]", " [ไม่]"},
    {Text::kRecoveryQuestion,
     "a file left by an interrupted repair was found: %1 (%2), the file in use has %3. Move it back into place",
     "พบแฟ้มที่ค้างจากการซ่อมที่ไม่เสร็จ: %1 (%2) แฟ้มที่ใช้อยู่มี %3 จะย้ายกลับเข้าที่หรือไม่"},
    {Text::kFbcheckHelp,
     "usage: fbcheck BASE           check the fileblock BASE (BASE.DAT and BASE.IX)\n"
     "       fbcheck --keys BASE K  list index K of BASE in key order\n"
     "       fbcheck --help         show this text\n"
     "       fbcheck --version      show the version\n"
     "\n"
     "BASE names the fileblock as the suite does: \"APFILE01\", a path to it, or\n"
     "\"DATA;INDEX\" when the index file has a base of its own. A base that has an\n"
     "extension (APFILE01.BAK) has it replaced.\n"
     "\n"
     "The check proves the data header, the record free chain and, for every key,\n"
     "its header, its page free chain and its B-tree (order, fill, depth, counts).\n"
     "For the vendor file (APFILE01) both directions are proven: every index entry\n"
     "holds the key its record gives, as the import builds it, and every live\n"
     "record (not freed) has exactly that entry in every key.\n"
     "It prints a summary, then every fault with its place, for example\n"
     "  APFILE01.IX key 2 page 12 item 3: out of order\n"
     "--keys prints one entry a line: the record number, a tab, the key as UTF-8\n"
     "(control bytes, bytes without a character and \\ are written as \\xNN and \\\\).\n"
     "\n"
     "Nothing is ever written. The files are opened shared: a fileblock that a\n"
     "program holds open without sharing cannot be read until it is closed. On a\n"
     "fileblock in use it waits, as a workstation opening it does, until no\n"
     "program is in the middle of a change, so that it sees a published state.\n"
     "\n"
     "exit status: 0 sound (or the index listed in full)\n"
     "             1 faults found, listed (a listing stopped or disturbed by damage)\n"
     "             2 the files cannot be opened or read\n"
     "             3 wrong command line, or a key number the fileblock does not have\n"
     "             4 the fileblock was being changed by another program for 10 s\n",
     "วิธีใช้: fbcheck BASE           ตรวจแฟ้ม BASE (BASE.DAT และ BASE.IX)\n"
     "        fbcheck --keys BASE K  แสดงดัชนี K ของ BASE เรียงตามคีย์\n"
     "        fbcheck --help         แสดงข้อความนี้\n"
     "        fbcheck --version      แสดงรุ่นของโปรแกรม\n"
     "\n"
     "BASE คือชื่อแฟ้มแบบที่ชุดโปรแกรมใช้: \"APFILE01\" หรือพาธไปยังแฟ้มนั้น หรือ\n"
     "\"DATA;INDEX\" เมื่อแฟ้มดัชนีมีชื่อของตัวเอง นามสกุลที่พิมพ์มา (APFILE01.BAK)\n"
     "จะถูกแทนที่\n"
     "\n"
     "การตรวจพิสูจน์หัวแฟ้มข้อมูล สายระเบียนว่าง และของทุกคีย์: หัวคีย์ สายหน้าว่าง\n"
     "และ B-tree (ลำดับ ความเต็ม ความลึก จำนวน) สำหรับแฟ้มเจ้าหนี้ (APFILE01)\n"
     "พิสูจน์ทั้งสองทาง: ทุกรายการในดัชนีตรงกับคีย์ที่ระเบียนของมันให้ แบบที่การนำเข้าสร้าง\n"
     "และทุกระเบียนที่ยังใช้อยู่ (ไม่ได้ถูกปล่อย) มีรายการนั้นในทุกคีย์ครบพอดี\n"
     "แสดงสรุป แล้วแสดงข้อผิดพลาดแต่ละข้อพร้อมตำแหน่ง เช่น\n"
     "  APFILE01.IX key 2 page 12 item 3: out of order\n"
     "--keys แสดงบรรทัดละหนึ่งรายการ: เลขระเบียน แท็บ แล้วคีย์เป็น UTF-8\n"
     "(ไบต์ควบคุม ไบต์ที่ไม่มีตัวอักษร และ \\ เขียนเป็น \\xNN และ \\\\)\n"
     "\n"
     "ไม่เขียนแฟ้มใดเลย เปิดแฟ้มแบบใช้ร่วม: แฟ้มที่โปรแกรมอื่นเปิดไว้โดยไม่ให้ใช้ร่วม\n"
     "อ่านไม่ได้จนกว่าจะปิด ถ้าแฟ้มกำลังถูกใช้ จะรอแบบที่เครื่องลูกข่ายรอตอนเปิดแฟ้ม\n"
     "จนไม่มีโปรแกรมใดอยู่กลางการเปลี่ยนแปลง\n"
     "\n"
     "รหัสผลลัพธ์: 0 ถูกต้อง (หรือแสดงดัชนีครบ)\n"
     "             1 พบข้อผิดพลาด แสดงไว้แล้ว (การแสดงดัชนีหยุดหรือสะดุดเพราะแฟ้มเสีย)\n"
     "             2 เปิดหรืออ่านแฟ้มไม่ได้\n"
     "             3 พิมพ์คำสั่งไม่ถูกต้อง หรือไม่มีคีย์หมายเลขนั้น\n"
     "             4 โปรแกรมอื่นกำลังเปลี่ยนแฟ้มนี้อยู่นาน 10 วินาที\n"},
    {Text::kFbcheckBusy, "fbcheck: %1: the fileblock is being changed by another program; try again later",
     "fbcheck: %1: โปรแกรมอื่นกำลังเปลี่ยนแฟ้มนี้อยู่ ให้ลองใหม่ภายหลัง"},
    {Text::kFbcheckSound, "sound", "ถูกต้อง (sound)"},
    {Text::kFbcheckUnsound, "unsound: %1 faults", "ไม่ถูกต้อง (unsound): ข้อผิดพลาด %1 ข้อ"},
    {Text::kFbcheckMoreFaults, "... and %1 more", "... และอีก %1 ข้อ"},
    {Text::kFbcheckDataSummary, "%1: record length %2, %3 slots in use, %4 free records, %5 keys",
     "%1: ระเบียนยาว %2 ไบต์ ใช้ไป %3 ช่อง ระเบียนว่าง %4 ระเบียน มี %5 คีย์"},
    {Text::kFbcheckKeySummary, "%1 key %2: length %3, %4, root %5, height %6, %7 pages in use (%8 in the tree, %9 free)",
     "%1 คีย์ %2: ยาว %3 ไบต์ %4 หน้าราก %5 ความสูง %6 ใช้ไป %7 หน้า (ในต้นไม้ %8 ว่าง %9)"},
    {Text::kFbcheckKeyCounts, ", %1 keys stored, %2 found", " เก็บไว้ %1 คีย์ พบ %2 คีย์"},
    {Text::kFbcheckUnique, "unique", "ไม่ซ้ำ"},
    {Text::kFbcheckDuplicates, "duplicates", "ซ้ำได้"},
    {Text::kWindowProgramHelp,
     "usage: impvnd.exe             start the vendor import window program\n"
     "       impvnd.exe --version   show the version\n"
     "       impvnd.exe --help      show this text\n"
     "\n"
     "Start it in the suite's installation folder (the folder of USERDRV.INI): pick\n"
     "a company, pick the sheet with the \"...\" button, press \"Import\".\n"
     "impvnd-cli.exe does the same import from a command prompt.\n",
     "วิธีใช้: impvnd.exe             เริ่มโปรแกรมนำเข้าข้อมูลเจ้าหนี้แบบหน้าต่าง\n"
     "        impvnd.exe --version   แสดงรุ่นของโปรแกรม\n"
     "        impvnd.exe --help      แสดงข้อความนี้\n"
     "\n"
     "เริ่มโปรแกรมในโฟลเดอร์ติดตั้งของชุดโปรแกรม (โฟลเดอร์ที่มี USERDRV.INI): เลือกกิจการ\n"
     "เลือกแฟ้มด้วยปุ่ม \"...\" แล้วกด \"Import\"\n"
     "impvnd-cli.exe นำเข้าแบบเดียวกันจาก command prompt\n"},
};

// kCount stands last in Text, so its value is the number of identifiers before it. A new
// identifier added without a row makes kCount one larger than the table, and the build stops.
// RowsInOrder alone would not notice a row missing at the end: without the kWindowProgramHelp row,
// all the rows left would still match their positions.
static_assert(std::size(kTexts) == static_cast<std::size_t>(Text::kCount), "every text has a row");

// Compares each row's identifier with the row's own position, at compile time. For example,
// kUsageSeeHelp is 1 and kUnknownOption is 2; with their two rows swapped, position 1 holds the
// value 2 and the result is false. A row entered twice is found in the same way, because the
// second copy stands at a position that is not its value.
constexpr bool RowsInOrder() {
  // The bound is the size of the table and not kCount, so the loop cannot read past the last row
  // even while the two differ. The count itself is the business of the assertion above.
  for (std::size_t i = 0; i < std::size(kTexts); ++i)
    if (kTexts[i].text != static_cast<Text>(i)) return false;
  // Reached only when no row differed, so true means that row i belongs to identifier i for the
  // whole table.
  return true;
}
// Together with the size check this is what lets Say index the table directly. Swapping the rows
// of kAnswerYes and kAnswerNo, for instance, would leave the count right, yet Say would return "
// [No]" for a Yes; here such a swap ends the build. New rows therefore go in at the same place as
// their identifier in the enum.
static_assert(RowsInOrder(), "the rows follow the order of Text");

// Copies the pattern in one pass from left to right and puts in the arguments on the way. "%1 of
// %2 rows" with "100" and "250" gives "100 of 250 rows". What has been put in is not scanned
// again, so a file name that itself holds "%2" comes out unchanged. A number may occur more than
// once, as %1 does in the text for an interrupted import, and then gets the same argument each
// time.
std::string Fill(std::string_view pattern, std::initializer_list<std::string_view> arguments) {
  std::string out;
  // Working byte by byte is sound for UTF-8: the bytes of a Thai character are all 0x80 or above,
  // so none of them can be taken for a percent sign or a digit, and no character is split by an
  // insertion.
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    // The length test has to come before the look at the next byte, because indexing a string_view
    // is not checked and a percent sign may be the last byte. Only a digit from 1 to 9 makes a
    // marker; "%0", "%%" and a final "%" are copied as they stand. One digit is all that is read,
    // so "%10" means the first argument followed by a "0". A pattern cannot show a literal percent
    // sign directly before a digit from 1 to 9.
    if (c == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' && pattern[i + 1] <= '9') {
      // Markers count from 1 and arguments from 0: "%1" gives 0 and "%9" gives 8. The test above
      // has limited the digit, so the subtraction cannot go below zero.
      const std::size_t n = static_cast<std::size_t>(pattern[i + 1] - '1');
      // A marker without an argument vanishes and leaves nothing in its place: kUnknownOption said
      // with an empty list reads `the argument ""`. Arguments beyond the highest marker are
      // ignored. Neither case is reported, so the caller's list has to follow the numbering noted
      // beside the identifier in the enum. The test also keeps the pointer inside the list, since
      // an initializer_list has no indexing of its own.
      if (n < arguments.size()) out += *(arguments.begin() + n);
      // Moves on to the digit; the loop's own step then passes it. Without this line the digit
      // would be copied after the argument, and "%1 of" with "100" would come out as "1001 of".
      ++i;
      // Skips the copy below, so that the percent sign of a marker does not reach the output.
      continue;
    }
    // Takes all that is not part of a marker, including percent signs that did not begin one,
    // quotes, backslashes and line breaks. Nothing is escaped here, nor in the arguments.
    out += c;
  }
  return out;
}

// Holds the one language setting that the functions below share. Being a static inside a function,
// it is set up at the first call and not at program start, so it does not depend on the order in
// which other source files initialize their globals.
Language& CurrentLanguage() {
  // The platform is asked once, by whichever call comes first, and a later change of the locale
  // has no effect on the texts. This holds for SetLanguage too: as the first call it still runs
  // the platform query, and the result is then overwritten. The language guarantees that this
  // initialization happens once even when several threads arrive together.
  static Language language = platform::UserLanguageIsThai() ? Language::kThai : Language::kEnglish;
  // Returned by reference so that SetLanguage can assign through it. The static outlives the call,
  // so the reference stays valid.
  return language;
}

}  // namespace

// Returns a copy, so callers cannot change the setting through it. A caller that wants to switch
// the language for a while has to keep this value first and hand it back to SetLanguage
// afterwards, because there is no call that goes back to the platform's choice.
Language UserLanguage() { return CurrentLanguage(); }

// Takes effect with the next Say that is not given a language; strings returned earlier keep
// theirs, and a Say with an explicit language ignores the setting. It is a plain assignment
// without a lock, so it has to be done before other threads begin to ask for texts.
void SetLanguage(Language language) { CurrentLanguage() = language; }

// Does the work for both forms of Say. `text` must be an identifier that has a row; kCount is only
// the number of them and would point one past the end of the table. The result is a new string
// that holds copies of the arguments, so they need to live only until the call returns, and
// temporary strings in the argument list are fine.
std::string Say(Language language, Text text, std::initializer_list<std::string_view> arguments) {
  // The value of the identifier is the row number, so no search is needed. The two assertions
  // after the table are what make this cast correct.
  const Entry& entry = kTexts[static_cast<std::size_t>(text)];
  // Any language other than Thai gets the English text. A third language would therefore compile
  // and come out in English until Entry has a field for it and this choice takes it into account.
  return Fill(language == Language::kThai ? entry.thai : entry.english, arguments);
}

// Reads the setting anew at each call instead of keeping it, so a SetLanguage between two calls
// shows in the second. The two forms cannot be confused, because Language and Text are scoped
// enums and neither converts to the other.
std::string Say(Text text, std::initializer_list<std::string_view> arguments) {
  return Say(UserLanguage(), text, arguments);
}

// Joins the name and the version with one space and adds no line end of its own. The name is made
// a std::string first so that the joining has a string to start from. It does not go through the
// table, so the line is the same in both languages.
std::string VersionLine(std::string_view program) { return std::string(program) + " " + IMPVND_VERSION; }

}  // namespace ui::cli
