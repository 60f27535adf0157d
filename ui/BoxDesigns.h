// The designs of the program's own boxes, shared by the window toolkits: the
// client sizes and positions in pixels at 96 DPI, and the captions. Each
// toolkit's form places its controls from these, so that both show the same.
#pragma once

#include <cstdint>

#include "ui/Ui.h"

namespace ui {

// The message box (Form_DisplayMessage).
namespace message_box_design {
constexpr int kClientWidth = 221;
constexpr int kClientHeight = 88;
constexpr int kMinOuterWidth = 198;
constexpr int kLabelLeft = 60;
constexpr int kLabelTop = 12;
constexpr int kLabelRightMargin = 28;
constexpr int kPanelLeft = 31;
constexpr int kPanelTop = 53;
}  // namespace message_box_design

// The question box (Form_AskForYesNo).
namespace question_box_design {
constexpr int kClientWidth = 234;
constexpr int kClientHeight = 92;
constexpr int kMinOuterWidth = 200;
constexpr int kLabelLeft = 64;
constexpr int kLabelTop = 12;
constexpr int kLabelRightMargin = 24;
constexpr int kPanelLeft = 41;
constexpr int kPanelTop = 57;
}  // namespace question_box_design

// The wait window: designed 450 x 40, shown 185 wide; the bar under the text
// has its height and its distance from the edges.
namespace wait_window_design {
constexpr int kClientWidth = 450;
constexpr int kClientHeight = 40;
constexpr int kShownWidth = 185;
constexpr int kBarHeight = 5;
constexpr int kBarMargin = 4;
}  // namespace wait_window_design

// The message box's caption for a kind; nullptr keeps the design caption.
inline const char* MessageCaption(std::int32_t kind) {
  switch (kind) {
    case kInformation: return "Information";
    case kError: return "Error";
    case kWarning: return "Warning";
    default: return nullptr;
  }
}

}  // namespace ui
