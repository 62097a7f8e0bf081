// The editing engine behind TEditor, without any view: the text with its cursor and selection,
// movement by characters, words, lines and pages, insertion and deletion with undo, blocks, the
// clipboard transfer, search and replace, and the screen layout of a line (tabs to the next
// multiple of 8, one cell per character).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "code_page.h"
#include "text_buffer.h"
#include "text_search.h"
#include "undo_history.h"

// Movements of the cursor; with `extend` they stretch the selection instead of dropping it.
enum class TMove {
  char_left,
  char_right,
  word_left,
  word_right,
  line_up,
  line_down,
  page_up,
  page_down,
  line_start,
  line_end,
  window_top,
  window_bottom,
  text_start,
  text_end
};

// The answer to "replace this occurrence?".
enum class TReplaceAnswer { yes, no, cancel };

// Invariants: 0 <= anchor_, cursor_ <= text size, both on character boundaries; the selection
// is the bytes between them. top_line_ and left_column_ are the first line and screen column
// the view shows; view_width_ and view_height_ its size (at least 1).
class TEditorCore {
 public:
  TEditorCore();

  // ---- the text
  const TTextBuffer& buffer() const { return text_; }
  std::string text() const { return text_.text(0, text_.size()); }
  // Replaces the whole text (a loaded file): UTF-8 when the bytes are valid UTF-8, code page
  // 866 otherwise; the line end Enter inserts follows the first line end of the text.
  void load(std::vector<char>&& bytes);
  TTextEncoding encoding() const { return encoding_; }
  void set_encoding(TTextEncoding e) { encoding_ = e; }
  bool modified() const { return modified_; }
  void set_modified(bool m) { modified_ = m; }
  TUndoHistory& undo_history() { return undo_; }

  // ---- cursor and selection (byte positions)
  size_t cursor() const { return cursor_; }
  size_t anchor() const { return anchor_; }
  bool has_selection() const { return cursor_ != anchor_; }
  size_t sel_start() const { return std::min(cursor_, anchor_); }
  size_t sel_end() const { return std::max(cursor_, anchor_); }
  std::string selected_text() const { return text_.text(sel_start(), sel_end() - sel_start()); }
  void set_cursor(size_t pos, bool extend);
  void set_selection(size_t start, size_t end);  // the cursor goes to `end`
  void move(TMove how, bool extend);
  void select_word_at(size_t pos);
  size_t line_of_cursor() const { return text_.line_of(cursor_); }
  // Screen column of the cursor in its line (tabs expanded), counted from 0.
  size_t cursor_column() const { return column_of(cursor_); }
  // Screen column of any position in its line.
  size_t column_of(size_t pos) const;

  // ---- editing (each is one undo step, except typed characters and deletions in a row)
  bool insert_mode() const { return insert_mode_; }
  void toggle_insert_mode() { insert_mode_ = !insert_mode_; }
  bool auto_indent() const { return auto_indent_; }
  void toggle_auto_indent() { auto_indent_ = !auto_indent_; }
  // A character typed: in the text's encoding (a character code page 866 lacks is refused and
  // false returned), replacing the selection, or the character under the cursor in overwrite
  // mode.
  bool type_char(char32_t ch);
  // Enter: a line end, then (with auto-indent) the blanks that start the line above.
  void new_line();
  void insert_tab() { insert_text("\t", TUndoKind::typing); }
  // Text inserted verbatim in place of the selection, one undo step; the cursor ends after it
  // and nothing stays selected. `utf8` text is converted for a code page 866 text.
  void insert_text(std::string_view bytes, TUndoKind kind = TUndoKind::single);
  void paste_text(std::string_view utf8);
  void backspace();
  void delete_char();
  void delete_word();
  void delete_line();
  void delete_to_line_end();
  void delete_to_line_start();
  void delete_selection();
  bool undo();
  bool redo();

  // ---- blocks (the Ctrl+K keys). The block is the selection when there is one; otherwise
  // the text between the marks that Ctrl+K B and Ctrl+K K left, which stay (moved along with
  // edits) while the cursor goes elsewhere, so the block can be copied or moved to the cursor.
  void mark_block_start();
  void mark_block_end();
  void hide_block();
  void copy_block();    // a copy of the block at the cursor, selected
  void move_block();    // the block moved to the cursor, selected
  void delete_block();  // the block deleted (not into the clipboard)

  // ---- the clipboard: another TEditorCore, without undo
  static TEditorCore* clipboard;
  bool clipboard_has_text() const;
  bool cut();
  bool copy();
  bool paste();

  // ---- search and replace
  // Finds from the cursor; selects the occurrence, cursor after it. False when not found.
  bool find_next(std::string_view pattern, const TSearchOptions& options);
  // Replaces the occurrences after the cursor: one, or all; `prompt` is asked before each one
  // when given (the occurrence is selected and in view). One undo step. Returns whether any
  // occurrence was found.
  bool replace(std::string_view pattern, std::string_view replacement,
               const TSearchOptions& options, bool all,
               const std::function<TReplaceAnswer()>& prompt);

  // ---- layout and scrolling
  void set_view_size(size_t width, size_t height);
  size_t view_width() const { return view_width_; }
  size_t view_height() const { return view_height_; }
  size_t top_line() const { return top_line_; }
  size_t left_column() const { return left_column_; }
  void scroll_to(size_t top_line, size_t left_column);
  void scroll_lines(long delta);  // the mouse wheel: the cursor stays where it is
  // Scrolls so that the cursor is in view.
  void track_cursor();

  // One screen cell of a line, as drawn.
  struct TCellText {
    char32_t ch;
    bool selected;
  };
  // The cells of a line from screen column `from`, at most `count` of them.
  void line_cells(size_t line, size_t from, size_t count, std::vector<TCellText>& out) const;
  // The position of screen column `column` of a line (the character that covers it, or the end
  // of the line beyond its last character).
  size_t pos_at(size_t line, size_t column) const;
  // The end of a line's characters: before its line end (CR LF or LF).
  size_t content_end(size_t line) const;

 private:
  size_t next_pos(size_t pos) const;
  size_t prev_pos(size_t pos) const;
  // One character at pos: its displayed form, its screen width at `column`, its byte length.
  char32_t char_at(size_t pos, size_t& length) const;
  size_t char_width_at(size_t pos, size_t column, char32_t ch) const;
  std::string encode(char32_t ch, bool& ok) const;
  TEditState state() const { return {cursor_, anchor_}; }
  // The one place the text changes: records the undo and keeps the cursor valid.
  void replace_range(size_t pos, size_t n, std::string_view bytes, TUndoKind kind);
  void restore(const TEditState& s);
  void move_vertically(long lines, bool extend);
  bool replace_all(std::string_view pattern, std::string_view replacement,
                   const TSearchOptions& options);
  bool block(size_t& start, size_t& end) const;

  TTextBuffer text_;
  TUndoHistory undo_;
  TTextEncoding encoding_ = TTextEncoding::utf8;
  std::string line_end_ = "\n";
  bool modified_ = false;
  bool insert_mode_ = true;
  bool auto_indent_ = true;
  size_t cursor_ = 0, anchor_ = 0;
  size_t goal_column_ = 0;  // the column vertical movement keeps to
  bool has_goal_ = false;
  size_t top_line_ = 0, left_column_ = 0;
  static constexpr size_t kNoMark = static_cast<size_t>(-1);
  size_t block_begin_ = kNoMark, block_end_ = kNoMark;
  size_t view_width_ = 80, view_height_ = 25;
};
