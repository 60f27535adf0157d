// Dialog preparation: the design face writes Thai, the custom face replaces
// only the face, placement in the middle of the screen, grid bands.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QRawFont>
#include <QScreen>
#include <QTableWidget>
#include <QTextLayout>

#include "ModalDriver.h"
#include "config/MyConfig.h"
#include "ui/StartupUtilities.h"
#include "ui/qt/DesignFont.h"
#include "ui/qt/DialogPreparation.h"
#include "ui/qt/QX_DisplayMessage.h"

namespace forms_test {
namespace {

// A face of the Thai font package that is certainly not the design face.
const QString kCustomFace = QStringLiteral("Tlwg Typo");

// Keeps the settings a test changes.
class DialogPreparation : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = config::settings(); }
  void TearDown() override { config::settings() = saved_; }

 private:
  config::Settings saved_;
};

// The faces the platform draws `text` with in `font`.
QStringList FacesDrawing(const QString& text, const QFont& font) {
  QTextLayout layout(text, font);
  layout.beginLayout();
  layout.createLine();
  layout.endLayout();
  QStringList faces;
  for (const QGlyphRun& run : layout.glyphRuns()) faces << run.rawFont().familyName();
  faces.removeDuplicates();
  return faces;
}

TEST_F(DialogPreparation, TheDesignFaceDrawsThaiItself) {
  const QString face = ui::DesignFontFace();
  if (face != QStringLiteral("Tahoma")) {
    EXPECT_TRUE(QFontDatabase::writingSystems(face).contains(QFontDatabase::Thai)) << face.toStdString();
  }
  EXPECT_EQ(ui::DesignFont().pixelSize(), 15);
  EXPECT_EQ(FacesDrawing(Unicode("รอสักครู่... OK"), ui::DesignFont()), QStringList{face});
}

// A form with what ApplyCustomFont looks at: a plain and a bold label (one
// inside a panel) and a grid with a header and a bold cell.
struct SampleForm {
  QDialog form;
  QLabel* plain;
  QLabel* bold;
  QTableWidget* grid;

  SampleForm() {
    form.setFont(ui::DesignFont());
    plain = new QLabel(QStringLiteral("plain"), &form);
    auto* panel = new QWidget(&form);
    bold = new QLabel(QStringLiteral("bold"), panel);
    bold->setFont(ui::BoldDesignFont());
    grid = new QTableWidget(2, 2, &form);
    grid->setHorizontalHeaderLabels({QStringLiteral("a"), QStringLiteral("b")});
    grid->setItem(0, 0, new QTableWidgetItem(QStringLiteral("normal")));
    auto* remembered = new QTableWidgetItem(QStringLiteral("remembered"));
    QFont bold_cell = grid->font();
    bold_cell.setBold(true);
    remembered->setFont(bold_cell);
    grid->setItem(1, 0, remembered);
  }
};

TEST_F(DialogPreparation, CustomFontChangesOnlyTheFaceOfFormLabelsAndGrids) {
  config::settings().CUSTOMFONTNAME = kCustomFace.toStdString();
  SampleForm sample;
  ui::ApplyCustomFont(sample.form);

  const QFont fonts[] = {sample.form.font(),
                         sample.plain->font(),
                         sample.bold->font(),
                         sample.grid->font(),
                         sample.grid->horizontalHeader()->font(),
                         sample.grid->item(1, 0)->font()};
  for (const QFont& font : fonts) {
    EXPECT_EQ(font.family(), kCustomFace);
    EXPECT_EQ(font.pixelSize(), 15);
  }
  EXPECT_FALSE(sample.plain->font().bold());
  EXPECT_TRUE(sample.bold->font().bold());
  EXPECT_TRUE(sample.grid->item(1, 0)->font().bold());
  EXPECT_FALSE(sample.grid->item(0, 0)->font().bold());
}

TEST_F(DialogPreparation, WithoutACustomFontTheDesignFaceStays) {
  config::settings().CUSTOMFONTNAME.clear();
  SampleForm sample;
  ui::ApplyCustomFont(sample.form);
  EXPECT_EQ(sample.plain->font().family(), ui::DesignFontFace());
  EXPECT_EQ(sample.bold->font().family(), ui::DesignFontFace());
  EXPECT_TRUE(sample.bold->font().bold());
}

TEST_F(DialogPreparation, TheMessageBoxShowsTheCustomFace) {
  config::settings().CUSTOMFONTNAME = kCustomFace.toStdString();
  QString face;
  ModalDriver driver([&](QWidget& box) {
    face = Control(box, "Label1")->font().family();
    box.close();
  });
  ui::RunMessageBox(1, Cp874("ทดสอบ"));
  EXPECT_EQ(face, kCustomFace);
}

TEST_F(DialogPreparation, PrepareDialogCentresTheFormOnThePrimaryScreen) {
  QDialog form;
  form.setFixedSize(300, 120);
  ui::PrepareDialog(form);
  const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
  // 3 pixels above the middle, 5 on a newer platform.
  const int raised = ui::NewerWindows() ? 5 : 3;
  EXPECT_EQ(form.pos(), QPoint(screen.width() / 2 - 150, screen.height() / 2 - 60 - raised));
}

TEST_F(DialogPreparation, GridBandsUseTheSchemeGridColorAndTheWindowColor) {
  config::Settings& s = config::settings();
  config::SchemeEntry(s.Colors.GridColor, 1) = 0x00112233;
  config::SchemeEntry(s.Colors.GridColor, 4) = 0x00336699;  // blue 0x33, green 0x66, red 0x99
  struct Case {
    int scheme;
    QColor primary;
  };
  for (const Case& c : {Case{4, QColor(0x99, 0x66, 0x33)}, Case{9, QColor(0x33, 0x22, 0x11)}}) {
    SCOPED_TRACE(c.scheme);
    s.USER_COLOR_TYPE = c.scheme;
    QTableWidget grid(3, 2);
    ui::ApplyGridBands(grid);
    EXPECT_TRUE(grid.alternatingRowColors());
    EXPECT_EQ(grid.palette().color(QPalette::Base), c.primary);
    EXPECT_EQ(grid.palette().color(QPalette::AlternateBase), QApplication::palette().color(QPalette::Base));
  }
}

}  // namespace
}  // namespace forms_test
