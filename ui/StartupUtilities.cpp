/*
 * Probes the guard file by opening it and computes dialog positions from plain numbers;
 * PlaceDialog takes the newer flag as an argument and does not read the stored one.
 */
#include "ui/StartupUtilities.h"

#include "platform/files.h"
#include "platform/text.h"

namespace ui {

namespace {

bool& NewerWindowsFlag() {
  static bool flag = false;
  return flag;
}

}  // namespace

bool IsFileHeldByOther(const std::string& name) {
  // Checked first because any failed open below counts as held, which would include a missing
  // file.
  if (!platform::FileExists(name)) return false;
  platform::FileHandle h = platform::kNoHandle;
  if (platform::files().Open(name, platform::Access::kReadWrite, platform::Share::kExclusive, h) != platform::kOk)
    return true;
  platform::files().Close(h);
  return false;
}

std::string GuardHeldText() {
  return platform::Utf8ToCp874("เริ่มโปรแกรมไม่ได้ เพราะโปรแกรมอื่นของชุดโปรแกรมบัญชีกำลังใช้แฟ้ม ") +
         kSingleRunGuardFile + "\n" + platform::Utf8ToCp874("กรุณาปิดโปรแกรมนั้นก่อน แล้วเริ่มโปรแกรมนี้ใหม่");
}

bool NewerWindows() { return NewerWindowsFlag(); }
void SetNewerWindows(bool newer) { NewerWindowsFlag() = newer; }

DialogPlacement PlaceDialog(int screen_width, int screen_height, int width, int height, bool newer_windows) {
  DialogPlacement p;
  // Each half is rounded separately: width 401 on a screen of 1024 gives 512 - 200 = 312, while
  // (1024 - 401) / 2 would give 311.
  p.left = screen_width / 2 - width / 2;
  p.top = screen_height / 2 - height / 2 - (newer_windows ? 5 : 3);
  return p;
}

}  // namespace ui
