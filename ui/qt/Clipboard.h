// Putting a text on the system clipboard.
#pragma once

#include <QString>

namespace ui {

// Replaces the clipboard's contents with `text` as Unicode text.
void CopyTextToClipboard(const QString& text);

}  // namespace ui
