// Wrapping a box's text within the screen.
//
// A box sizes itself to its text, one line per line break; a long line (a
// company folder of a few hundred characters, a report's path) would make it
// wider than the screen. Each line wider than the room is broken, greedily,
// at the last place that fits of these: after a space (the space itself is
// dropped at the end of the line), or after a path separator ("\" or "/")
// that follows a name, so that a path is broken between its folders and its
// root stays with the first one. A piece with no such place that is wider
// than the room alone is cut between two characters (never before a Thai
// vowel or tone mark written above or below its letter). Lines that fit are
// kept as they are.
//
// Texts are code page 874 bytes; widths are whatever unit `measure` gives.
#pragma once

#include <functional>
#include <string>

namespace ui {

using TextMeasure = std::function<int(const std::string& line)>;

// `text` with each line of more than `max_width` broken as above.
std::string WrapToWidth(const std::string& text, int max_width, const TextMeasure& measure);

// True for the code page 874 bytes that are drawn over or under the letter
// before them (they never begin a line).
bool IsThaiCombiningMark(unsigned char byte);

}  // namespace ui
