// Small pieces the designed forms share: geometry and icons.
#pragma once

#include <QStyle>

#include <initializer_list>
#include <string>

class QKeyEvent;
class QLabel;
class QPushButton;
class QWidget;

namespace ui {

// Width of the window frame (left + right border) around `form`'s client
// area; 0 while the window has not been shown with a frame.
int FrameWidth(const QWidget& form);

// The left edge of a control anchored to neither side, which keeps its place
// relative to the middle of the form: `design_left` in a form whose client
// width was `design_client_width`, now `client_width`.
int KeepCentred(int design_left, int design_client_width, int client_width);

// Moves `form` to the middle of the primary screen (the platform's own
// centring of a form, without the adjustments of ui::PlaceDialog).
void CentreOnScreen(QWidget& form);

// A 32 x 32 picture at `left`,`top` inside `parent`: the style's standard
// icon `icon` (information, error, warning, question).
QLabel* MakeIcon(QWidget& parent, QStyle::StandardPixmap icon, int left, int top);

// How much taller than one line of its font the label has become (0 for a
// one-line text): the amount a form designed for one line must grow.
int ExtraLineHeight(const QLabel& label);

// `text` (code page 874) wrapped (ui/LineWrap.h) so that `label` shows it
// within the primary screen's available width, less `room_beside` pixels of
// the box around the label (its margins and frame).
std::string WrappedForScreen(const QLabel& label, const std::string& text, int room_beside);

// A letter typed without Ctrl or Alt that is the accelerator ("&Yes": Y) of
// one of `buttons` clicks that button and returns true: in the suite's forms
// an accelerator works without Alt while the focus is on a button.
bool ClickButtonOfAccelerator(const QKeyEvent& key, std::initializer_list<QPushButton*> buttons);

}  // namespace ui
