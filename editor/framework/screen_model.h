// A model of a terminal screen fed with what a program writes: the text and colours it shows.
//
// Keeps the user's screen where the terminal has no alternate screen (the Linux console): a
// child program writes through a pseudo-terminal of ours, its bytes go on to the terminal and
// into this model, so the screen it left can be shown again. It understands what programs
// write to a Linux console or an ANSI terminal: text (UTF-8, wide characters), line ends, tabs,
// cursor movement, erasing, inserting and deleting, scrolling regions and colours. Sequences it
// does not know are skipped whole.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "cell_grid.h"
#include "point.h"

class TScreenModel {
 public:
  TScreenModel() = default;
  TScreenModel(int width, int height) { resize(width, height); }

  // New size: the text is kept from the top left, cut or padded; the cursor stays inside.
  void resize(int width, int height);
  void feed(std::string_view bytes);
  // Blank screen, cursor home, default colours.
  void reset();

  // Takes the screen of a Linux virtual console as its screen-memory devices give it: `vcsa`
  // holds rows, columns, cursor column and row (a byte each), then a character and an
  // attribute byte per cell (the PC's own attribute byte); `vcsu` holds the characters as
  // 32-bit Unicode code points in the machine's byte order. False, with the model unchanged,
  // when the two do not fit together.
  bool load_console(std::string_view vcsa, std::string_view vcsu);

  const TCellGrid& grid() const { return grid_; }
  TPoint cursor() const { return cursor_; }

 private:
  void put(char32_t ch);
  void line_feed();
  void reverse_index();
  void scroll_up(int top, int bottom, int lines);
  void scroll_down(int top, int bottom, int lines);
  void erase(int x0, int y0, int x1, int y1);  // inclusive start, exclusive end, row by row
  void csi(char final, std::string_view params);
  void sgr(std::string_view params);
  void clamp();
  uint8_t attr() const;

  TCellGrid grid_;
  TPoint cursor_;
  TPoint saved_cursor_;
  bool wrap_pending_ = false;
  int top_ = 0, bottom_ = 0;  // the scrolling region, inclusive
  // Colours as PC colour numbers, with the effects SGR adds to them.
  int fg_ = 7, bg_ = 0;
  bool bold_ = false, blink_ = false, reverse_ = false;
  // The parser: bytes of an escape sequence or a UTF-8 character not yet complete.
  enum class State { text, escape, csi, osc, charset, skip_one };
  State state_ = State::text;
  std::string pending_;
};
