/*
 * Converts between code page 874 bytes and QString, with UTF-8 as the step between.
 */
#include "ui/qt/FormText.h"

#include "platform/text.h"

namespace ui {

QString ToQString(const std::string& cp874) { return QString::fromStdString(platform::Cp874ToUtf8(cp874)); }

QString ToLabelText(const std::string& cp874) {
  QString text = ToQString(cp874);
  // Pairs go first; otherwise each CR LF would become two line breaks.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text;
}

std::string FromQString(const QString& text) { return platform::Utf8ToCp874(text.toStdString()); }

}  // namespace ui
