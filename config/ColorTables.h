// The suite's colour tables and the hue-luminance-saturation arithmetic that
// derives them.
//
// Colours are Windows colour values: red in the low byte, then green, then
// blue (0x00BBGGRR). Hue, luminance and saturation each lie in 0 to 240, the
// scale of the Windows shell's conversion.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace config {

using Color = std::uint32_t;

inline constexpr int kHlsMax = 240;

struct Hls {
  int hue = 0;
  int luminance = 0;
  int saturation = 0;
};

Hls RgbToHls(Color color);
// Components outside 0 to 240 are brought back into range first (hue wraps,
// luminance and saturation are clamped).
Color HlsToRgb(Hls hls);

// Replaces the luminance of `color` by level × 240 / 359 (truncating).
Color SetLuminance(Color color, int level);
// Adds dh, dl, ds × 240 / 359 (each truncating toward zero) to hue,
// luminance and saturation.
Color ShiftHls(Color color, int dh, int dl, int ds);

// "#rrggbb" (hexadecimal digits of either case); nullopt for anything else.
std::optional<Color> ParseColorText(std::string_view text);

// One colour per scheme: entry 0 is scheme 1, entry 5 scheme 6 (the custom one).
using ColorTable = std::array<Color, 6>;
inline constexpr int kSchemeCount = 6;
inline constexpr int kCustomScheme = 6;

struct ColorTables {
  ColorTable PanelColor{};
  ColorTable PanelColorTo{};
  ColorTable GridColor{};
  ColorTable ReportMenuColor{};
  ColorTable ReportMenuColorTo{};
  ColorTable BackgroundColor{};
};

// The entry of `table` for `scheme` (1 to 6); a scheme outside that range
// reads as scheme 1.
Color SchemeColor(const ColorTable& table, int scheme);
Color& SchemeEntry(ColorTable& table, int scheme);

// Fills schemes 1 to 6 of every table from the built-in base colours.
// `default_main_color` (1 to 5) chooses the base colour of scheme 1.
void BuildColorTables(ColorTables& tables, int default_main_color);

}  // namespace config
