/*
 * Puts text on the regular clipboard, leaving the X11 mouse selection alone.
 */
#include "ui/qt/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace ui {

void CopyTextToClipboard(const QString& text) { QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard); }

}  // namespace ui
