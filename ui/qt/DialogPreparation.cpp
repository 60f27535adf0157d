#include "ui/qt/DialogPreparation.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPalette>
#include <QScreen>
#include <QTableWidget>
#include <QWidget>

#include "config/MyConfig.h"
#include "ui/StartupUtilities.h"
#include "ui/qt/FormText.h"

namespace ui {

namespace {

// Only the face changes: size, weight, italics and the rest stay.
void SetFace(QWidget& widget, const QString& face) {
  QFont font = widget.font();
  font.setFamilies({face});
  widget.setFont(font);
}

void ApplyFaceToGrid(QTableWidget& grid, const QString& face) {
  SetFace(grid, face);
  SetFace(*grid.horizontalHeader(), face);
  SetFace(*grid.verticalHeader(), face);
  // Cells given a font of their own (the bold remembered row) keep their style.
  for (int row = 0; row < grid.rowCount(); ++row) {
    for (int column = 0; column < grid.columnCount(); ++column) {
      QTableWidgetItem* item = grid.item(row, column);
      if (item == nullptr || !item->data(Qt::FontRole).isValid()) continue;
      QFont font = item->font();
      font.setFamilies({face});
      item->setFont(font);
    }
  }
}

QColor FromWindowsColor(config::Color color) {
  return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                static_cast<int>((color >> 16) & 0xFF));
}

}  // namespace

void PrepareDialog(QWidget& form) {
  ApplyCustomFont(form);
  PlaceDialog(form);
  // A modal dialog is painted by its own modal loop, which starts right after
  // the show and before any input reaches it. Processing events here, inside
  // its show, could run a handler that closes it before that loop starts, and
  // the loop would then wait for ever.
  if (!form.testAttribute(Qt::WA_ShowModal)) QCoreApplication::processEvents();
}

void ApplyCustomFont(QWidget& form) {
  const std::string& name = config::settings().CUSTOMFONTNAME;
  if (name.empty()) return;
  const QString face = ToQString(name);
  SetFace(form, face);
  for (QTableWidget* grid : form.findChildren<QTableWidget*>()) ApplyFaceToGrid(*grid, face);
  for (QLabel* label : form.findChildren<QLabel*>()) SetFace(*label, face);
}

void PlaceDialog(QWidget& form) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  const QSize screen_size = screen->geometry().size();
  // The outer size: before the window is shown the frame is not known yet and
  // this is the client size.
  const QSize outer = form.frameGeometry().size();
  const DialogPlacement place =
      PlaceDialog(screen_size.width(), screen_size.height(), outer.width(), outer.height(), NewerWindows());
  form.move(place.left, place.top);
}

void ApplyGridBands(QTableWidget& grid) {
  const config::Settings& s = config::settings();
  QPalette palette = grid.palette();
  palette.setColor(QPalette::Base, FromWindowsColor(config::SchemeColor(s.Colors.GridColor, s.USER_COLOR_TYPE)));
  palette.setColor(QPalette::AlternateBase, QApplication::palette().color(QPalette::Base));
  grid.setPalette(palette);
  grid.setAlternatingRowColors(true);
}

}  // namespace ui
