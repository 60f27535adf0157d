/*
 * Sizing, icon and keyboard helpers shared by the boxes. A box first settles its label's font,
 * wraps the text with WrappedForScreen and resizes the label; only then do ExtraLineHeight and
 * KeepCentred give useful numbers for the form's height and its button panel. No state is kept
 * between calls.
 */
#include "ui/qt/FormParts.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

#include "ui/LineWrap.h"
#include "ui/qt/FormText.h"

namespace ui {

std::string WrappedForScreen(const QLabel& label, const std::string& text, int room_beside) {
  // A frame not drawn yet is counted as a common one.
  constexpr int kFrameAllowance = 16;
  const QScreen* screen = QGuiApplication::primaryScreen();
  const int screen_width = screen != nullptr ? screen->availableGeometry().width() : 1024;
  // With 1920 pixels available and 88 beside the label, a line gets 1920 - 88 - 16 = 1816 pixels.
  const int room = screen_width - room_beside - kFrameAllowance;
  const QFontMetrics metrics(label.font());
  return WrapToWidth(text, room, [&metrics](const std::string& line) {
    return metrics.horizontalAdvance(ToQString(line));
  });
}

int FrameWidth(const QWidget& form) { return form.frameGeometry().width() - form.width(); }

// A control designed at 10 in a width of 100 goes to 11 at width 103 and to 8 at width 97.
int KeepCentred(int design_left, int design_client_width, int client_width) {
  const int growth = client_width - design_client_width;
  // Half the growth, rounded toward minus infinity, so shrinking by an odd
  // number moves the same way as growing.
  return design_left + (growth >= 0 ? growth / 2 : -((-growth + 1) / 2));
}

void CentreOnScreen(QWidget& form) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  const QRect area = screen->geometry();
  const QSize outer = form.frameGeometry().size();
  form.move(area.x() + (area.width() - outer.width()) / 2, area.y() + (area.height() - outer.height()) / 2);
}

QLabel* MakeIcon(QWidget& parent, QStyle::StandardPixmap icon, int left, int top) {
  constexpr int kIconSize = 32;
  auto* image = new QLabel(&parent);
  image->setGeometry(left, top, kIconSize, kIconSize);
  image->setPixmap(parent.style()->standardIcon(icon, nullptr, &parent).pixmap(kIconSize, kIconSize));
  return image;
}

// Resize the label to its text before calling: with a font height of 16, a label 48 high gives 32.
int ExtraLineHeight(const QLabel& label) {
  const int one_line = QFontMetrics(label.font()).height();
  return label.height() > one_line ? label.height() - one_line : 0;
}

bool ClickButtonOfAccelerator(const QKeyEvent& key, std::initializer_list<QPushButton*> buttons) {
  // Shift is ignored so that "Y" and "y" both match; Ctrl, Alt or Meta rules the key out.
  const Qt::KeyboardModifiers modifiers = key.modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
  if (modifiers != Qt::NoModifier || key.text().size() != 1) return false;
  const QChar typed = key.text().front().toUpper();
  for (QPushButton* button : buttons) {
    const QString caption = button->text();
    const qsizetype amp = caption.indexOf(QLatin1Char('&'));
    if (amp < 0 || amp + 1 >= caption.size() || caption[amp + 1].toUpper() != typed) continue;
    // A matching button that can't be clicked ends the search, and the key stays unhandled for the
    // caller.
    if (!button->isEnabled() || !button->isVisible()) return false;
    button->click();
    return true;
  }
  return false;
}

}  // namespace ui
