// The import's texts for the user, Thai beside English (platform/language.h):
// the counts of an ending, the refusal of a row the engine would not store and
// the company folder without the accounts-payable files. The window program
// shows the Thai; the command-line importer shows the user's language.
#pragma once

#include "platform/language.h"

namespace app::texts {

using platform::TextTwin;

// ImportCountsText, one line each; %1 the count with thousands separators.
inline constexpr TextTwin kSheetRows{"แถวข้อมูลในแฟ้ม %1 แถว", "rows of data in the sheet: %1"};
inline constexpr TextTwin kNoneAdded{"ไม่ได้เพิ่มเจ้าหนี้เลย", "no vendor was added"};
inline constexpr TextTwin kNoneWouldBeAdded{"จะไม่มีการเพิ่มเจ้าหนี้เลย", "no vendor would be added"};
inline constexpr TextTwin kAdded{"เพิ่มเจ้าหนี้ %1 ราย", "vendors added: %1"};
inline constexpr TextTwin kWouldBeAdded{"จะเพิ่มเจ้าหนี้ %1 ราย", "vendors that would be added: %1"};
inline constexpr TextTwin kSkippedEmptyCode{"ข้าม เพราะไม่มีรหัสเจ้าหนี้ %1 แถว", "rows skipped, no vendor code: %1"};
inline constexpr TextTwin kSkippedCodeTooLong{"ข้าม เพราะรหัสยาวเกิน 10 ไบต์ %1 แถว",
                                              "rows skipped, code longer than 10 bytes: %1"};
inline constexpr TextTwin kSkippedControlCharacter{"ข้าม เพราะรหัสมีอักขระควบคุม %1 แถว",
                                                   "rows skipped, control character in the code: %1"};
inline constexpr TextTwin kSkippedKnownCode{"ข้าม เพราะมีรหัสนี้อยู่แล้ว %1 แถว",
                                            "rows skipped, code already stored: %1"};
inline constexpr TextTwin kSkippedOtherCase{"ข้าม เพราะมีรหัสเดียวกันในตัวพิมพ์ใหญ่/เล็กต่างกันอยู่แล้ว %1 แถว",
                                            "rows skipped, the same code stored in other letter case: %1"};
inline constexpr TextTwin kRefusedRows{"ฐานข้อมูลไม่รับ %1 แถว", "rows refused by the engine: %1"};
inline constexpr TextTwin kStoppedNotANumber{"หยุด เพราะคอลัมน์ M ไม่ใช่ตัวเลข %1 แถว",
                                             "rows where the import stopped, column M not a number: %1"};
inline constexpr TextTwin kNotReachedRows{"ไม่ได้นำเข้า เพราะหยุดก่อนถึง %1 แถว",
                                          "rows not imported, the import stopped before them: %1"};

// A row the engine would not store: %1 the vendor code, %2 the spreadsheet's row.
inline constexpr TextTwin kCannotStoreVendor{"ไม่สามารถบันทึกเจ้าหนี้รหัส %1 ได้ (แถวที่ %2)",
                                             "Cannot store the vendor with the code %1 (row %2)"};
// The company folder holds no accounts-payable information file.
inline constexpr TextTwin kNoApFiles{"ไม่พบแฟ้มข้อมูลของโปรแกรมเจ้าหนี้และค่าใช้จ่าย",
                                     "The files of the accounts-payable program were not found (no APINFO.DAT)"};

}  // namespace app::texts
