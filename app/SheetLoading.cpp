/*
 * Turns one attempt to load a sheet into a verdict and the text that goes with it. A SheetError
 * thrown by the grid is caught here and becomes a result; the header row is tested only after a
 * load that returned normally.
 */
#include "app/SheetLoading.h"

#include "platform/files.h"
#include "platform/text.h"

namespace app {

std::string CannotLoadMessage(const std::string& reason) {
  std::string text = "Can not load file.";
  if (!reason.empty()) text += "\n" + reason;
  return text;
}

std::string UnreadableReason(std::uint32_t system_code) {
  switch (system_code) {
    case platform::kSharingViolation:
    case platform::kLockViolation:
      return platform::Utf8ToCp874("แฟ้มนี้เปิดอยู่ในโปรแกรมอื่น (เช่น โปรแกรมตารางคำนวณ): ปิดแฟ้มในโปรแกรมนั้นแล้วลองใหม่อีกครั้ง");
    case platform::kAccessDenied:
      return platform::Utf8ToCp874("ไม่มีสิทธิ์อ่านแฟ้มนี้: ขอสิทธิ์จากผู้ดูแลระบบ หรือคัดลอกแฟ้มไปไว้ในโฟลเดอร์ของท่านแล้วลองใหม่");
    case platform::kFileNotFound:
    case platform::kPathNotFound:
      return platform::Utf8ToCp874("ไม่พบแฟ้มนี้แล้ว (อาจถูกย้ายหรือลบ): เลือกแฟ้มใหม่อีกครั้ง");
    default:
      return platform::Utf8ToCp874("เปิดแฟ้มไม่ได้ (รหัสข้อผิดพลาด ") + std::to_string(system_code) + ")";
  }
}

SheetLoadResult LoadVendorSheet(SheetGrid& grid, const std::string& path) {
  using Kind = SheetLoadResult::Kind;
  // A load that throws leaves the grid as it was, so without this the previous sheet's cells would
  // survive a failed load.
  grid.Clear();
  try {
    grid.LoadFromFile(path);
  } catch (const SheetEncodingError& e) {
    // SheetEncodingError derives from SheetError, so its handler has to come first; otherwise an
    // encoding fault would be reported as kUnreadable.
    return {Kind::kRefused, CannotLoadMessage(e.what())};
  } catch (const SheetError& e) {
    std::string message = e.what();
    if (e.system_code() != 0) message += "\n" + UnreadableReason(e.system_code());
    return {Kind::kUnreadable, message};
  }
  const std::string reason = SheetRefusalReason(grid);
  if (reason.empty()) return {Kind::kAccepted, {}};
  return {Kind::kRefused, CannotLoadMessage(reason)};
}

}  // namespace app
