// The data-access wrapper's texts for the user, Thai beside English
// (platform/language.h): why a file cannot be opened, created or written, and
// the lock question. The window program shows the Thai.
#pragma once

#include "platform/language.h"

namespace filer_texts {

using platform::TextTwin;

// %1 the fileblock or file.
inline constexpr TextTwin kCannotOpen{"ไม่สามารถเปิดแฟ้มข้อมูล %1 ได้.", "Cannot open the data file %1."};
inline constexpr TextTwin kCannotCreate{"ไม่สามารถสร้างแฟ้มข้อมูล %1", "Cannot create the data file %1"};
inline constexpr TextTwin kNoRightToChange{"ผู้ใช้ไม่มีสิทธิ์แก้ไขแฟ้มข้อมูล %1",
                                           "You have no right to change the data file %1"};
// %1 the fileblock, %2 the first fault in brackets (or nothing).
inline constexpr TextTwin kRestoredMisfit{"แฟ้มข้อมูลที่นำกลับมาใช้ของ %1 ไม่ตรงกับแฟ้มดัชนี%2",
                                          "The data file put back for %1 does not fit its index file%2"};
inline constexpr TextTwin kRepairOffered{
    "แฟ้มเจ้าหนี้ APFILE01 ต้องซ่อมแซมก่อนใช้งาน: โปรแกรมจะถามว่าจะซ่อมหรือไม่ในขั้นถัดไป",
    "The vendor file APFILE01 must be repaired before use: the next step asks whether to repair it"};
inline constexpr TextTwin kRepairCommand{"แฟ้มเจ้าหนี้ APFILE01 ต้องซ่อมแซมก่อนใช้งาน โปรดใช้คำสั่ง %1",
                                         "The vendor file APFILE01 must be repaired before use: run %1"};
// %1 the file, %2 ": " and the failure in words (or nothing), %3 the system's error.
inline constexpr TextTwin kIoFailed{"อ่าน/เขียนแฟ้มไม่ได้: %1%2 (I/O error %3)",
                                    "Cannot read or write the file %1%2 (I/O error %3)"};
inline constexpr TextTwin kFileLimit{
    "แฟ้ม %1 จะมีขนาดเกิน 2,147,483,647 ไบต์ ซึ่งโปรแกรมบัญชีอ่านไม่ได้ จึงหยุดก่อนบันทึก"
    " (the file would grow past 2,147,483,647 bytes, the most the accounting"
    " programs can address; nothing of this row was written)",
    "The file %1 would grow past 2,147,483,647 bytes, the most the accounting"
    " programs can address; nothing of this row was written"};
inline constexpr TextTwin kSyncFailed{"บันทึกแฟ้มลงดิสก์ไม่สำเร็จ: %1", "Writing the file to the disk failed: %1"};
inline constexpr TextTwin kLockedTooLong{"แฟ้มข้อมูลถูกล็อคโดยโปรแกรมอื่นนานเกินไป",
                                         "Another program has held the data file locked too long"};

// The lock question, one twin a line: %1 the engine's code; %2 the
// fileblock, %3 the company's name and a space (or nothing), %4 its folder;
// %5 the seconds of the wait.
inline constexpr TextTwin kLockQuestion{"(%1) มีการล็อคข้อมูลซ้อนกัน. โปรดลองใหม่อีกครั้ง?",
                                        "(%1) The data is locked by another program. Try again?"};
inline constexpr TextTwin kLockHeldBy{"แฟ้ม %2 ของบริษัท %3(%4) ถูกโปรแกรมอื่นล็อคอยู่",
                                      "The file %2 of the company %3(%4) is locked by another program"};
inline constexpr TextTwin kLockYes{"Yes: รอให้โปรแกรมอื่นปลดล็อคอีกไม่เกิน %5 วินาที แล้วทำต่อ",
                                   "Yes: wait up to %5 seconds more for the other program, then go on"};
inline constexpr TextTwin kLockNo{"No: หยุดที่นี่และปิดโปรแกรม ข้อมูลที่บันทึกไปก่อนหน้านี้ยังคงอยู่ครบ",
                                  "No: stop here and end the program; everything stored before stays as it is"};
inline constexpr TextTwin kLockWaitMore{"ต้องการรอต่อหรือไม่?", "Wait on?"};

}  // namespace filer_texts
