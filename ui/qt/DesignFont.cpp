/*
 * Picks one font face for the dialogs and builds their regular and bold fonts from it, a fresh
 * QFont per call.
 */
#include "ui/qt/DesignFont.h"

#include <QFontDatabase>
#include <QStringList>

namespace ui {

namespace {

QString ChooseDesignFace() {
  const QString designed = QStringLiteral("Tahoma");
  if (QFontDatabase::hasFamily(designed)) return designed;
  // Sans-serif Thai faces closest to the designed one, in order of preference.
  const QStringList preferred = {QStringLiteral("Loma"), QStringLiteral("Garuda"), QStringLiteral("Tlwg Typo"),
                                 QStringLiteral("Umpush"), QStringLiteral("Waree")};
  for (const QString& face : preferred) {
    if (QFontDatabase::hasFamily(face)) return face;
  }
  const QStringList thai = QFontDatabase::families(QFontDatabase::Thai);
  if (!thai.isEmpty()) return thai.front();
  return designed;
}

}  // namespace

QString DesignFontFace() {
  // The lookup runs on the first call, which needs an existing QGuiApplication; a font installed
  // later is not noticed.
  static const QString face = ChooseDesignFace();
  return face;
}

QFont DesignFont() {
  QFont font(DesignFontFace());
  // Pixels, not points, so the height does not change with the screen's logical resolution.
  font.setPixelSize(kDesignFontPixelHeight);
  return font;
}

QFont BoldDesignFont() {
  QFont font = DesignFont();
  font.setBold(true);
  return font;
}

}  // namespace ui
