// The colour tables against values computed outside the code under test.
//
// The expected colours come from a floating-point hue-luminance-saturation
// conversion (Python's colorsys) of the base colour "#99b4d1", with the
// luminance set to level × 240 / 359 on the 0..240 scale and, for the report
// menu colours, the saturation shifted by +1 and -10 units. The suite's own
// conversion is integer arithmetic on that scale, so each channel may differ
// by rounding; a step of the wrong size, a lost saturation shift or swapped
// channels lie well outside that margin.
#include <gtest/gtest.h>

#include <cstdlib>

#include "config/ColorTables.h"

namespace {

using config::Color;

struct Rgb {
  int r, g, b;
};

Rgb Channels(Color c) {
  return {static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF)};
}

void ExpectNear(Color actual, Rgb expected, const char* what) {
  const Rgb a = Channels(actual);
  constexpr int kRounding = 2;
  EXPECT_LE(std::abs(a.r - expected.r), kRounding) << what << " red " << a.r << " vs " << expected.r;
  EXPECT_LE(std::abs(a.g - expected.g), kRounding) << what << " green " << a.g << " vs " << expected.g;
  EXPECT_LE(std::abs(a.b - expected.b), kRounding) << what << " blue " << a.b << " vs " << expected.b;
}

TEST(ColorTablesTest, ColourTextPutsRedInTheLowByte) {
  EXPECT_EQ(config::ParseColorText("#99b4d1"), Color{0xD1B499});
  EXPECT_EQ(config::ParseColorText("#6082B6"), Color{0xB68260});
  EXPECT_FALSE(config::ParseColorText("99b4d1"));
  EXPECT_FALSE(config::ParseColorText("#99b4dg"));
}

TEST(ColorTablesTest, HlsOfTheSchemeOneBase) {
  const config::Hls hls = config::RgbToHls(0xD1B499);
  EXPECT_NEAR(hls.hue, 141, 1);
  EXPECT_NEAR(hls.luminance, 170, 1);
  EXPECT_NEAR(hls.saturation, 91, 1);
}

TEST(ColorTablesTest, GreysAndRoundTrips) {
  EXPECT_EQ(config::RgbToHls(0x000000).luminance, 0);
  EXPECT_EQ(config::RgbToHls(0xFFFFFF).luminance, 240);
  EXPECT_EQ(config::RgbToHls(0x808080).saturation, 0);
  for (Color c : {Color{0x0000FF}, Color{0x00FF00}, Color{0xFF0000}, Color{0xD1B499}, Color{0x7E4CB0}}) {
    const Rgb back = Channels(config::HlsToRgb(config::RgbToHls(c)));
    const Rgb orig = Channels(c);
    EXPECT_LE(std::abs(back.r - orig.r) + std::abs(back.g - orig.g) + std::abs(back.b - orig.b), 6) << std::hex << c;
  }
}

TEST(ColorTablesTest, SchemeOneFromItsBaseColour) {
  config::ColorTables t;
  config::BuildColorTables(t, 2);
  ExpectNear(config::SchemeColor(t.PanelColor, 1), {227, 234, 242}, "PanelColor");
  ExpectNear(config::SchemeColor(t.PanelColorTo, 1), {174, 195, 219}, "PanelColorTo");
  ExpectNear(config::SchemeColor(t.GridColor, 1), {227, 234, 242}, "GridColor");
  ExpectNear(config::SchemeColor(t.ReportMenuColor, 1), {72, 115, 162}, "ReportMenuColor");
  ExpectNear(config::SchemeColor(t.ReportMenuColorTo, 1), {97, 135, 177}, "ReportMenuColorTo");
  ExpectNear(config::SchemeColor(t.BackgroundColor, 1), {122, 156, 195}, "BackgroundColor");
}

TEST(ColorTablesTest, SchemeOutsideOneToSixReadsAsSchemeOne) {
  config::ColorTables t;
  config::BuildColorTables(t, 2);
  EXPECT_EQ(config::SchemeColor(t.GridColor, 0), config::SchemeColor(t.GridColor, 1));
  EXPECT_EQ(config::SchemeColor(t.GridColor, 7), config::SchemeColor(t.GridColor, 1));
  // The six schemes differ.
  for (int s = 2; s <= 6; ++s) EXPECT_NE(config::SchemeColor(t.BackgroundColor, s), config::SchemeColor(t.BackgroundColor, 1));
}

TEST(ColorTablesTest, MainColourFourDarkensSchemeOne) {
  config::ColorTables t;
  config::BuildColorTables(t, 4);
  // Base "#4c7eb1" at level 330 (offset -2): luminance 220.
  EXPECT_NEAR(config::RgbToHls(config::SchemeColor(t.PanelColor, 1)).luminance, 220, 1);
}

}  // namespace
