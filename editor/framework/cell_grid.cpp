// The cell grid: clipped writes of characters and UTF-8 text, and the text form of rows.
#include "cell_grid.h"

#include <algorithm>

#include "utf8.h"

// Keeps characters and attributes in one flat vector, and wide characters as pairs of cells.
// put_text decodes UTF-8 one character at a time and passes each to put_char; put_char and fill
// clip to the grid and call break_wide before overwriting, so no half of a pair stays behind. The
// row functions read cells back as strings.
TCellGrid::TCellGrid(int width, int height) { resize(width, height); }

void TCellGrid::resize(int width, int height) {
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  cells_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), TCell{});
}

void TCellGrid::break_wide(int x, int y) {
  TCell& cell = at(x, y);
  // Zero marks a second half, so the character itself is one cell to the left; otherwise a zero on
  // the right means this cell holds the first half.
  if (cell.ch == 0 && x > 0) {
    TCell& first = at(x - 1, y);
    first = TCell{U' ', first.attr};
  } else if (x + 1 < width_ && at(x + 1, y).ch == 0) {
    TCell& second = at(x + 1, y);
    second = TCell{U' ', second.attr};
  }
}

void TCellGrid::fill(int x, int y, int w, int h, TCell cell) {
  const int x0 = std::max(x, 0), y0 = std::max(y, 0);
  const int x1 = std::min(x + w, width_), y1 = std::min(y + h, height_);
  if (cell.ch == 0 || char_width(cell.ch) != 1) cell.ch = U' ';
  for (int row = y0; row < y1; ++row) {
    // Only the edge columns can cut a pair that reaches outside the rectangle. The test also keeps
    // an empty or fully clipped rectangle from indexing outside the grid.
    if (x0 < x1) {
      break_wide(x0, row);
      break_wide(x1 - 1, row);
    }
    for (int col = x0; col < x1; ++col) at(col, row) = cell;
  }
}

int TCellGrid::put_char(int x, int y, char32_t ch, uint8_t attr) {
  if (ch < 0x20 || (ch >= 0x7F && ch < 0xA0)) ch = U' ';
  const int width = char_width(ch);
  if (width == 0) return 0;
  // A row outside the grid still reports its width, because put_text adds it to the position of
  // the next character.
  if (y < 0 || y >= height_) return width;
  if (width == 1) {
    if (x >= 0 && x < width_) {
      break_wide(x, y);
      at(x, y) = TCell{ch, attr};
    }
    return 1;
  }
  // Wide: both halves must fit, or the visible part becomes blank.
  const bool first_in = x >= 0 && x < width_;
  const bool second_in = x + 1 >= 0 && x + 1 < width_;
  if (first_in && second_in) {
    break_wide(x, y);
    // The old cells may belong to two different pairs: writing at 4 and 5 over pairs 3-4 and 5-6
    // blanks 3 and 6.
    break_wide(x + 1, y);
    at(x, y) = TCell{ch, attr};
    at(x + 1, y) = TCell{0, attr};
  } else if (first_in || second_in) {
    // In a grid 80 wide, a wide character at x = 79 leaves a blank in column 79, and one at x = -1
    // leaves a blank in column 0.
    const int col = first_in ? x : x + 1;
    break_wide(col, y);
    at(col, y) = TCell{U' ', attr};
  }
  return 2;
}

int TCellGrid::put_text(int x, int y, std::string_view utf8, uint8_t attr) {
  int columns = 0;
  while (!utf8.empty()) {
    const TUtf8Char c = utf8_decode(utf8);
    utf8.remove_prefix(c.length);
    columns += put_char(x + columns, y, c.ch, attr);
  }
  return columns;
}

std::string TCellGrid::row_text(int y) const {
  std::string text;
  for (int x = 0; x < width_; ++x) {
    const char32_t ch = at(x, y).ch;
    if (ch != 0) utf8_append(text, ch);
  }
  return text;
}

std::string TCellGrid::row_attrs(int y) const {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(static_cast<std::size_t>(width_) * 2);
  for (int x = 0; x < width_; ++x) {
    const uint8_t attr = at(x, y).attr;
    text += kHex[attr >> 4];
    text += kHex[attr & 0x0F];
  }
  return text;
}
