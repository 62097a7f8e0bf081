// The screen model: a small terminal emulator that keeps text, colours and the cursor.
#include "screen_model.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "csi_parameters.h"
#include "utf8.h"

namespace {

// Interprets a byte stream as terminal output and applies it to a grid of character cells. feed()
// runs a state machine over the bytes: plain characters go to put(), control sequences gather in
// pending_ and then go to csi(), which hands colour codes to sgr(). The cursor, the scrolling
// region and the current colours are shared by these methods, and attr() packs the colours into
// the attribute that new and blanked cells get. load_console() fills the grid from a memory image
// instead, without the parser.
constexpr std::size_t kMaxSequence = 256;
// ANSI colour numbers (red first) to PC colour numbers (blue first).
constexpr std::array<int, 8> kAnsiToPc{0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace

void TScreenModel::resize(int width, int height) {
  // Raising the size to at least 1 by 1 matters to clamp(), whose upper bounds would otherwise
  // fall below 0. The old scrolling region may not fit the new height, so it goes back to the
  // whole screen.
  TCellGrid grid(std::max(width, 1), std::max(height, 1));
  for (int y = 0; y < std::min(grid.height(), grid_.height()); ++y) {
    for (int x = 0; x < std::min(grid.width(), grid_.width()); ++x) grid.at(x, y) = grid_.at(x, y);
  }
  grid_ = std::move(grid);
  top_ = 0;
  bottom_ = grid_.height() - 1;
  clamp();
}

void TScreenModel::reset() {
  grid_.resize(std::max(grid_.width(), 1), std::max(grid_.height(), 1));
  cursor_ = saved_cursor_ = {};
  wrap_pending_ = false;
  top_ = 0;
  bottom_ = grid_.height() - 1;
  fg_ = 7, bg_ = 0;
  bold_ = blink_ = reverse_ = false;
  state_ = State::text;
  pending_.clear();
}

// The size checks come before reset(), which is what leaves the model as it was on failure. For 25
// rows of 80 columns there are 2000 cells, so `vcsa` needs 4 + 4000 bytes and `vcsu` 8000; longer
// input is accepted and the excess ignored.
bool TScreenModel::load_console(std::string_view vcsa, std::string_view vcsu) {
  if (vcsa.size() < 4) return false;
  // Through unsigned char, since a plain char may be signed and would turn 132 columns into a
  // negative number.
  const int rows = static_cast<unsigned char>(vcsa[0]);
  const int columns = static_cast<unsigned char>(vcsa[1]);
  const std::size_t cells = static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns);
  if (cells == 0 || vcsa.size() < 4 + 2 * cells || vcsu.size() < 4 * cells) return false;
  reset();
  grid_.resize(columns, rows);
  top_ = 0;
  bottom_ = rows - 1;
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; x < columns; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(columns) +
                            static_cast<std::size_t>(x);
      char32_t ch;
      // Copied bytewise because the string data need not be aligned for a 32-bit read.
      std::memcpy(&ch, vcsu.data() + 4 * i, 4);
      const auto attribute = static_cast<uint8_t>(vcsa[4 + 2 * i + 1]);
      // A wide character takes two console cells, the second repeating it.
      if (x > 0 && char_width(ch) == 2 && grid_.at(x - 1, y).ch == ch) {
        // The 0 marks the second half, and also keeps equal neighbours apart. With the same wide
        // character twice in four cells, the third cell finds 0 on its left, not the character,
        // and so starts a new pair.
        grid_.at(x, y) = TCell{0, attribute};
        continue;
      }
      grid_.put_char(x, y, ch == 0 ? U' ' : ch, attribute);
    }
  }
  cursor_ = {static_cast<unsigned char>(vcsa[2]), static_cast<unsigned char>(vcsa[3])};
  clamp();
  return true;
}

// Bold and blink set the high bit of their colour before the swap, so under reverse that bit moves
// with its colour. Bold yellow on blue has fg 6 | 8 = 14 and bg 1, giving 0x1E, or 0xE1 when
// reversed.
uint8_t TScreenModel::attr() const {
  int fg = fg_ | (bold_ ? 8 : 0);
  int bg = bg_ | (blink_ ? 8 : 0);
  if (reverse_) std::swap(fg, bg);
  return static_cast<uint8_t>((bg & 0x0F) << 4 | (fg & 0x0F));
}

void TScreenModel::clamp() {
  cursor_.x = std::clamp(cursor_.x, 0, grid_.width() - 1);
  cursor_.y = std::clamp(cursor_.y, 0, grid_.height() - 1);
}

// State lives in state_ and pending_ between calls, so a sequence or a UTF-8 character may be
// split anywhere between two feeds. pending_ must be empty on the way back to State::text, or the
// next plain byte would be taken as part of an unfinished character.
void TScreenModel::feed(std::string_view bytes) {
  if (grid_.width() == 0) resize(80, 25);
  for (char byte : bytes) {
    const auto b = static_cast<unsigned char>(byte);
    switch (state_) {
      case State::text:
        if (!pending_.empty() || b >= 0x80) {  // inside a UTF-8 character
          pending_ += byte;
          const TUtf8Char c = utf8_decode(pending_);
          // Waits for more bytes, up to four, the longest UTF-8 form. E2 and 82 stay in pending_,
          // and AC completes U+20AC. What cannot be decoded is shown as U+FFFD.
          if (!c.complete && pending_.size() < 4) break;
          put(c.valid ? c.ch : U'\uFFFD');
          pending_.clear();
        } else if (b == 0x1B) {
          state_ = State::escape;
        } else if (b == '\r') {
          cursor_.x = 0;
          wrap_pending_ = false;
        } else if (b == '\n' || b == 0x0B || b == 0x0C) {
          line_feed();
        } else if (b == 0x08) {
          if (cursor_.x > 0) --cursor_.x;
          wrap_pending_ = false;
        } else if (b == '\t') {
          // Tab stops are 8 columns apart: column 3 goes to 8, and 8 to 16. On 80 columns, 75
          // would give 80 and is held at 79.
          cursor_.x = std::min((cursor_.x / 8 + 1) * 8, grid_.width() - 1);
        } else if (b >= 0x20 && b != 0x7F) {
          put(b);
        }
        break;
      case State::escape:
        // Set first, so that a one-byte command or an unknown byte ends the sequence here; the
        // cases that open a longer one overwrite it.
        state_ = State::text;
        switch (b) {
          case '[':
            state_ = State::csi;
            pending_.clear();
            break;
          case ']':
            state_ = State::osc;
            pending_.clear();
            break;
          case '(':
          case ')':
          case '*':
          case '+':
            // The byte that names the character set is still to come and must be swallowed, or the
            // B of "ESC ( B" would appear as text.
            state_ = State::charset;
            break;
          case '7':
            saved_cursor_ = cursor_;
            break;
          case '8':
            cursor_ = saved_cursor_;
            clamp();
            break;
          case 'D':
            line_feed();
            break;
          case 'E':
            cursor_.x = 0;
            line_feed();
            break;
          case 'M':
            reverse_index();
            break;
          case 'c':
            reset();
            break;
          default:
            break;
        }
        break;
      case State::csi:
        // A byte in this range ends the sequence and names the command; what came before it are
        // the parameters. csi() gets a view into pending_, so the clearing has to wait until it
        // returns.
        if (b >= 0x40 && b <= 0x7E) {
          state_ = State::text;
          csi(static_cast<char>(b), pending_);
          pending_.clear();
        } else if (b == 0x1B) {
          // An ESC here abandons the unfinished sequence and starts another. Other control bytes
          // below 0x20 are dropped without ending it.
          state_ = State::escape;
          pending_.clear();
        } else if (b >= 0x20) {
          pending_ += byte;
          if (pending_.size() > kMaxSequence) {
            state_ = State::text;
            pending_.clear();
          }
        }
        break;
      case State::osc:  // an operating-system command: ends with BEL or ESC backslash
        if (b == 0x07 || pending_.size() > kMaxSequence) {
          state_ = State::text;
          pending_.clear();
        } else if (b == 0x1B) {
          // ESC is the first half of the two-byte ending, and skip_one swallows the backslash. The
          // collected text is not used; its length merely bounds how long the command may run.
          state_ = State::skip_one;
          pending_.clear();
        } else {
          pending_ += byte;
        }
        break;
      case State::charset:
      case State::skip_one:
        state_ = State::text;
        break;
    }
  }
}

// Wrapping is delayed: a character in the last column leaves the cursor there with wrap_pending_
// set, and the next one moves to a new line first. A line of exactly 80 characters followed by CR
// LF thus leaves no empty line on an 80-column screen. Characters of width 0 are dropped.
void TScreenModel::put(char32_t ch) {
  const int width = char_width(ch);
  if (width == 0) return;
  // A wide character needs two cells, so at column 79 of 80 it goes whole to the next line.
  if (wrap_pending_ || (width == 2 && cursor_.x + 1 >= grid_.width())) {
    cursor_.x = 0;
    line_feed();
    wrap_pending_ = false;
  }
  grid_.put_char(cursor_.x, cursor_.y, ch, attr());
  cursor_.x += width;
  if (cursor_.x >= grid_.width()) {
    cursor_.x = grid_.width() - 1;
    wrap_pending_ = true;
  }
}

// Scrolls when the cursor stands on the region's last row. Below the region it moves down and
// stops at the last row of the screen, with no scrolling. The column is kept.
void TScreenModel::line_feed() {
  wrap_pending_ = false;
  if (cursor_.y == bottom_) {
    scroll_up(top_, bottom_, 1);
  } else if (cursor_.y < grid_.height() - 1) {
    ++cursor_.y;
  }
}

void TScreenModel::reverse_index() {
  wrap_pending_ = false;
  if (cursor_.y == top_) {
    scroll_down(top_, bottom_, 1);
  } else if (cursor_.y > 0) {
    --cursor_.y;
  }
}

// Rows are copied from the top down, so that a source row is read before it is overwritten. For
// rows 2 to 10 and 3 lines, rows 2 to 7 take 5 to 10, and 8 to 10 become blank in the current
// colours. Capping `lines` at the region's height makes larger counts clear it.
void TScreenModel::scroll_up(int top, int bottom, int lines) {
  lines = std::min(lines, bottom - top + 1);
  for (int y = top; y <= bottom - lines; ++y) {
    for (int x = 0; x < grid_.width(); ++x) grid_.at(x, y) = grid_.at(x, y + lines);
  }
  grid_.fill(0, bottom - lines + 1, grid_.width(), lines, TCell{U' ', attr()});
}

void TScreenModel::scroll_down(int top, int bottom, int lines) {
  lines = std::min(lines, bottom - top + 1);
  // From the bottom up, as the sources lie above their targets. For rows 2 to 10 and 3 lines, rows
  // 10 to 5 take 7 to 2, and 2 to 4 are blanked.
  for (int y = bottom; y >= top + lines; --y) {
    for (int x = 0; x < grid_.width(); ++x) grid_.at(x, y) = grid_.at(x, y - lines);
  }
  grid_.fill(0, top, grid_.width(), lines, TCell{U' ', attr()});
}

// Row y1 is included, while column x1 is not. On 80 columns, erase(5, 2, 10, 4) clears columns 5
// to 79 of row 2, the whole of row 3 and columns 0 to 9 of row 4.
void TScreenModel::erase(int x0, int y0, int x1, int y1) {
  const TCell blank{U' ', attr()};
  for (int y = y0; y <= y1 && y < grid_.height(); ++y) {
    const int from = y == y0 ? x0 : 0;
    const int to = y == y1 ? x1 : grid_.width();
    grid_.fill(from, y, to - from, 1, blank);
  }
}

void TScreenModel::csi(char final, std::string_view params) {
  // These prefixes mark private sequences, whose final letters mean something else than in the
  // cases below.
  if (!params.empty() && (params[0] == '?' || params[0] == '>' || params[0] == '=')) return;
  const std::vector<int> p = csi_parameters(params);
  // A missing parameter and 0 both give the fallback, so "ESC[A" and "ESC[0A" move up one row. J
  // and K read p[0] themselves because 0 is a mode of its own there.
  auto arg = [&](std::size_t i, int fallback) {
    return i < p.size() && p[i] != 0 ? p[i] : fallback;
  };
  const int n = arg(0, 1);
  const int w = grid_.width(), h = grid_.height();
  wrap_pending_ = false;
  switch (final) {
    case 'A':
      // The movements may leave the screen for a moment; clamp() after the switch brings the
      // cursor back.
      cursor_.y -= n;
      break;
    case 'B':
    case 'e':
      cursor_.y += n;
      break;
    case 'C':
    case 'a':
      cursor_.x += n;
      break;
    case 'D':
      cursor_.x -= n;
      break;
    case 'E':
      cursor_.x = 0, cursor_.y += n;
      break;
    case 'F':
      cursor_.x = 0, cursor_.y -= n;
      break;
    case 'G':
    case '`':
      cursor_.x = n - 1;
      break;
    case 'd':
      cursor_.y = n - 1;
      break;
    case 'H':
    case 'f':
      // Row before column, both counted from 1: "5;10H" gives y = 4 and x = 9.
      cursor_.y = arg(0, 1) - 1, cursor_.x = arg(1, 1) - 1;
      break;
    case 'J': {
      const int mode = p.empty() ? 0 : p[0];
      if (mode == 0) erase(cursor_.x, cursor_.y, w, h - 1);
      // The + 1 takes in the cursor's own cell, as the end column is exclusive.
      if (mode == 1) erase(0, 0, cursor_.x + 1, cursor_.y);
      if (mode == 2 || mode == 3) erase(0, 0, w, h - 1);
      break;
    }
    case 'K': {
      const int mode = p.empty() ? 0 : p[0];
      if (mode == 0) erase(cursor_.x, cursor_.y, w, cursor_.y);
      if (mode == 1) erase(0, cursor_.y, cursor_.x + 1, cursor_.y);
      if (mode == 2) erase(0, cursor_.y, w, cursor_.y);
      break;
    }
    case 'L':
      // Treating the cursor's row as the top of the region leaves the rows above it in place.
      // Outside the region the command does nothing.
      if (cursor_.y >= top_ && cursor_.y <= bottom_) scroll_down(cursor_.y, bottom_, n);
      break;
    case 'M':
      if (cursor_.y >= top_ && cursor_.y <= bottom_) scroll_up(cursor_.y, bottom_, n);
      break;
    case 'P': {  // delete characters: the rest of the line moves left
      // With 10 columns, the cursor at 4 and n = 3, columns 4 to 6 take 7 to 9, and 7 to 9 turn
      // blank. Going left to right reads each source before it is overwritten.
      const int count = std::min(n, w - cursor_.x);
      for (int x = cursor_.x; x < w; ++x) {
        grid_.at(x, cursor_.y) =
            x + count < w ? grid_.at(x + count, cursor_.y) : TCell{U' ', attr()};
      }
      break;
    }
    case '@': {  // insert blanks: the rest of the line moves right
      const int count = std::min(n, w - cursor_.x);
      // Right to left, for the same reason: in that example columns 9 to 7 take 6 to 4, then 4 to
      // 6 turn blank.
      for (int x = w - 1; x >= cursor_.x; --x) {
        grid_.at(x, cursor_.y) =
            x - count >= cursor_.x ? grid_.at(x - count, cursor_.y) : TCell{U' ', attr()};
      }
      break;
    }
    case 'X':
      erase(cursor_.x, cursor_.y, std::min(cursor_.x + n, w), cursor_.y);
      break;
    case 'm':
      sgr(params);
      break;
    case 'r':
      // "5;20r" sets rows 4 to 19, and no parameters give the whole screen. The lower bound of
      // top_ for bottom_ keeps the region at least one row high, which the scrolling relies on.
      top_ = std::clamp(arg(0, 1) - 1, 0, h - 1);
      bottom_ = std::clamp(arg(1, h) - 1, top_, h - 1);
      cursor_ = {};
      break;
    case 's':
      saved_cursor_ = cursor_;
      break;
    case 'u':
      cursor_ = saved_cursor_;
      break;
    default:
      break;
  }
  clamp();
}

// Codes take effect from left to right on top of the current colours, so "0;1;31" resets, then
// sets bold and red. An empty list counts as a single 0.
void TScreenModel::sgr(std::string_view params) {
  std::vector<int> p = csi_parameters(params);
  if (p.empty()) p.push_back(0);
  for (std::size_t i = 0; i < p.size(); ++i) {
    const int code = p[i];
    if (code == 0) {
      fg_ = 7, bg_ = 0;
      bold_ = blink_ = reverse_ = false;
    } else if (code == 1) {
      bold_ = true;
    } else if (code == 5) {
      blink_ = true;
    } else if (code == 7) {
      reverse_ = true;
    } else if (code == 21 || code == 22) {
      bold_ = false;
    } else if (code == 25) {
      blink_ = false;
    } else if (code == 27) {
      reverse_ = false;
    } else if (code >= 30 && code <= 37) {
      fg_ = kAnsiToPc[code - 30];
    } else if (code == 39) {
      fg_ = 7;
    } else if (code >= 40 && code <= 47) {
      bg_ = kAnsiToPc[code - 40];
    } else if (code == 49) {
      bg_ = 0;
    } else if (code >= 90 && code <= 97) {
      // The bright colours carry the intensity bit in the number itself: 91 gives 4 | 8 = 12,
      // whether bold is on or not.
      fg_ = kAnsiToPc[code - 90] | 8;
    } else if (code >= 100 && code <= 107) {
      bg_ = kAnsiToPc[code - 100] | 8;
    } else if ((code == 38 || code == 48) && i + 1 < p.size()) {
      // Indexed colours: the first sixteen are ours; others are left as they were. Direct
      // colours are skipped.
      int& target = code == 38 ? fg_ : bg_;
      if (p[i + 1] == 5 && i + 2 < p.size()) {
        const int index = p[i + 2];
        // The low three bits are reordered and bit 3 is kept: index 9 becomes 4 | 8 = 12.
        if (index < 16) target = kAnsiToPc[index & 7] | (index & 8);
        // Steps over the arguments even when the colour is not taken; otherwise the 5 and 1 of
        // "38;5;1" would be read as blink and bold.
        i += 2;
      } else if (p[i + 1] == 2) {
        i += 4;
      }
    }
  }
}
