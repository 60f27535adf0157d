#include "ui/LineWrap.h"

#include <vector>

namespace ui {

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The pieces of `line` that end at a place where it may be broken: after a
// run of spaces, or after a separator that follows a name.
std::vector<std::string> BreakablePieces(const std::string& line) {
  std::vector<std::string> pieces;
  std::string piece;
  for (std::size_t i = 0; i < line.size(); ++i) {
    piece += line[i];
    const bool next_is_space = i + 1 < line.size() && line[i + 1] == ' ';
    // A separator that begins a piece (a path's root after a space) stays
    // with the folder after it.
    if ((line[i] == ' ' && !next_is_space) || (IsSeparator(line[i]) && piece.size() > 1)) {
      pieces.push_back(piece);
      piece.clear();
    }
  }
  if (!piece.empty()) pieces.push_back(piece);
  return pieces;
}

std::string WithoutTrailingSpaces(std::string line) {
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

// A piece too wide for a line of its own, cut between characters.
void CutPiece(const std::string& piece, int max_width, const TextMeasure& measure, std::vector<std::string>& lines,
              std::string& current) {
  for (std::size_t i = 0; i < piece.size();) {
    std::size_t end = i + 1;
    while (end < piece.size() && IsThaiCombiningMark(static_cast<unsigned char>(piece[end]))) ++end;
    const std::string character = piece.substr(i, end - i);
    if (!current.empty() && measure(current + character) > max_width) {
      lines.push_back(current);
      current.clear();
    }
    current += character;
    i = end;
  }
}

void WrapLine(const std::string& line, int max_width, const TextMeasure& measure, std::vector<std::string>& lines) {
  if (measure(line) <= max_width) {
    lines.push_back(line);
    return;
  }
  std::string current;
  for (const std::string& piece : BreakablePieces(line)) {
    if (measure(WithoutTrailingSpaces(current + piece)) <= max_width) {
      current += piece;
      continue;
    }
    if (!current.empty()) lines.push_back(WithoutTrailingSpaces(current));
    current.clear();
    if (measure(WithoutTrailingSpaces(piece)) <= max_width) {
      current = piece;
    } else {
      CutPiece(piece, max_width, measure, lines, current);
    }
  }
  if (!WithoutTrailingSpaces(current).empty()) lines.push_back(WithoutTrailingSpaces(current));
}

}  // namespace

bool IsThaiCombiningMark(unsigned char byte) {
  return byte == 0xD1 || (byte >= 0xD4 && byte <= 0xDA) || (byte >= 0xE7 && byte <= 0xEE);
}

std::string WrapToWidth(const std::string& text, int max_width, const TextMeasure& measure) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find('\n', start);
    WrapLine(text.substr(start, end == std::string::npos ? std::string::npos : end - start), max_width, measure, lines);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  std::string wrapped;
  for (std::size_t i = 0; i < lines.size(); ++i) wrapped += (i > 0 ? "\n" : "") + lines[i];
  return wrapped;
}

}  // namespace ui
