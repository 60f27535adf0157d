// The sheet's texts for the user, in both languages (platform/language.h):
// why a sheet cannot be loaded or imported, and why a cell of column M is not
// a number. The window program shows each as given: the loader's few English
// captions in English, the reasons in Thai.
#pragma once

#include "platform/language.h"

namespace app::texts {

using platform::Language;
using platform::TextTwin;

// %1 the file.
inline constexpr TextTwin kCannotOpenFile{"เปิดแฟ้ม %1 ไม่ได้", "Cannot open file %1", Language::kEnglish};
inline constexpr TextTwin kCannotReadFile{"อ่านแฟ้ม %1 ไม่ได้", "Cannot read file %1", Language::kEnglish};
inline constexpr TextTwin kLargerThan2Gb{"โหลดแฟ้ม %1 ไม่ได้: ใหญ่เกิน 2 GB", "Cannot load file %1: larger than 2 GB",
                                         Language::kEnglish};
inline constexpr TextTwin kCannotLoad{"โหลดแฟ้มไม่ได้", "Can not load file.", Language::kEnglish};
inline constexpr TextTwin kNotAFloat{"ช่องนี้ไม่ใช่ตัวเลข", "Cell does not contain a float value", Language::kEnglish};

// Why a sheet could not be opened (UnreadableReason); %1 the system's error.
inline constexpr TextTwin kHeldElsewhere{
    "แฟ้มนี้เปิดอยู่ในโปรแกรมอื่น (เช่น โปรแกรมตารางคำนวณ): ปิดแฟ้มในโปรแกรมนั้นแล้วลองใหม่อีกครั้ง",
    "another program (a spreadsheet?) has this file open: close it there and try again"};
inline constexpr TextTwin kNoRightToRead{
    "ไม่มีสิทธิ์อ่านแฟ้มนี้: ขอสิทธิ์จากผู้ดูแลระบบ หรือคัดลอกแฟ้มไปไว้ในโฟลเดอร์ของท่านแล้วลองใหม่",
    "you have no right to read this file: ask the administrator, or copy it to a folder of yours and try again"};
inline constexpr TextTwin kSheetGone{"ไม่พบแฟ้มนี้แล้ว (อาจถูกย้ายหรือลบ): เลือกแฟ้มใหม่อีกครั้ง",
                                     "this file is not there any more (moved or deleted?): choose the file again"};
inline constexpr TextTwin kOpenError{"เปิดแฟ้มไม่ได้ (รหัสข้อผิดพลาด %1)", "the file cannot be opened (error %1)"};

// A character the sheet's encoding or code page 874 cannot hold: %1 the
// encoding, %2 the spreadsheet's row, %3 the column letter, %4 U+XXXX.
inline constexpr TextTwin kMalformedBytes{"แฟ้ม %1 แถว %2 คอลัมน์ %3 มีไบต์ที่ไม่ใช่ %1",
                                          "%1 sheet, row %2, column %3: bytes that are not %1"};
inline constexpr TextTwin kNoCp874Character{"แฟ้ม %1 แถว %2 คอลัมน์ %3 มีอักขระ %4 ซึ่งรหัสภาษาไทย 874 ไม่มี",
                                            "%1 sheet, row %2, column %3: the character %4, which code page 874 "
                                            "does not have"};

// Column M of a row is not a number: %1 the row, %2 the column, %3 the text.
inline constexpr TextTwin kNotANumberDetail{"แถว %1 คอลัมน์ %2: \"%3\" ไม่ใช่ตัวเลข", "row %1, column %2: \"%3\" is not a number"};
inline constexpr TextTwin kGrouping{"ตัวคั่นหลักพันไม่ได้คั่นทุก 3 หลัก",
                                    "the thousands separators do not stand between groups of three digits"};
inline constexpr TextTwin kSeparatorOrder{"มีตัวคั่นหลักพันอยู่หลังจุดทศนิยม",
                                          "a thousands separator after the decimal separator"};
inline constexpr TextTwin kTwoDecimalSeparators{"มีจุดทศนิยมมากกว่าหนึ่งตัว", "more than one decimal separator"};
inline constexpr TextTwin kForeignSeparator{
    "มีเครื่องหมาย \".\" หรือ \",\" ที่ไม่ใช่จุดทศนิยมหรือตัวคั่นหลักพันของเครื่องนี้",
    "a \".\" or \",\" that is neither this computer's decimal separator nor its thousands separator"};
inline constexpr TextTwin kDigitsAfterNumber{"มีตัวเลขอีกชุดหลังช่องว่าง", "more digits after a space"};
inline constexpr TextTwin kAmbiguous{
    "อ่านได้สองค่า: เครื่องนี้ตั้งจุดทศนิยมหรือตัวคั่นหลักพันต่างจาก \".\" และ \",\"",
    "it reads as two different amounts: this computer's separators are not \".\" and \",\""};
inline constexpr TextTwin kOutOfRange{"ค่าเกินขอบเขต", "out of range"};

// Why a loaded sheet is refused (SheetRefusalReason).
inline constexpr TextTwin kEmptySheet{"แฟ้มว่างเปล่า ไม่มีแถวหัวตาราง", "the file is empty: it has no header row"};
inline constexpr TextTwin kTabSeparated{
    "แฟ้มนี้คั่นคอลัมน์ด้วยแท็บ ไม่ใช่เครื่องหมายจุลภาค (เช่น แฟ้มแบบ \"Unicode Text\" ของ Excel): "
    "เปิดแฟ้มนี้ในโปรแกรมตารางคำนวณ บันทึกเป็นแบบ \"CSV (คั่นด้วยจุลภาค)\" แล้วเลือกแฟ้ม .csv นั้น",
    "the columns of this file are separated by tabs, not commas (Excel's \"Unicode Text\", for example): open "
    "it in the spreadsheet program, save it as \"CSV (Comma delimited)\" and choose that .csv file"};
inline constexpr TextTwin kTooFewColumns{"แฟ้มมีเพียง %1 คอลัมน์ ต้องมีอย่างน้อย 12 คอลัมน์",
                                         "the file has only %1 columns; it needs at least 12"};
// %1 the column letter, %2 the header the template has there, %3 the cell.
inline constexpr TextTwin kHeaderEmpty{"แถวหัวตาราง คอลัมน์ %1 ว่าง แทนที่จะเป็น \"%2\"",
                                       "header row, column %1: empty instead of \"%2\""};
inline constexpr TextTwin kHeaderOther{"แถวหัวตาราง คอลัมน์ %1 มี \"%3\" แทนที่จะเป็น \"%2\"",
                                       "header row, column %1: \"%3\" instead of \"%2\""};

}  // namespace app::texts
