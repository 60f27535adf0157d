/*
 * Derives the six tables of scheme colours from a handful of base colours. BuildColorTables takes
 * one recipe per scheme, parses its base text and lets FillScheme give it a new luminance for each
 * table; each such step goes from RGB to HLS and back in integer arithmetic. Range repair sits in
 * HlsToRgb, so callers may hand it sums that overshoot. Nothing here keeps state between calls.
 */
#include "config/ColorTables.h"

#include <algorithm>

namespace config {

namespace {

constexpr int kRgbMax = 255;
// A grey has no hue, so this value shows only once ShiftHls adds saturation to one.
constexpr int kUndefinedHue = kHlsMax * 2 / 3;  // the hue of a grey

int Red(Color c) { return static_cast<int>(c & 0xFF); }
int Green(Color c) { return static_cast<int>((c >> 8) & 0xFF); }
int Blue(Color c) { return static_cast<int>((c >> 16) & 0xFF); }

// Clamping keeps a channel from spilling into its neighbour's byte.
Color MakeColor(int r, int g, int b) {
  return static_cast<Color>(std::clamp(r, 0, kRgbMax)) | static_cast<Color>(std::clamp(g, 0, kRgbMax)) << 8 |
         static_cast<Color>(std::clamp(b, 0, kRgbMax)) << 16;
}

// One channel from the two magic values and a hue, on the 0..240 scale.
int HueToChannel(int n1, int n2, int hue) {
  // The caller passes a hue of 0 to 239 plus or minus 80, so a single wrap is enough.
  if (hue < 0) hue += kHlsMax;
  if (hue > kHlsMax) hue -= kHlsMax;
  // Over the circle a channel climbs from n1 to n2 below 40, stays at n2 below 120, falls back
  // below 160 and then rests at n1. Adding 20 rounds the division by 40: n1 40, n2 200, hue 20
  // gives 40 + 3220 / 40 = 120.
  if (hue < kHlsMax / 6) return n1 + ((n2 - n1) * hue + kHlsMax / 12) / (kHlsMax / 6);
  if (hue < kHlsMax / 2) return n2;
  if (hue < kHlsMax * 2 / 3) return n1 + ((n2 - n1) * (kHlsMax * 2 / 3 - hue) + kHlsMax / 12) / (kHlsMax / 6);
  return n1;
}

int ToRgbScale(int channel) { return (channel * kRgbMax + kHlsMax / 2) / kHlsMax; }

// Hue is an angle: 240 is 0 again.
int WrapHue(int hue) {
  // The remainder keeps the sign: -10 stays -10 and becomes 230 below.
  hue %= kHlsMax;
  return hue < 0 ? hue + kHlsMax : hue;
}

int StepOf(int steps) { return steps * kHlsMax / 359; }

}  // namespace

Hls RgbToHls(Color color) {
  const int r = Red(color), g = Green(color), b = Blue(color);
  const int cmax = std::max({r, g, b});
  const int cmin = std::min({r, g, b});
  Hls hls;
  hls.luminance = ((cmax + cmin) * kHlsMax + kRgbMax) / (2 * kRgbMax);
  // Leaving here keeps saturation at 0 and avoids dividing by a span of 0.
  if (cmax == cmin) {
    hls.hue = kUndefinedHue;
    return hls;
  }
  const int span = cmax - cmin;
  if (hls.luminance <= kHlsMax / 2)
    hls.saturation = (span * kHlsMax + (cmax + cmin) / 2) / (cmax + cmin);
  else
    hls.saturation = (span * kHlsMax + (2 * kRgbMax - cmax - cmin) / 2) / (2 * kRgbMax - cmax - cmin);
  const int rdelta = ((cmax - r) * (kHlsMax / 6) + span / 2) / span;
  const int gdelta = ((cmax - g) * (kHlsMax / 6) + span / 2) / span;
  const int bdelta = ((cmax - b) * (kHlsMax / 6) + span / 2) / span;
  // On a tie red is taken before green, and green before blue. For #80a0c0 blue leads, so the hue
  // is 160 + 20 - 40 = 140, with luminance 151 and saturation 81.
  if (r == cmax) hls.hue = bdelta - gdelta;
  else if (g == cmax) hls.hue = kHlsMax / 3 + rdelta - bdelta;
  else hls.hue = kHlsMax * 2 / 3 + gdelta - rdelta;
  if (hls.hue < 0) hls.hue += kHlsMax;
  if (hls.hue > kHlsMax) hls.hue -= kHlsMax;
  return hls;
}

Color HlsToRgb(Hls hls) {
  const int hue = WrapHue(hls.hue);
  const int lum = std::clamp(hls.luminance, 0, kHlsMax);
  const int sat = std::clamp(hls.saturation, 0, kHlsMax);
  if (sat == 0) {
    // This division truncates, so grey 100 has luminance 94 and comes back as 99.
    const int grey = lum * kRgbMax / kHlsMax;
    return MakeColor(grey, grey, grey);
  }
  // magic2 is the strongest channel and magic1 mirrors it around the luminance. Luminance 151 and
  // saturation 81 give 181 and 121; with hue 140 the result is 129, 160, 192, so a round trip of
  // #80a0c0 is not exact.
  const int magic2 = lum <= kHlsMax / 2 ? (lum * (kHlsMax + sat) + kHlsMax / 2) / kHlsMax
                                        : lum + sat - (lum * sat + kHlsMax / 2) / kHlsMax;
  const int magic1 = 2 * lum - magic2;
  return MakeColor(ToRgbScale(HueToChannel(magic1, magic2, hue + kHlsMax / 3)),
                   ToRgbScale(HueToChannel(magic1, magic2, hue)),
                   ToRgbScale(HueToChannel(magic1, magic2, hue - kHlsMax / 3)));
}

Color SetLuminance(Color color, int level) {
  Hls hls = RgbToHls(color);
  // Level 332 becomes 221; levels above 359 end up as white through the clamp.
  hls.luminance = StepOf(level);
  return HlsToRgb(hls);
}

Color ShiftHls(Color color, int dh, int dl, int ds) {
  Hls hls = RgbToHls(color);
  hls.hue += StepOf(dh);
  hls.luminance += StepOf(dl);
  hls.saturation += StepOf(ds);
  return HlsToRgb(hls);
}

std::optional<Color> ParseColorText(std::string_view text) {
  if (text.size() != 7 || text[0] != '#') return std::nullopt;
  Color rgb = 0;
  for (char c : text.substr(1)) {
    int v;
    if (c >= '0' && c <= '9') v = c - '0';
    else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
    else return std::nullopt;
    rgb = rgb << 4 | static_cast<Color>(v);
  }
  // The text reads red, green, blue; the colour value holds them the other way round.
  return MakeColor(static_cast<int>(rgb >> 16), static_cast<int>((rgb >> 8) & 0xFF), static_cast<int>(rgb & 0xFF));
}

Color SchemeColor(const ColorTable& table, int scheme) {
  return table[(scheme >= 1 && scheme <= kSchemeCount) ? scheme - 1 : 0];
}

Color& SchemeEntry(ColorTable& table, int scheme) {
  // An out-of-range scheme yields a reference to scheme 1, so assigning through it changes that
  // scheme.
  return table[(scheme >= 1 && scheme <= kSchemeCount) ? scheme - 1 : 0];
}

namespace {

// The offset shifts all six luminance levels of a scheme; extra adds to single levels, in the
// order FillScheme assigns the tables.
struct SchemeRecipe {
  const char* base;
  int offset;
  std::array<int, 6> extra;
};

void FillScheme(ColorTables& t, int scheme, Color base, int o, const std::array<int, 6>& e) {
  SchemeEntry(t.PanelColor, scheme) = SetLuminance(base, 332 + o + e[0]);
  SchemeEntry(t.PanelColorTo, scheme) = SetLuminance(base, 277 + o + e[1]);
  SchemeEntry(t.GridColor, scheme) = SetLuminance(base, 332 + o + e[2]);
  SchemeEntry(t.ReportMenuColor, scheme) = ShiftHls(SetLuminance(base, 165 + o + e[3]), 0, 0, 2);
  SchemeEntry(t.ReportMenuColorTo, scheme) = ShiftHls(SetLuminance(base, 193 + o + e[4]), 0, 0, -15);
  SchemeEntry(t.BackgroundColor, scheme) = SetLuminance(base, 224 + o + e[5]);
}

}  // namespace

void BuildColorTables(ColorTables& tables, int default_main_color) {
  static constexpr std::array<const char*, 5> kMainColors = {"#80a0c0", "#99b4d1", "#b0c4de", "#4c7eb1",
                                                               "#6082B6"};
  // Only the index is clamped: 0 picks the first colour and 9 the fifth.
  const int main_index = std::clamp(default_main_color, 1, 5) - 1;
  const std::array<SchemeRecipe, 6> recipes = {{
      {kMainColors[main_index], default_main_color == 4 ? -2 : 0, {0, 0, 0, 0, 0, 0}},
      {"#d7dcec", 2, {0, 0, 0, 7, 7, 7}},
      {"#94B5C2", -5, {0, 0, 0, 0, 0, 0}},
      {"#b8b8a0", -5, {0, 0, 0, 0, 0, 0}},
      {"#B04C7E", 0, {0, 0, 0, 0, 0, 0}},
      {"#9ea8ad", 0, {0, 0, 0, 0, 0, 0}},
  }};
  for (int s = 1; s <= kSchemeCount; ++s) {
    const SchemeRecipe& r = recipes[s - 1];
    // The dereference relies on every base text being a valid "#rrggbb".
    FillScheme(tables, s, *ParseColorText(r.base), r.offset, r.extra);
  }
}

}  // namespace config
