// The line editor: typing, erasing and moving within a line that may wrap over several rows of
// the terminal, the history of this run's lines, and the delivery of the finished line.
//
// Columns are counted from the start of the screen row the line began on, as screen_column
// counts them: the prompt first, then each byte of the line, a tab to the next multiple of 8.
// Column c of a terminal W wide is on row c / W, place c % W. The terminal's cursor never rests
// in the margin's pending-wrap state: writing that ends at the margin is followed by a line
// feed, so all cursor moves can be relative.
//
// A terminal that knows no cursor moves (TERM unset or "dumb", as in an editor's shell window),
// or echo that goes into a pipe or file, gets the plain line editor: typing and erasing at the end
// only, Backspace-space-Backspace, and Up and Down erase and retype the line.
#include "host/line_editor.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "eval/context.h"
#include "host/console.h"
#include "host/keys.h"
#include "host/terminal.h"

namespace {

std::string line;       // being typed
size_t cursor = 0;      // index in line
std::string delivered;  // the finished line with its line feed, being delivered
size_t delivered_next = 0;

std::vector<std::string> history;  // finished lines of this run, oldest first
size_t history_place = 0;          // the entry shown; history.size() for the line being typed
std::string draft;                 // the line being typed while older ones are shown

constexpr size_t HISTORY_LIMIT = 1000;

std::string prefix;  // the screen row's text before the line (the prompt), for a redraw
int origin = 0;      // column where the line begins
int width = 80;
int shown = 0;      // column of the terminal's cursor
bool dumb = false;  // the terminal has no cursor moves

int column_after(int column, char c) { return c == '\t' ? (column / 8 + 1) * 8 : column + 1; }

int column_of(size_t index) {
  int column = origin;
  for (size_t i = 0; i < index; ++i) column = column_after(column, line[i]);
  return column;
}

void emit(const char* text) {
  for (const char* p = text; *p; ++p) screen_write(p, 1);
}

void emit_move(int count, char direction) {
  if (count <= 0) return;
  char text[24];
  snprintf(text, sizeof text, "\x1b[%d%c", count, direction);
  emit(text);
}

void move_to(int target) {
  int rows = target / width - shown / width;
  if (rows < 0) emit_move(-rows, 'A');
  if (rows > 0) emit_move(rows, 'B');
  int places = target % width - shown % width;
  if (places < 0) emit_move(-places, 'D');
  if (places > 0) emit_move(places, 'C');
  shown = target;
}

// Writes line[from..end) at its place, starting where the terminal's cursor is.
void write_text(size_t from) {
  if (from >= line.size()) return;
  std::string text;
  int column = shown;
  for (size_t i = from; i < line.size(); ++i) {
    int next = column_after(column, line[i]);
    if (line[i] == '\t')
      text.append(static_cast<size_t>(next - column), ' ');
    else
      text.push_back(line[i]);
    column = next;
  }
  screen_write(text.data(), text.size());
  shown = column;
  if (shown % width == 0 && !dumb) emit("\n");  // out of the pending wrap, onto the next row
}

// The line from index `from` on has changed: it is written again and the rest of the screen
// below it cleared, then the cursor goes back to its place.
void redraw_from(size_t from) {
  move_to(column_of(from));
  write_text(from);
  emit("\x1b[J");
  move_to(column_of(cursor));
}

void insert(char c) {
  line.insert(cursor, 1, c);
  ++cursor;
  if (cursor == line.size()) {
    write_text(cursor - 1);  // typing at the end: the echo alone
  } else {
    redraw_from(cursor - 1);
  }
}

// Erasing back to a column at the end of the line, as a terminal without cursor moves allows.
void rub_out_to(int column) {
  for (; shown > column; --shown) emit("\b \b");
}

void erase(size_t index) {
  if (dumb) {
    if (index + 1 != line.size()) return;
    line.erase(index, 1);
    cursor = index;
    rub_out_to(column_of(index));
    return;
  }
  line.erase(index, 1);
  cursor = index;
  redraw_from(index);
}

bool word_delimiter(char c) {
  switch (c) {
    case ' ':
    case '\t':
    case '(':
    case ')':
    case '\'':
    case '"':
    case '`':
    case ',':
    case ';':
      return true;
    default:
      return false;
  }
}

size_t word_left(size_t i) {
  while (i > 0 && word_delimiter(line[i - 1])) --i;
  while (i > 0 && !word_delimiter(line[i - 1])) --i;
  return i;
}

size_t word_right(size_t i) {
  while (i < line.size() && !word_delimiter(line[i])) ++i;
  while (i < line.size() && word_delimiter(line[i])) ++i;
  return i;
}

void place_cursor(size_t index) {
  cursor = index;
  move_to(column_of(cursor));
}

void recall(int step) {
  if (history.empty()) return;
  size_t place = history_place;
  if (step < 0 && place > 0) --place;
  if (step > 0 && place < history.size()) ++place;
  if (place == history_place) return;
  if (history_place == history.size()) draft = line;
  history_place = place;
  line = place == history.size() ? draft : history[place];
  cursor = line.size();
  if (dumb) {
    rub_out_to(origin);
    write_text(0);
    return;
  }
  redraw_from(0);
}

void remember(const std::string& text) {
  if (text.empty() || (!history.empty() && history.back() == text)) return;
  if (history.size() == HISTORY_LIMIT) history.erase(history.begin());
  history.push_back(text);
}

// The line is drawn afresh: in place when it stays on one row, else on a new row after the
// old one, whose look the terminal may have changed.
void redraw_line(bool new_row) {
  if (dumb) return;
  int old_end = column_of(line.size());
  int old_width = width;
  width = terminal_width();
  if (!new_row && width == old_width) return;
  bool one_row = old_end < old_width && old_end < width;
  if (new_row || !one_row) {
    move_to(old_end);
    emit("\r\n");
  } else {
    emit("\r\x1b[K");
  }
  screen_write(prefix.data(), prefix.size());
  origin = shown = static_cast<int>(prefix.size());
  if (shown > 0 && shown % width == 0) emit("\n");
  redraw_from(0);
}

void begin_line() {
  line.clear();
  cursor = 0;
  draft.clear();
  history_place = history.size();
  width = terminal_width();
  int length;
  const char* text = console_row_text(&length);
  prefix.assign(text, static_cast<size_t>(length));
  origin = shown = screen_column;
  const char* term = getenv("TERM");
  dumb = !term || !*term || strcmp(term, "dumb") == 0 || !isatty(1);
  if (shown > 0 && shown % width == 0 && !dumb) emit("\n");
  key_forget_redraws();
}

// The cursor goes to the end of the line before anything is written after it.
void leave_line() {
  if (!dumb) move_to(column_of(line.size()));
}

int deliver_line() {
  leave_line();
  if (dumb || shown == 0 || shown % width != 0) screen_write("\n", 1);  // else on a new row
  screen_column = 0;
  remember(line);
  delivered = line;
  delivered.push_back('\n');
  delivered_next = 0;
  if (transcript_file) fwrite(delivered.data(), 1, delivered.size(), transcript_file);
  if (!key_queue_empty()) keys_signalled = 1;  // the break-key poll looks at what is left
  return static_cast<unsigned char>(delivered[delivered_next++]);
}

// An extended key: the editing keys act, the others are not typed into a line.
void edit_with(int scan) {
  if (dumb && scan != SCAN_UP && scan != SCAN_DOWN) return;
  switch (scan) {
    case SCAN_LEFT:
      if (cursor > 0) place_cursor(cursor - 1);
      break;
    case SCAN_RIGHT:
      if (cursor < line.size()) place_cursor(cursor + 1);
      break;
    case SCAN_HOME:
      place_cursor(0);
      break;
    case SCAN_END:
      place_cursor(line.size());
      break;
    case SCAN_CTRL_LEFT:
      place_cursor(word_left(cursor));
      break;
    case SCAN_CTRL_RIGHT:
      place_cursor(word_right(cursor));
      break;
    case SCAN_DELETE:
      if (cursor < line.size()) erase(cursor);
      break;
    case SCAN_UP:
      recall(-1);
      break;
    case SCAN_DOWN:
      recall(1);
      break;
    default:
      break;
  }
}

}  // namespace

void line_editor_reset() {
  delivered.clear();
  delivered_next = 0;
}

int line_editor_get_char() {
  if (delivered_next < delivered.size())
    return static_cast<unsigned char>(delivered[delivered_next++]);
  begin_line();
  for (;;) {
    int key = key_wait(true);
    if (key == KEY_RESIZED || key == KEY_CONTINUED) {
      redraw_line(key == KEY_CONTINUED);
    } else if (key == KEY_END || key == 26 || key == terminal_eof_key()) {
      leave_line();
      console_break_line();
      return -1;
    } else if (key == 13 || key == 10) {
      return deliver_line();
    } else if (key == 8 || key == 127) {
      if (cursor > 0) erase(cursor - 1);
    } else if (key == 9 || (key >= 32 && key <= 126)) {
      insert(static_cast<char>(key));
    } else if (is_extended_key(key)) {
      edit_with(key - EXTENDED_KEY);
    } else {
      // Any other key ends the line, which is dropped, and acts or arrives by itself.
      leave_line();
      console_break_line();
      if (key == 3) to_top_level();
      if (key == 7) cleanup_break();
      if (key == 16) continue_break();
      return key;
    }
  }
}
