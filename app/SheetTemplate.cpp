/*
 * Builds the vendor sheet template in memory and puts it on disk in two steps. The text comes from
 * two parallel tables, a header and an example, which Line joins and converts to code page 874.
 * WriteVendorSheetTemplate turns away unsuitable targets first, then writes the bytes under a
 * temporary name and renames that file, so the final name does not show a half-written sheet.
 */
#include "app/SheetTemplate.h"

#include <array>

#include "app/DataFolderGuard.h"

#include "platform/files.h"
#include "platform/text.h"

namespace app {
namespace {

constexpr std::array<const char*, 15> kHeader = {
    "รหัสเจ้าหนี้",          "ชื่อเจ้าหนี้/ร้านค้า",          "ข้อความ 2",        "ข้อความ 3",
    "ข้อความ 4",           "ข้อความ 5",                "ข้อความ 6",        "ประเภทเจ้าหนี้",
    "ข้อความสั้น 8",         "จำนวนเต็ม 9",              "วันที่ 10 วว/ดด/ปป พ.ศ.", "จำนวนเต็ม 11",
    "จำนวนเงิน 12",         "วันที่ 13 วว/ดด/ปป พ.ศ.",     "วันที่ 14 วว/ดด/ปป พ.ศ."};

// Entry i is the example for entry i of kHeader, so a column moved in one table must move in the
// other too. Line joins the entries without quoting, so a comma inside one would shift the columns
// after it.
constexpr std::array<const char*, 15> kExample = {
    "V0001",   "บริษัท ตัวอย่าง จำกัด", "ข้อความ",  "ข้อความ", "ข้อความ", "ข้อความ", "ข้อความ", "1",
    "ข้อความสั้น", "30",                 "15/01/68", "0",      "1500.00", "15/01/68", "31/12/68"};

std::string Line(const std::array<const char*, 15>& fields) {
  std::string line;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i != 0) line += ',';
    line += fields[i];
  }
  return platform::Utf8ToCp874(line) + "\r\n";
}

bool WriteWhole(const std::string& path, const std::string& bytes) {
  platform::Files& files = platform::files();
  platform::FileHandle handle = platform::kNoHandle;
  if (files.Create(path, handle) != platform::kOk) return false;
  std::size_t done = 0;
  const bool written = files.WriteAt(handle, 0, bytes.data(), bytes.size(), done) == platform::kOk &&
                       done == bytes.size() && files.Flush(handle) == platform::kOk;
  // Close stands first in the condition so that it runs even when the write failed. A short write,
  // a failed flush and a failed close all count as failure.
  return files.Close(handle) == platform::kOk && written;
}

}  // namespace

std::string VendorSheetTemplate() { return Line(kHeader) + Line(kExample); }

TemplateWrite WriteVendorSheetTemplate(const std::string& path) {
  if (const std::optional<TargetFault> fault = NewFileTargetFault(path)) {
    switch (*fault) {
      case TargetFault::kNoFolder:
        return TemplateWrite::kNoFolder;
      case TargetFault::kDataFolder:
        return TemplateWrite::kDataFolder;
      case TargetFault::kLink:
        return TemplateWrite::kLink;
    }
  }
  if (platform::FileExists(path) || platform::DirectoryExists(path)) return TemplateWrite::kExists;
  const std::string temporary = path + ".tmp-impvnd";
  if (platform::FileExists(temporary)) return TemplateWrite::kFailed;  // not ours to replace
  if (!WriteWhole(temporary, VendorSheetTemplate())) {
    platform::files().Delete(temporary);
    return TemplateWrite::kFailed;
  }
  const std::uint32_t moved = platform::files().Rename(temporary, path);
  if (moved == platform::kOk) return TemplateWrite::kWritten;
  platform::files().Delete(temporary);
  // A target that appeared after the existence check makes the rename fail with one of these two
  // codes, and gets the same answer as one found at the start.
  return moved == platform::kFileExists || moved == platform::kAlreadyExists ? TemplateWrite::kExists
                                                                            : TemplateWrite::kFailed;
}

}  // namespace app
