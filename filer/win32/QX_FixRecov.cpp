/*
 * Asks the recovery question in a form made of plain Win32 controls. Places are given in designed
 * pixels, while measured text and window moves are in scaled ones, so each height is converted
 * before the two meet. The details are measured before the form is created, which therefore starts
 * with room for them; FitExplanation then corrects the finished layout for a taller font. Button
 * clicks arrive in OnCommand and end the modal run that ShowRecoveryDialog waits for.
 */
#include "filer/win32/QX_FixRecov.h"

#include <algorithm>

#include "filer/RecoveryDialogDesign.h"
#include "platform/text.h"
#include "ui/win32/Design.h"
#include "ui/win32/WinText.h"

namespace filer::win32 {

namespace {

using ui::win32::Scaled;

using namespace filer::recovery_dialog_design;

// The design, in client pixels (the rest in filer/RecoveryDialogDesign.h).
constexpr int kPanelLeft = 173;
constexpr int kPanelTop = 310;
constexpr int kYesId = 1;
constexpr int kNoId = 2;

constexpr int kDetailsTop = 292;

// The literals take the way through code page 874 because Widen is also what the offer's details
// go through.
std::wstring Text(const char* utf8) { return ui::win32::Widen(platform::Utf8ToCp874(utf8)); }

// Room below the question for what each file holds, in designed pixels: its
// lines word-wrapped into the explanation's width.
int DetailsHeight(const std::string& details) {
  if (details.empty()) return 0;
  const int pixels = ui::win32::MeasureWrappedHeight(ui::win32::DesignFont(), ui::win32::Widen(details),
                                                     Scaled(kExplanationWidth));
  // The 1 makes up for a pixel lost in the conversion, the 6 is a gap. An unscaled height of 40
  // gives 47: form and buttons shift by 47, and the control itself gets 47 - 6 = 41.
  return ui::win32::Unscaled(pixels) + 1 + 6;
}

}  // namespace

TForm_FixRecov::TForm_FixRecov(const ui::RecoveryOffer& offer) {
  const int details = DetailsHeight(offer.details);
  CreateForm(kRecoveryDialogClass, L"Attention!", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_DLGFRAME,
             WS_EX_DLGMODALFRAME, kClientWidth, kClientHeight + details);
  const HFONT bold = ui::win32::BoldDesignFont();
  // SS_NOPREFIX shows an "&" as it is instead of underlining the next letter.
  Label1 = AddControl(L"STATIC", Text(kExplanation), SS_LEFT | SS_NOPREFIX, 32, 20, kExplanationWidth,
                      kExplanationHeight, 101);
  Label2 = AddLabel(Text("แฟ้มข้อมูลที่ตรวจพบ:"), 32, 184, 102);
  Label4 = AddLabel(Text("ขนาดของ .SAV หรือ .IX~:"), 32, 208, 103);
  Label5 = AddLabel(Text("ขนาดของ .DAT หรือ .IX:"), 32, 232, 104);
  Label_FName = AddLabel(ui::win32::WidenLabel(offer.file_name), 240, 184, 105, bold);
  Label_Sav = AddLabel(ui::win32::WidenLabel(offer.saved_size), 240, 208, 106, bold);
  Label_Dat = AddLabel(ui::win32::WidenLabel(offer.regular_size), 240, 232, 107, bold);
  Label3 = AddLabel(Text("ท่านต้องการเปลี่ยนแฟ้มชั่วคราวกลับมาเป็นแฟ้มข้อมูลปกติ?"), 32, 268, 108);
  if (details > 0)
    Label_Details = AddControl(L"STATIC", ui::win32::Widen(offer.details), SS_LEFT | SS_NOPREFIX, 32, kDetailsTop,
                               kExplanationWidth, details - 6, 109);
  cxButton1 = AddButton(L"&Yes", kPanelLeft + 7, kPanelTop + details + 2, 66, 25, kYesId);
  cxButton2 = AddButton(L"&No", kPanelLeft + 78, kPanelTop + details + 2, 66, 25, kNoId);
  no_by_default_ = offer.no_by_default;
  SetDefaultButton(no_by_default_ ? kNoId : kYesId);
  FitExplanation();
}

// The explanation was laid out for the designed face; a face with taller
// lines needs more room, and everything below it moves down by as much, so
// that no line is cut off.
void TForm_FixRecov::FitExplanation() {
  const HFONT font = ui::win32::DesignFont();
  const int needed =
      ui::win32::MeasureWrappedHeight(font, ui::win32::ReadWideText(Label1), Scaled(kExplanationWidth));
  // Both sides are scaled pixels here, and so is extra; it is added to window positions without
  // scaling it again.
  const int extra = std::max(0, needed - Scaled(kExplanationHeight));
  if (extra == 0) return;
  ::SetWindowPos(Label1, nullptr, 0, 0, Scaled(kExplanationWidth), Scaled(kExplanationHeight) + extra,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // The buttons are listed themselves, as no panel carries them along; Label_Details may be null
  // when the offer has no details.
  for (HWND below : {Label2, Label4, Label5, Label_FName, Label_Sav, Label_Dat, Label3, Label_Details, cxButton1,
                     cxButton2}) {
    if (below == nullptr) continue;
    // GetWindowRect answers in screen coordinates, but a child is placed in its parent's client
    // area, so both corners are mapped before the shift.
    RECT rect{};
    ::GetWindowRect(below, &rect);
    ::MapWindowPoints(nullptr, Handle(), reinterpret_cast<POINT*>(&rect), 2);
    ::SetWindowPos(below, nullptr, rect.left, rect.top + extra, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // The present height is read back because it already includes the details.
  RECT client{};
  ::GetClientRect(Handle(), &client);
  ui::win32::SetClientSize(Handle(), Scaled(kClientWidth), static_cast<int>(client.bottom) + extra);
}

void TForm_FixRecov::FormShow() {
  ui::win32::CentreOnScreen(Handle());
  SetInitialFocus(no_by_default_ ? cxButton2 : cxButton1);
}

void TForm_FixRecov::OnCommand(int id, int notification, HWND control) {
  // Buttons can send other notifications than clicks; those must not end the dialog.
  if (notification != BN_CLICKED) return;
  if (id == kYesId) EndModal(kYesResult);
  if (id == kNoId) EndModal(kNoResult);
}

bool ShowRecoveryDialog(const ui::RecoveryOffer& offer) {
  TForm_FixRecov dialog(offer);
  return dialog.ShowModal() == TForm_FixRecov::kYesResult;
}

}  // namespace filer::win32
