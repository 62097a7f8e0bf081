// The cell grid views draw into: a character and a PC text attribute byte per cell.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One screen cell. `attr` is the PC text attribute byte exactly: bits 0-3 the foreground colour
// (0-15), bits 4-6 the background colour (0-7), bit 7 a bright background (or blink).
// A wide character takes two cells: the first holds it, the second holds ch == 0 (continuation).
struct TCell {
  char32_t ch = U' ';
  uint8_t attr = 0x07;

  friend bool operator==(const TCell&, const TCell&) = default;
};

// A rectangle of cells, row after row. Every write is clipped to the grid, and no write leaves
// half a wide character behind: overwriting either half of one turns the other half into a blank
// of the same attribute.
class TCellGrid {
 public:
  TCellGrid() = default;
  TCellGrid(int width, int height);

  int width() const { return width_; }
  int height() const { return height_; }

  // New size; the cells are all reset to blanks (0x07).
  void resize(int width, int height);

  // The cell at (x, y); the coordinates must lie inside the grid.
  TCell& at(int x, int y) { return cells_[index(x, y)]; }
  const TCell& at(int x, int y) const { return cells_[index(x, y)]; }
  bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

  // Fills the rectangle (clipped) with `cell`; a wide, zero-width or continuation character
  // fills as blanks.
  void fill(int x, int y, int w, int h, TCell cell);

  // Writes UTF-8 text from (x, y) in one attribute, clipped at both ends; returns the columns the
  // text takes (counted in full even where clipped, so callers can lay out what follows). Invalid
  // bytes show as U+FFFD, control characters as blanks; a zero-width character is dropped; a wide
  // character that does not fit in the last column becomes a blank.
  int put_text(int x, int y, std::string_view utf8, uint8_t attr);

  // Writes one character; returns the columns it takes (0, 1 or 2).
  int put_char(int x, int y, char32_t ch, uint8_t attr);

  // For golden tests: the row as UTF-8 (continuation cells omitted), and its attribute bytes as
  // two hex digits each, one per cell, with no separator.
  std::string row_text(int y) const;
  std::string row_attrs(int y) const;

  friend bool operator==(const TCellGrid&, const TCellGrid&) = default;

 private:
  std::size_t index(int x, int y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
           static_cast<std::size_t>(x);
  }
  // Before (x, y) is overwritten: blanks the other half of a wide character it is part of.
  void break_wide(int x, int y);

  int width_ = 0;
  int height_ = 0;
  std::vector<TCell> cells_;
};
