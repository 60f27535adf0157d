// The report's refusals and failures, English beside Thai
// (platform/language.h). The window program shows them as given (English);
// the command-line importer in the user's language.
#pragma once

#include "platform/language.h"

namespace app::report_texts {

using platform::Language;
using platform::TextTwin;

// %1 the report's file, %2 why (one of the reasons below).
inline constexpr TextTwin kNotWritten{"ไม่ได้บันทึกรายงาน: %1 %2", "The report was not written: %1 %2", Language::kEnglish};

// This and the reasons after it, down to kMadeMeanwhile, are predicates without a subject, because
// kNotWritten puts the file name in front of them. With "r.txt" and kIsFolder it reads "The report
// was not written: r.txt is a folder." A new reason has to continue that sentence in both
// languages and bring its own full stop in English.
inline constexpr TextTwin kNoFolder{"อยู่ในโฟลเดอร์ที่หาไม่พบ", "is in a folder that cannot be found.",
                                    Language::kEnglish};
inline constexpr TextTwin kDataFolder{"อยู่ในโฟลเดอร์ข้อมูลของกิจการ ให้ตั้งชื่อแฟ้มในโฟลเดอร์อื่น",
                                      "is in a company's data folder; name a file in another folder.",
                                      Language::kEnglish};
inline constexpr TextTwin kLink{
    "เป็นลิงก์ (symbolic link) ซึ่งอาจชี้ไปที่อื่นเมื่อถึงเวลาบันทึกรายงาน ให้ตั้งชื่อแฟ้มธรรมดา",
    "is a symbolic link, which may point elsewhere by the time the report is written; name a plain file.",
    Language::kEnglish};
// Names no cause, unlike its neighbours, so the user learns only that this file will not do.
inline constexpr TextTwin kCannotTake{"รับรายงานไม่ได้", "cannot take the report.", Language::kEnglish};
inline constexpr TextTwin kIsFolder{"เป็นโฟลเดอร์", "is a folder.", Language::kEnglish};
// The sheet is the import's input, and a report written over it would destroy the rows being read.
inline constexpr TextTwin kIsSheet{"เป็นแฟ้มที่กำลังนำเข้า", "is the sheet being imported.", Language::kEnglish};
inline constexpr TextTwin kExists{"มีอยู่แล้ว", "exists already.", Language::kEnglish};
// Narrower than kExists: the file's content matters here, not just its presence.
inline constexpr TextTwin kNotAReport{"มีอยู่แล้วและไม่ใช่รายงานของโปรแกรมนี้ ให้ตั้งชื่อแฟ้มใหม่",
                                      "exists and is not a report of this program; name a new file.",
                                      Language::kEnglish};
inline constexpr TextTwin kReadOnly{"เป็นรายงานเดิมที่แก้ไขไม่ได้ (อ่านอย่างเดียว)",
                                    "is an earlier report that may not be changed (read-only).", Language::kEnglish};
inline constexpr TextTwin kMadeMeanwhile{"ถูกโปรแกรมอื่นสร้างขึ้นระหว่างนั้น จึงไม่แตะต้องแฟ้มนั้น",
                                         "was made by another program meanwhile; it was left alone.",
                                         Language::kEnglish};

// %1 the report's file; %2 the error.
inline constexpr TextTwin kCannotWrite{"บันทึกรายงาน %1 ไม่ได้", "Cannot write the report %1", Language::kEnglish};
// A complete sentence, not a reason for kNotWritten. Both languages need the same %1 and %2, since
// one argument list fills either. The English literals join into one, so the space after "folder:"
// must stay.
inline constexpr TextTwin kCannotCreateBeside{"บันทึกรายงาน %1 ไม่ได้ (สร้างแฟ้มในโฟลเดอร์นั้นไม่ได้: ข้อผิดพลาด %2)",
                                              "Cannot write the report %1 (cannot create a file in its folder: "
                                              "error %2)",
                                              Language::kEnglish};
// Gives the error without naming the step that failed: "r.txt" and 5 give "Cannot write the report
// r.txt (error 5)".
inline constexpr TextTwin kCannotMove{"บันทึกรายงาน %1 ไม่ได้ (ข้อผิดพลาด %2)", "Cannot write the report %1 (error %2)",
                                      Language::kEnglish};

}  // namespace app::report_texts
