// The designs of the program's own boxes, shared by the window toolkits: the
// client sizes and positions in pixels at 96 DPI, and the captions. Each
// toolkit's form places its controls from these, so that both show the same.
#pragma once

#include <cstdint>
#include <string>

#include "platform/text.h"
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
// Shown with a "Cancel" button (a run the user may stop): wider, so that the
// counts with their separators and the name of a file waited for fit, and
// taller by the button's row under the panel.
constexpr int kCancelShownWidth = 380;
constexpr int kCancelClientHeight = 74;
constexpr int kCancelButtonWidth = 75;
constexpr int kCancelButtonHeight = 25;
constexpr int kCancelButtonTop = 44;
}  // namespace wait_window_design

// `n` with a comma between groups of three digits ("300,000").
inline std::string GroupedDigits(long long n) {
  const std::string digits = std::to_string(n < 0 ? -n : n);
  std::string text = n < 0 ? "-" : "";
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
    text += digits[i];
  }
  return text;
}

// The count after the wait window's text: "done/total" with separators.
inline std::string WaitCountText(int done, int total) { return GroupedDigits(done) + "/" + GroupedDigits(total); }

// The wait window's text while a lock conflict on `file_block` is waited
// out (code page 874), or empty for none.
inline std::string LockWaitNote(const std::string& file_block) {
  if (file_block.empty()) return {};
  return platform::Utf8ToCp874("รอแฟ้ม ") + file_block + platform::Utf8ToCp874(" ที่ถูกล็อคอยู่...");
}

// What the wait window's panel shows: the note while there is one (a lock
// waited for), else its text; the count after either.
inline std::string WaitPanelText(const std::string& text, const std::string& note, const std::string& count) {
  const std::string& shown = note.empty() ? text : note;
  return count.empty() ? shown : shown + " " + count;
}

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
