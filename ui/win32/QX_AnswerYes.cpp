#include "ui/win32/QX_AnswerYes.h"

#include "ui/BoxDesigns.h"
#include <algorithm>

#include "ui/Ui.h"
#include "ui/win32/Design.h"
#include "ui/win32/WinText.h"

namespace ui::win32 {

namespace {

using namespace ui::question_box_design;
constexpr int kYesLeft = 7;  // inside the panel
// Both buttons are 66 wide, so the gap between them is 78 - (7 + 66) = 5 design pixels.
constexpr int kNoLeft = 78;
constexpr int kButtonTop = 2;

constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_DLGFRAME;
constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME;

}  // namespace

TForm_AskForYesNo::TForm_AskForYesNo(std::int32_t kind, std::string text) : kind_(kind), text_(std::move(text)) {
  CreateForm(kQuestionBoxClass, L"Confirm", kStyle, kExStyle, kClientWidth, kClientHeight);
  Image1 = AddIcon(IDI_QUESTION, 12, 12, true);
  Image2 = AddIcon(IDI_WARNING, 12, 12, false);
  Label1 = AddLabel(L"Label1", kLabelLeft, kLabelTop, 100);
  cxButton1 = AddButton(L"&Yes", kPanelLeft + kYesLeft, kPanelTop + kButtonTop, 66, 25, kYesId);
  cxButton2 = AddButton(L"&No", kPanelLeft + kNoLeft, kPanelTop + kButtonTop, 66, 25, kNoId);
  SetDefaultButton(kYesId);
}

void TForm_AskForYesNo::FormShow() {
  const SIZE label = FitLabel(Label1, WidenLabel(WrappedForScreen(
                                               DesignFont(), text_,
                                               Scaled(kLabelLeft + kLabelRightMargin) + FrameWidth(kStyle, kExStyle))));
  ::ShowWindow(Image1, kind_ == kQuestion ? SW_SHOW : SW_HIDE);
  ::ShowWindow(Image2, kind_ == kQuestionWarning ? SW_SHOW : SW_HIDE);
  SetDefaultButton(kind_ == kQuestionWarning ? kNoId : kYesId);

  const int min_client = Scaled(kMinOuterWidth) - FrameWidth(kStyle, kExStyle);
  const int width = std::max<int>(label.cx + Scaled(kLabelLeft + kLabelRightMargin), min_client);
  const int one_line = LineHeight(DesignFont());
  const int extra = label.cy > one_line ? label.cy - one_line : 0;
  SetClientSize(Handle(), width, Scaled(kClientHeight) + extra);
  const int panel_left = KeepCentred(Scaled(kPanelLeft), Scaled(kClientWidth), width);
  const int top = Scaled(kPanelTop + kButtonTop) + extra;
  ::SetWindowPos(cxButton1, nullptr, panel_left + Scaled(kYesLeft), top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  ::SetWindowPos(cxButton2, nullptr, panel_left + Scaled(kNoLeft), top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  PlaceDialog(Handle());
  SetInitialFocus(kind_ == kQuestion ? cxButton1 : cxButton2);
}

void TForm_AskForYesNo::OnCommand(int id, int notification, HWND control) {
  if (notification != BN_CLICKED) return;
  if (id == kYesId) EndModal(kYesResult);
  if (id == kNoId) EndModal(kCancelResult);
}

bool RunQuestionBox(std::int32_t kind, const std::string& text) {
  TForm_AskForYesNo box(kind, text);
  // Any result other than kYesResult counts as a no.
  return box.ShowModal() == TForm_AskForYesNo::kYesResult;
}

}  // namespace ui::win32
