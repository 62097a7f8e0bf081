// Cursor movement, editing, blocks, clipboard transfer, search and replace, and line layout.
#include "editor_core.h"

#include <algorithm>

#include "utf8.h"

// The clipboard is itself an editor core, shared by all the others, and what it holds for pasting
// is its current selection. While this is null, copy, cut and paste return false and change
// nothing.
TEditorCore* TEditorCore::clipboard = nullptr;

namespace {

constexpr size_t kTabWidth = 8;

// Line ends are not blank here, so copying an indent or deleting a word with its trailing blanks
// stops at the end of the line.
bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Printable ASCII takes one column and one byte in either encoding: the walks along a line
// take that path first, so very long lines stay quick.
bool plain_ascii(char c) { return c >= 0x20 && c < 0x7F; }

}  // namespace

TEditorCore::TEditorCore() = default;

void TEditorCore::load(std::vector<char>&& bytes) {
  text_.assign(std::move(bytes));
  std::string_view all = text_.contiguous();
  // Plain ASCII is also valid UTF-8, so such a text becomes utf8. One malformed sequence anywhere
  // makes the whole text CP866, where each byte is one character.
  encoding_ = is_valid_utf8(all) ? TTextEncoding::utf8 : TTextEncoding::cp866;
  size_t nl = all.find('\n');
  // The first line break decides what new_line inserts later: in "a\r\nb" the newline is at 2 and
  // a '\r' stands at 1, so "\r\n" is used. A text with no break, or with '\n' as its first byte,
  // gets "\n". The breaks already in the text are not converted.
  line_end_ = nl != std::string_view::npos && nl > 0 && all[nl - 1] == '\r' ? "\r\n" : "\n";
  cursor_ = anchor_ = 0;
  top_line_ = left_column_ = 0;
  has_goal_ = false;
  modified_ = false;
  undo_.clear();
}

// ---- characters

char32_t TEditorCore::char_at(size_t pos, size_t& length) const {
  // The caller must pass a position before the end of the text. The cast keeps bytes from 0x80 up
  // positive for the comparison below.
  auto b = static_cast<unsigned char>(text_.at(pos));
  // The length stays 1 for a malformed byte too, so a walk that adds it always moves forward and
  // shows each bad byte as its own U+FFFD.
  length = 1;
  if (encoding_ == TTextEncoding::cp866 || b < 0x80) {
    return display_glyph(encoding_ == TTextEncoding::cp866 ? cp866_to_unicode(b) : b);
  }
  char buf[4];
  size_t n = std::min<size_t>(4, text_.size() - pos);
  for (size_t i = 0; i < n; ++i) buf[i] = text_.at(pos + i);
  TUtf8Char c = utf8_decode(std::string_view(buf, n));
  if (!c.valid) return 0xFFFD;
  length = c.length;
  return c.ch;
}

// A tab reaches to the next multiple of 8: at column 3 it takes 5 columns, at column 8 it takes 8.
// That is why the column must be passed in. Other characters take 2 columns or 1, never 0, so each
// has a cell of its own.
size_t TEditorCore::char_width_at(size_t pos, size_t column, char32_t ch) const {
  if (text_.at(pos) == '\t') return kTabWidth - column % kTabWidth;
  return char_width(ch) == 2 ? 2 : 1;
}

size_t TEditorCore::next_pos(size_t pos) const {
  if (pos >= text_.size()) return text_.size();
  // A "\r\n" pair counts as one step, so the cursor does not stop between its bytes and deleting
  // forward removes both.
  if (text_.at(pos) == '\r' && pos + 1 < text_.size() && text_.at(pos + 1) == '\n') {
    return pos + 2;
  }
  size_t length;
  char_at(pos, length);
  return pos + length;
}

size_t TEditorCore::prev_pos(size_t pos) const {
  if (pos == 0) return 0;
  if (text_.at(pos - 1) == '\n' && pos >= 2 && text_.at(pos - 2) == '\r') return pos - 2;
  if (encoding_ == TTextEncoding::utf8) {
    // UTF-8 is walked backwards by trial: a start 2 to 4 bytes back is accepted only if the
    // character decoded there ends exactly at pos. After the bytes C3 A9, back = 2 decodes to
    // length 2 and fits. ASCII and malformed bytes fit none of these and fall through to one byte.
    for (size_t back = 2; back <= 4 && back <= pos; ++back) {
      size_t length;
      char_at(pos - back, length);
      if (length == back) return pos - back;
    }
  }
  return pos - 1;
}

size_t TEditorCore::content_end(size_t line) const {
  size_t end = text_.line_end(line);
  // The '\r' is left out only when a line break follows it. On a last line without a break it
  // remains part of the content.
  if (end < text_.size() && end > text_.line_start(line) && text_.at(end - 1) == '\r') --end;
  return end;
}

// Turns a byte position into a display column by walking from the start of its line, so the cost
// grows with the line's length. In "a\tb" position 2 gives 8: one column for the letter, seven for
// the tab.
size_t TEditorCore::column_of(size_t pos) const {
  size_t line = text_.line_of(pos);
  size_t column = 0;
  for (size_t p = text_.line_start(line); p < pos;) {
    if (plain_ascii(text_.at(p))) {
      ++column, ++p;
      continue;
    }
    size_t length;
    char32_t ch = char_at(p, length);
    column += char_width_at(p, column, ch);
    p += length;
  }
  return column;
}

// The reverse of column_of: finds the character that covers the column. In "a\tb" column 5 falls
// inside the tab and gives position 1. A column past the text gives the end of the content, before
// the line break.
size_t TEditorCore::pos_at(size_t line, size_t column) const {
  size_t end = content_end(line);
  size_t col = 0;
  size_t p = text_.line_start(line);
  while (p < end) {
    if (plain_ascii(text_.at(p))) {
      if (col + 1 > column) return p;
      ++col, ++p;
      continue;
    }
    size_t length;
    char32_t ch = char_at(p, length);
    size_t w = char_width_at(p, col, ch);
    if (col + w > column) return p;
    col += w;
    p += length;
  }
  return end;
}

// Fills out with the cells for columns from up to from + count. A short line gives fewer cells and
// a line past the end gives none, so the caller has to fill the rest.
void TEditorCore::line_cells(size_t line, size_t from, size_t count,
                             std::vector<TCellText>& out) const {
  out.clear();
  if (line >= text_.line_count()) return;
  size_t end = content_end(line);
  size_t col = 0;
  size_t s0 = sel_start(), s1 = sel_end();
  for (size_t p = text_.line_start(line); p < end && col < from + count;) {
    if (col < from && plain_ascii(text_.at(p))) {  // left of the view: only the column counts
      ++col, ++p;
      continue;
    }
    size_t length;
    char32_t ch = char_at(p, length);
    size_t w = char_width_at(p, col, ch);
    bool selected = p >= s0 && p < s1;
    for (size_t i = 0; i < w; ++i, ++col) {
      if (col < from || col >= from + count) continue;
      // A tab becomes blanks. A wide character is put in its first cell, and 0 in the second marks
      // that cell as taken by it.
      char32_t shown = text_.at(p) == '\t' ? U' ' : (i == 0 ? ch : 0);
      // With a wide character at columns 3 and 4 and a view starting at 4, only the second half is
      // visible. It becomes a blank, since a 0 there would have no character before it.
      if (w == 2 && (col == from && i == 1)) shown = U' ';  // half of a wide character
      out.push_back({shown, selected});
    }
    p += length;
  }
}

// ---- cursor and selection

void TEditorCore::set_cursor(size_t pos, bool extend) {
  // Dropping the goal column makes the next vertical move start from the new place, and sealing
  // the undo keeps later typing out of the step before the move.
  cursor_ = std::min(pos, text_.size());
  if (!extend) anchor_ = cursor_;
  has_goal_ = false;
  undo_.seal();
}

// The order of the arguments matters: start becomes the fixed end and the cursor goes to end,
// which is where find_next continues its search.
void TEditorCore::set_selection(size_t start, size_t end) {
  anchor_ = std::min(start, text_.size());
  cursor_ = std::min(end, text_.size());
  has_goal_ = false;
  undo_.seal();
}

// The goal column is taken from the cursor once and kept over a run of vertical moves. Going from
// column 20 through a 5-character line to a long one therefore returns to column 20. set_cursor,
// set_selection and edits end the run.
void TEditorCore::move_vertically(long lines, bool extend) {
  if (!has_goal_) goal_column_ = column_of(cursor_);
  size_t line = text_.line_of(cursor_);
  size_t last = text_.line_count() - 1;
  size_t target = lines < 0 ? (static_cast<size_t>(-lines) > line ? 0 : line + lines)
                            : std::min(last, line + static_cast<size_t>(lines));
  cursor_ = pos_at(target, goal_column_);
  if (!extend) anchor_ = cursor_;
  has_goal_ = true;
  undo_.seal();
}

void TEditorCore::move(TMove how, bool extend) {
  size_t line = text_.line_of(cursor_);
  // A page is one line less than the view, so one line of the old page stays visible; the minimum
  // of 1 keeps paging moving in a one-line view.
  size_t page = std::max<size_t>(1, view_height_ - 1);
  switch (how) {
    case TMove::char_left:
      return set_cursor(prev_pos(cursor_), extend);
    case TMove::char_right:
      return set_cursor(next_pos(cursor_), extend);
    case TMove::word_left: {
      size_t p = cursor_;
      while (p > 0 && !is_word_byte(text_.at(p - 1))) p = prev_pos(p);
      while (p > 0 && is_word_byte(text_.at(p - 1))) p = prev_pos(p);
      return set_cursor(p, extend);
    }
    case TMove::word_right: {
      size_t p = cursor_, n = text_.size();
      while (p < n && is_word_byte(text_.at(p))) p = next_pos(p);
      while (p < n && !is_word_byte(text_.at(p))) p = next_pos(p);
      return set_cursor(p, extend);
    }
    case TMove::line_up:
      return move_vertically(-1, extend);
    case TMove::line_down:
      return move_vertically(1, extend);
    case TMove::page_up:
      top_line_ = top_line_ > page ? top_line_ - page : 0;
      return move_vertically(-static_cast<long>(page), extend);
    case TMove::page_down:
      top_line_ = std::min(top_line_ + page, text_.line_count() - 1);
      return move_vertically(static_cast<long>(page), extend);
    case TMove::line_start:
      return set_cursor(text_.line_start(line), extend);
    case TMove::line_end:
      return set_cursor(content_end(line), extend);
    case TMove::window_top:
      return move_vertically(static_cast<long>(top_line_) - static_cast<long>(line), extend);
    case TMove::window_bottom: {
      // This line may lie past the end of a short text; move_vertically stops at the last one.
      size_t bottom = top_line_ + view_height_ - 1;
      return move_vertically(static_cast<long>(bottom) - static_cast<long>(line), extend);
    }
    case TMove::text_start:
      return set_cursor(0, extend);
    case TMove::text_end:
      return set_cursor(text_.size(), extend);
  }
}

void TEditorCore::select_word_at(size_t pos) {
  pos = std::min(pos, text_.size());
  // The word is grown in both directions, so a position just after a word still selects it: in
  // "foo bar" position 3 selects "foo". With no word on either side the selection is empty.
  size_t start = pos, end = pos;
  while (start > 0 && is_word_byte(text_.at(start - 1))) --start;
  while (end < text_.size() && is_word_byte(text_.at(end))) ++end;
  set_selection(start, end);
}

// ---- editing

void TEditorCore::replace_range(size_t pos, size_t n, std::string_view bytes, TUndoKind kind) {
  // All edits in these methods go through here; undo and redo change the text directly. The state
  // and the removed bytes must be taken before the erase, or the step could not be undone.
  TEditState before = state();
  TTextChange change{pos, text_.text(pos, n), std::string(bytes)};
  text_.erase(pos, n);
  text_.insert(pos, bytes);
  // Block marks after the change move with the text; marks inside what was removed go to pos.
  for (size_t* mark : {&block_begin_, &block_end_}) {
    // With 5 bytes at 10 replaced by 2, a mark at 20 moves to 17, one at 12 goes to 10, and one at
    // 10 stays.
    if (*mark == kNoMark || *mark <= pos) continue;
    *mark = *mark >= pos + n ? *mark - n + bytes.size() : pos;
  }
  cursor_ = anchor_ = pos + bytes.size();
  has_goal_ = false;
  modified_ = true;
  undo_.record(kind, std::move(change), before, state());
}

void TEditorCore::restore(const TEditState& s) {
  // The text has already been changed back or forward by now, so the positions are limited to its
  // new size.
  cursor_ = std::min(s.cursor, text_.size());
  anchor_ = std::min(s.anchor, text_.size());
  block_begin_ = block_end_ = kNoMark;  // the marks were not part of the step
  has_goal_ = false;
  modified_ = true;
}

std::string TEditorCore::encode(char32_t ch, bool& ok) const {
  ok = true;
  if (encoding_ == TTextEncoding::utf8) return utf8_encode(ch);
  uint8_t byte;
  ok = unicode_to_cp866(ch, byte);
  return std::string(1, static_cast<char>(byte));
}

bool TEditorCore::type_char(char32_t ch) {
  bool ok;
  std::string bytes = encode(ch, ok);
  // A character with no CP866 byte is refused before the selection is touched, so a failed key
  // press deletes nothing.
  if (!ok) return false;
  if (has_selection()) {
    undo_.seal();  // a new word starts here
    replace_range(sel_start(), sel_end() - sel_start(), bytes, TUndoKind::typing);
  } else if (!insert_mode_ && cursor_ < content_end(line_of_cursor())) {
    // Overwriting takes a whole character, however many bytes it has. At the end of the line
    // typing inserts instead, so the line break is never overwritten.
    replace_range(cursor_, next_pos(cursor_) - cursor_, bytes, TUndoKind::typing);
  } else {
    replace_range(cursor_, 0, bytes, TUndoKind::typing);
  }
  return true;
}

void TEditorCore::new_line() {
  std::string bytes = line_end_;
  if (auto_indent_) {
    // The indent comes from the line where the selection starts, since that is where the new line
    // will begin. Copying stops at that point: with the cursor at column 2 of a 4-blank indent,
    // only 2 blanks are added.
    size_t start = text_.line_start(text_.line_of(sel_start()));
    for (size_t p = start; p < sel_start() && is_blank(text_.at(p)); ++p) bytes += text_.at(p);
  }
  insert_text(bytes);
}

void TEditorCore::insert_text(std::string_view bytes, TUndoKind kind) {
  // Empty text still deletes a selection; without one there is nothing to do, and no empty undo
  // step is recorded.
  if (bytes.empty() && !has_selection()) return;
  replace_range(sel_start(), sel_end() - sel_start(), bytes,
                has_selection() ? TUndoKind::single : kind);
}

void TEditorCore::paste_text(std::string_view utf8) {
  if (encoding_ == TTextEncoding::cp866) {
    insert_text(utf8_to_cp866(utf8));
  } else {
    insert_text(utf8);
  }
  // Sealing makes the paste a step of its own, which typing right after it does not join.
  undo_.seal();
}

void TEditorCore::delete_selection() {
  if (has_selection()) replace_range(sel_start(), sel_end() - sel_start(), "", TUndoKind::single);
}

void TEditorCore::backspace() {
  if (has_selection()) return delete_selection();
  if (cursor_ == 0) return;
  // prev_pos gives the whole character, so a multi-byte character or a "\r\n" goes in one key
  // press.
  size_t from = prev_pos(cursor_);
  replace_range(from, cursor_ - from, "", TUndoKind::deleting_back);
}

void TEditorCore::delete_char() {
  if (has_selection()) return delete_selection();
  if (cursor_ >= text_.size()) return;
  replace_range(cursor_, next_pos(cursor_) - cursor_, "", TUndoKind::deleting_forward);
}

// A word goes together with the blanks after it: at the start of "foo  bar" five bytes are
// removed. On a blank, only the run of blanks goes.
void TEditorCore::delete_word() {
  if (has_selection()) return delete_selection();
  size_t p = cursor_, n = text_.size();
  if (p < n && !is_word_byte(text_.at(p)) && !is_blank(text_.at(p))) {
    p = next_pos(p);  // a line end or a punctuation character goes alone
  } else {
    while (p < n && is_word_byte(text_.at(p))) p = next_pos(p);
    while (p < n && is_blank(text_.at(p))) ++p;
  }
  if (p > cursor_) replace_range(cursor_, p - cursor_, "", TUndoKind::single);
}

void TEditorCore::delete_line() {
  size_t line = line_of_cursor();
  size_t start = text_.line_start(line);
  // The line's break is removed with it. The last line has no following line start, so it is
  // removed up to the end of the text and the break before it stays.
  size_t end = line + 1 < text_.line_count() ? text_.line_start(line + 1) : text_.size();
  // The selection is dropped, not deleted, and the undo step then records a state without one.
  anchor_ = cursor_;
  if (end > start) replace_range(start, end - start, "", TUndoKind::single);
}

void TEditorCore::delete_to_line_end() {
  anchor_ = cursor_;
  size_t end = content_end(line_of_cursor());
  if (end > cursor_) replace_range(cursor_, end - cursor_, "", TUndoKind::single);
}

void TEditorCore::delete_to_line_start() {
  anchor_ = cursor_;
  size_t start = text_.line_start(line_of_cursor());
  if (cursor_ > start) replace_range(start, cursor_ - start, "", TUndoKind::single);
}

bool TEditorCore::undo() {
  if (!undo_.can_undo()) return false;
  restore(undo_.undo(text_));
  return true;
}

bool TEditorCore::redo() {
  if (!undo_.can_redo()) return false;
  restore(undo_.redo(text_));
  return true;
}

// ---- blocks

bool TEditorCore::block(size_t& start, size_t& end) const {
  // A selection takes precedence over the marks. The marks count only if both are set and the
  // start lies before the end.
  if (has_selection()) {
    start = sel_start(), end = sel_end();
    return true;
  }
  if (block_begin_ == kNoMark || block_end_ == kNoMark || block_begin_ >= block_end_) {
    return false;
  }
  start = block_begin_, end = block_end_;
  return true;
}

void TEditorCore::mark_block_start() {
  block_begin_ = cursor_;
  // The marked block is also shown as a selection: with the end mark at 30 and the cursor at 10,
  // 10 to 30 is selected. Without an end mark after the cursor the selection collapses.
  anchor_ = block_end_ != kNoMark && block_end_ > cursor_ ? block_end_ : cursor_;
  undo_.seal();
}

void TEditorCore::mark_block_end() {
  block_end_ = cursor_;
  anchor_ = block_begin_ != kNoMark && block_begin_ < cursor_ ? block_begin_ : cursor_;
  undo_.seal();
}

void TEditorCore::hide_block() {
  block_begin_ = block_end_ = kNoMark;
  anchor_ = cursor_;
}

void TEditorCore::copy_block() {
  size_t s0, s1;
  if (!block(s0, s1)) return;
  std::string text = text_.text(s0, s1 - s0);
  size_t at = cursor_;
  anchor_ = cursor_;
  replace_range(at, 0, text, TUndoKind::single);
  // The marks are set after the insertion, which would otherwise shift them, and now enclose the
  // copy, not the original.
  block_begin_ = at, block_end_ = at + text.size();
  set_selection(at, at + text.size());
}

void TEditorCore::move_block() {
  size_t s0, s1;
  if (!block(s0, s1)) return;
  size_t at = cursor_;
  if (at >= s0 && at <= s1) return;  // into itself: nothing changes
  std::string text = text_.text(s0, s1 - s0);
  // The removal and the insertion form one group, so a single undo puts the block back.
  undo_.begin_group(state());
  anchor_ = cursor_ = s0;
  replace_range(s0, s1 - s0, "", TUndoKind::single);
  // A target after the block shifts once the block is gone: moving 10 to 15 to position 30 inserts
  // at 25. A target before it needs no change.
  if (at > s1) at -= text.size();
  cursor_ = anchor_ = at;
  replace_range(at, 0, text, TUndoKind::single);
  undo_.end_group(state());
  block_begin_ = at, block_end_ = at + text.size();
  set_selection(at, at + text.size());
}

void TEditorCore::delete_block() {
  size_t s0, s1;
  if (!block(s0, s1)) return;
  anchor_ = cursor_ = s0;
  replace_range(s0, s1 - s0, "", TUndoKind::single);
  block_begin_ = block_end_ = kNoMark;
}

// ---- clipboard

bool TEditorCore::clipboard_has_text() const {
  return clipboard != nullptr && clipboard != this && clipboard->has_selection();
}

bool TEditorCore::copy() {
  if (!clipboard || clipboard == this || !has_selection()) return false;
  std::string text = selected_text();
  if (encoding_ != clipboard->encoding_) {
    // There are only two encodings, so when they differ the clipboard has the other one.
    text = encoding_ == TTextEncoding::cp866 ? cp866_to_utf8(text) : utf8_to_cp866(text);
  }
  TEditorCore& c = *clipboard;
  // The copy is appended after earlier ones and then selected, as only the selection is pasted.
  // With 100 bytes there already, a copy of 20 selects 100 to 120.
  c.set_cursor(c.text_.size(), false);
  size_t at = c.cursor_;
  c.insert_text(text);
  c.set_selection(at, at + text.size());
  return true;
}

bool TEditorCore::cut() {
  // The selection is deleted only after a successful copy, so without a clipboard the text stays.
  if (!copy()) return false;
  delete_selection();
  return true;
}

bool TEditorCore::paste() {
  if (!clipboard_has_text()) return false;
  std::string text = clipboard->selected_text();
  if (encoding_ != clipboard->encoding_) {
    text = clipboard->encoding_ == TTextEncoding::cp866 ? cp866_to_utf8(text) : utf8_to_cp866(text);
  }
  insert_text(text);
  undo_.seal();
  return true;
}

// ---- search and replace

bool TEditorCore::find_next(std::string_view pattern, const TSearchOptions& options) {
  size_t pos = find_text(text_.contiguous(), pattern, cursor_, options);
  if (pos == std::string_view::npos) return false;
  // The cursor lands behind the match, so the next search goes on from there and does not find the
  // same one again.
  set_selection(pos, pos + pattern.size());
  return true;
}

bool TEditorCore::replace(std::string_view pattern, std::string_view replacement,
                          const TSearchOptions& options, bool all,
                          const std::function<TReplaceAnswer()>& prompt) {
  if (all && !prompt) return replace_all(pattern, replacement, options);
  bool found = false;
  undo_.begin_group(state());
  while (find_next(pattern, options)) {
    found = true;
    TReplaceAnswer answer = TReplaceAnswer::yes;
    if (prompt) {
      // The match is scrolled into view before the question, so the user can see what would be
      // replaced.
      track_cursor();
      answer = prompt();
    }
    // Replacements made before the cancel stay, and the result is still true because something was
    // found.
    if (answer == TReplaceAnswer::cancel) break;
    if (answer == TReplaceAnswer::yes) {
      // The cursor ends up after the replacement, which is therefore not searched again: replacing
      // "a" with "aa" comes to an end.
      replace_range(sel_start(), sel_end() - sel_start(), replacement, TUndoKind::single);
    }
    if (!all) break;
  }
  undo_.end_group(state());
  if (found) track_cursor();
  return found;
}

// Every occurrence after the cursor in one pass over the text, as one change: replacing them
// one by one would move the gap across the rest of the text for each of them.
bool TEditorCore::replace_all(std::string_view pattern, std::string_view replacement,
                              const TSearchOptions& options) {
  // This view is valid only while the text is unchanged, so the whole result is built in out
  // before the one replace_range.
  std::string_view text = text_.contiguous();
  size_t pos = find_text(text, pattern, cursor_, options);
  if (pos == std::string_view::npos) return false;
  size_t start = pos, end = pos;
  std::string out;
  while (pos != std::string_view::npos) {
    // Copies the untouched text between two matches. For "a-b-c" with "-" replaced by "+", out
    // becomes "+b+" and replaces positions 1 to 4; the text outside that range is not rewritten.
    out.append(text.substr(end, pos - end));
    out.append(replacement);
    end = pos + pattern.size();
    pos = find_text(text, pattern, end, options);
  }
  anchor_ = cursor_;
  replace_range(start, end - start, out, TUndoKind::single);
  undo_.seal();
  track_cursor();
  return true;
}

// ---- scrolling

void TEditorCore::set_view_size(size_t width, size_t height) {
  // Both sizes are at least 1; with a height of 0, track_cursor would put the top line below the
  // cursor.
  view_width_ = std::max<size_t>(width, 1);
  view_height_ = std::max<size_t>(height, 1);
}

void TEditorCore::scroll_to(size_t top_line, size_t left_column) {
  top_line_ = std::min(top_line, text_.line_count() - 1);
  left_column_ = left_column;
}

void TEditorCore::scroll_lines(long delta) {
  // The sum is signed so that scrolling above the first line shows as negative and stops at 0. The
  // cursor does not move with the view.
  long top = static_cast<long>(top_line_) + delta;
  scroll_to(top < 0 ? 0 : static_cast<size_t>(top), left_column_);
}

void TEditorCore::track_cursor() {
  size_t line = line_of_cursor();
  if (line < top_line_) top_line_ = line;
  if (line >= top_line_ + view_height_) top_line_ = line - view_height_ + 1;
  size_t column = cursor_column();
  if (column < left_column_) left_column_ = column;
  if (column >= left_column_ + view_width_) left_column_ = column - view_width_ + 1;
}
