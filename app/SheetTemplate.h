// The vendor sheet to start from: the header line the import checks and one
// example row that shows each column's form, as a spreadsheet program on a
// Thai workstation opens it with the columns in place.
//
// Format: code page 874 text (what "CSV" means to a spreadsheet program on a
// Thai Windows workstation), no byte-order mark, fields separated by commas,
// lines ended by CR LF, two lines. Fifteen columns, as the import reads them
// by position (app/VendorImport.h):
//
//   col  header                        example               what the import makes of it
//   0    รหัสเจ้าหนี้                    V0001                 the vendor code, upper-cased, at most 10 bytes
//   1    ชื่อเจ้าหนี้/ร้านค้า               บริษัท ตัวอย่าง จำกัด    the name, first 100 bytes
//   2-6  ข้อความ 2 ... ข้อความ 6          ข้อความ               texts, first 100 bytes each
//   7    ประเภทเจ้าหนี้                  1                     the vendor type 1 to 60 (else 1)
//   8    ข้อความสั้น 8                   ข้อความสั้น            a text, first 20 bytes
//   9    จำนวนเต็ม 9                    30                    a whole number
//   10   วันที่ 10 วว/ดด/ปป พ.ศ.          15/01/68              a Buddhist-era date of 8 characters (else today)
//   11   จำนวนเต็ม 11                   0                     a whole number (-32768 to 32767)
//   12   จำนวนเงิน 12                   1500.00               an amount
//   13   วันที่ 13 วว/ดด/ปป พ.ศ.          15/01/68              a date of 8 characters (else none)
//   14   วันที่ 14 วว/ดด/ปป พ.ศ.          31/12/68              a date of 8 characters (else none)
//
// Only the headers of columns 0, 1 and 7 are checked (each must be exactly
// the text above); the others say what the column holds. No field holds a
// comma or a quote, so none needs quoting.
#pragma once

#include <string>

namespace app {

// The template's bytes (code page 874).
std::string VendorSheetTemplate();

enum class TemplateWrite {
  kWritten,
  kExists,      // a file or folder of that name exists: left alone
  kNoFolder,    // the folder named for it does not exist
  kDataFolder,  // the folder is a company's data folder (app/DataFolderGuard.h)
  kLink,        // the name is a symbolic link (dangling or not)
  kFailed,      // the file could not be created, written or moved into place
};

// Writes the template to `path`, never over a file that exists (nor a
// folder), never into a company's data folder, never through a symbolic
// link: it is written complete under a temporary name beside `path` and then
// moved into place without replacing anything. Whatever the result, no file
// is left behind but the template itself.
TemplateWrite WriteVendorSheetTemplate(const std::string& path);

}  // namespace app
