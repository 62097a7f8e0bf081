// The text of an editor: bytes in a gap buffer, with the positions of its line ends in a second
// gap array, so that an edit at the cursor costs the size of the edit, not of the text.
//
// A gap buffer rather than a piece table: the edits of a text editor cluster at the cursor,
// where a gap makes them cheap; a loaded file is one read straight into the buffer and a save
// is two writes; search and drawing see (at most) two contiguous runs of bytes; and memory stays
// the size of the text plus the gap, where a piece table keeps every deleted byte and a
// growing list of pieces. Undo is kept apart (TUndoHistory), so nothing needs the piece table's
// history.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Invariants:
// - The text is bytes_[0, gap_begin_) followed by bytes_[gap_end_, bytes_.size()).
// - Every '\n' of the text has one entry in lines_: entries [0, lines_gap_) hold the absolute
//   positions of the line ends before the index gap, ascending; entries [lines_gap_end_,
//   lines_.size()) hold, for the line ends after it, their distance from the end of the text
//   (size() - position), descending. An edit at a position first moves the index gap there,
//   so line ends after the edit keep their entry unchanged.
// - Lines are counted by '\n' alone: a CR before it is part of the line's bytes, and the
//   editor treats it as part of the line end.
class TTextBuffer {
 public:
  TTextBuffer() = default;

  size_t size() const { return bytes_.size() - (gap_end_ - gap_begin_); }
  char at(size_t pos) const { return pos < gap_begin_ ? bytes_[pos] : bytes_[pos + gap_len()]; }
  std::string text(size_t pos, size_t n) const;

  // Replaces the whole text by these bytes (taken over, not copied).
  void assign(std::vector<char>&& bytes);
  // Throws std::bad_alloc when the memory runs out, and then leaves the text unchanged.
  void insert(size_t pos, std::string_view s);
  void erase(size_t pos, size_t n);

  size_t line_count() const { return line_end_count() + 1; }
  size_t line_start(size_t line) const;  // first byte of the line (0-based)
  size_t line_end(size_t line) const;    // position of the line's '\n', or size() for the last
  size_t line_of(size_t pos) const;      // the line that holds pos (size() is on the last line)

  // The text as one run of bytes; moves the gap to the end (cheap when it is there already).
  std::string_view contiguous();
  // The text as the two runs either side of the gap, for writing without moving anything.
  std::pair<std::string_view, std::string_view> pieces() const;

  // Bytes held, gap and index included: for the memory figures.
  size_t memory_used() const;

 private:
  size_t gap_len() const { return gap_end_ - gap_begin_; }
  size_t line_end_count() const { return lines_.size() - (lines_gap_end_ - lines_gap_); }
  size_t line_end_pos(size_t k) const;  // position of the k-th '\n' (0-based)
  void move_gap(size_t pos);
  void grow_gap(size_t need);
  void move_line_gap(size_t pos);
  void grow_line_gap(size_t need);
  void rebuild_line_index();

  std::vector<char> bytes_;
  size_t gap_begin_ = 0, gap_end_ = 0;
  std::vector<size_t> lines_;
  size_t lines_gap_ = 0, lines_gap_end_ = 0;
};
