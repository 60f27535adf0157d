// Text at the widget boundary: program text is code page 874 bytes, widgets
// take QString.
#pragma once

#include <QString>
#include <string>

namespace ui {

// Code page 874 bytes as a QString, character for character.
QString ToQString(const std::string& cp874);

// The same for a label: CR LF and lone CR line ends become LF, so that the
// label shows one line per line break whatever file the text came from.
QString ToLabelText(const std::string& cp874);

// A QString as code page 874 bytes (characters without a byte become "?").
std::string FromQString(const QString& text);

}  // namespace ui
