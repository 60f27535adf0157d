// The message box (`TForm_DisplayMessage`) as a Win32 form: the same design,
// texts and keys as the other toolkit's (ui/qt/QX_DisplayMessage.h).
//
// Kinds: 1 "Information", 2 "Error", 3 "Warning" with the system's icon of
// that meaning; any other kind keeps the design caption "Information" and
// shows no icon. Client area 221 x 88 designed pixels, as wide as the text
// plus 88 (never narrower than the minimum outer width of 198), one text line
// taller per extra line; the "OK" button stays centred. No close box, on top
// of other windows.
//
// Keys: Enter or "OK" closes it with the modal result 1, Esc closes it,
// Ctrl+C (exactly Ctrl: no Shift, no Alt) copies the message text to the
// clipboard and leaves it open.
#pragma once

#include <cstdint>
#include <string>

#include "ui/win32/Form.h"

namespace ui::win32 {

inline constexpr wchar_t kMessageBoxClass[] = L"TForm_DisplayMessage";

class TForm_DisplayMessage : public Form {
 public:
  // `text` in code page 874.
  TForm_DisplayMessage(std::int32_t kind, std::string text);

  static constexpr int kOkId = 1;
  static constexpr int kActionId = 2;

  // A second button right of "OK" (code page 874 caption); it closes the
  // box with the result 2 ("OK": 1, Esc: the cancel result).
  void AddAction(const std::string& caption);

 protected:
  void FormShow() override;
  bool KeyPreview(const MSG& message) override;
  void OnCommand(int id, int notification, HWND control) override;

 private:
  std::int32_t kind_;
  std::string text_;
  HWND Image1, Image2, Image3, Label1, cxButton1;
  HWND cxButton2 = nullptr;
};

// Shows the message box modally; returns when it is closed (at once, without
// showing it, once the end of the application has been requested).
void RunMessageBox(std::int32_t kind, const std::string& text);
// The information box with the button `action` beside "OK": true when that
// button closed it.
bool RunMessageBoxOffering(const std::string& text, const std::string& action);

// Replaces the clipboard's contents with `text` as Unicode text; false when
// the clipboard could not be taken.
bool CopyTextToClipboard(const std::wstring& text);

}  // namespace ui::win32
