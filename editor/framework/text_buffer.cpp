// The gap buffer and its gap line index.
#include "text_buffer.h"

#include <algorithm>
#include <cstring>

namespace {

// The gap grows by a sixteenth of the text (at least 4 KB), so a huge text never doubles its
// memory for one keystroke while typing still reallocates rarely.
size_t gap_growth(size_t text_size, size_t need) { return std::max(need, text_size / 16 + 4096); }

}  // namespace

// Copies up to n bytes from pos, in at most two parts: what lies before the gap, then the rest
// from behind it. A range past the end is shortened, and a pos at or past the end gives an empty
// string.
std::string TTextBuffer::text(size_t pos, size_t n) const {
  std::string out;
  if (pos >= size()) return out;
  n = std::min(n, size() - pos);
  out.resize(n);
  size_t first = pos < gap_begin_ ? std::min(n, gap_begin_ - pos) : 0;
  if (first > 0) std::memcpy(out.data(), bytes_.data() + pos, first);
  if (n > first)
    std::memcpy(out.data() + first, bytes_.data() + pos + first + gap_len(), n - first);
  return out;
}

void TTextBuffer::assign(std::vector<char>&& bytes) {
  bytes_ = std::move(bytes);
  // The gap starts empty at the end of the text, which rebuild_line_index relies on: it scans only
  // the bytes before the gap.
  gap_begin_ = gap_end_ = bytes_.size();
  rebuild_line_index();
}

void TTextBuffer::rebuild_line_index() {
  std::string_view all(bytes_.data(), gap_begin_);
  size_t count = static_cast<size_t>(std::count(all.begin(), all.end(), '\n'));
  std::vector<size_t> fresh;
  fresh.reserve(count);
  for (size_t at = all.find('\n'); at != std::string_view::npos; at = all.find('\n', at + 1)) {
    fresh.push_back(at);
  }
  lines_ = std::move(fresh);
  // The index gap is empty and last too, so every entry is an absolute position.
  lines_gap_ = lines_gap_end_ = lines_.size();
}

// Shifts only the bytes between the old and the new gap position; the text itself stays the same.
// With the gap at [5, 9) and pos 2, bytes 2 to 4 move to 6 to 8 and the gap becomes [2, 6).
void TTextBuffer::move_gap(size_t pos) {
  if (pos < gap_begin_) {
    size_t n = gap_begin_ - pos;
    std::memmove(bytes_.data() + gap_end_ - n, bytes_.data() + pos, n);
    gap_begin_ -= n;
    gap_end_ -= n;
  } else if (pos > gap_begin_) {
    size_t n = pos - gap_begin_;
    std::memmove(bytes_.data() + gap_begin_, bytes_.data() + gap_end_, n);
    gap_begin_ += n;
    gap_end_ += n;
  }
}

void TTextBuffer::grow_gap(size_t need) {
  if (gap_len() >= need) return;
  size_t extra = gap_growth(size(), need - gap_len());
  size_t after = bytes_.size() - gap_end_;
  // The resize comes before any change of the gap, so if it throws, the text is still whole.
  // Afterwards the bytes behind the gap move to the new end.
  bytes_.resize(bytes_.size() + extra);
  std::memmove(bytes_.data() + gap_end_ + extra, bytes_.data() + gap_end_, after);
  gap_end_ += extra;
}

// Entries that cross the index gap change form, between a position and a distance from the end. In
// a text of 10 bytes a line end at 7 is kept behind the gap as 3; after 4 bytes are inserted
// before it, 14 - 3 gives 11 with the entry untouched. Both loops use the current size(), so this
// must run before an edit changes it.
void TTextBuffer::move_line_gap(size_t pos) {
  size_t total = size();
  while (lines_gap_ > 0 && lines_[lines_gap_ - 1] >= pos) {
    size_t at = lines_[--lines_gap_];
    lines_[--lines_gap_end_] = total - at;
  }
  while (lines_gap_end_ < lines_.size() && total - lines_[lines_gap_end_] < pos) {
    size_t at = total - lines_[lines_gap_end_++];
    lines_[lines_gap_++] = at;
  }
}

void TTextBuffer::grow_line_gap(size_t need) {
  size_t gap = lines_gap_end_ - lines_gap_;
  if (gap >= need) return;
  size_t extra = gap_growth(line_end_count(), need - gap);
  size_t after = lines_.size() - lines_gap_end_;
  lines_.resize(lines_.size() + extra);
  std::memmove(lines_.data() + lines_gap_end_ + extra, lines_.data() + lines_gap_end_,
               after * sizeof(size_t));
  lines_gap_end_ += extra;
}

// A pos past the end appends. The bytes of s must not be a view into this buffer, because growing
// or moving the gap shifts them or frees their storage.
void TTextBuffer::insert(size_t pos, std::string_view s) {
  if (s.empty()) return;
  pos = std::min(pos, size());
  size_t new_lines = static_cast<size_t>(std::count(s.begin(), s.end(), '\n'));
  // Both gaps grow before anything moves, so running out of memory leaves the text as it was.
  grow_line_gap(new_lines);
  grow_gap(s.size());
  move_line_gap(pos);
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\n') lines_[lines_gap_++] = pos + i;
  }
  move_gap(pos);
  std::memcpy(bytes_.data() + gap_begin_, s.data(), s.size());
  gap_begin_ += s.size();
}

void TTextBuffer::erase(size_t pos, size_t n) {
  if (pos >= size()) return;
  n = std::min(n, size() - pos);
  if (n == 0) return;
  size_t total = size();
  move_line_gap(pos);
  // Widening the index gap drops the line ends inside the erased range. Distances are measured
  // from the old size, so this comes before gap_end_ moves.
  while (lines_gap_end_ < lines_.size() && total - lines_[lines_gap_end_] < pos + n) {
    ++lines_gap_end_;
  }
  move_gap(pos);
  gap_end_ += n;
}

size_t TTextBuffer::line_end_pos(size_t k) const {
  if (k < lines_gap_) return lines_[k];
  return size() - lines_[k + (lines_gap_end_ - lines_gap_)];
}

size_t TTextBuffer::line_start(size_t line) const {
  if (line == 0) return 0;
  if (line > line_end_count()) return size();
  return line_end_pos(line - 1) + 1;
}

size_t TTextBuffer::line_end(size_t line) const {
  if (line >= line_end_count()) return size();
  return line_end_pos(line);
}

size_t TTextBuffer::line_of(size_t pos) const {
  // The number of line ends before pos.
  size_t lo = 0, hi = line_end_count();
  while (lo < hi) {
    size_t mid = lo + (hi - lo) / 2;
    if (line_end_pos(mid) < pos) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return lo;
}

// The view holds only until the next call that moves the gap or replaces the bytes.
std::string_view TTextBuffer::contiguous() {
  move_gap(size());
  return std::string_view(bytes_.data(), size());
}

std::pair<std::string_view, std::string_view> TTextBuffer::pieces() const {
  return {std::string_view(bytes_.data(), gap_begin_),
          std::string_view(bytes_.data() + gap_end_, bytes_.size() - gap_end_)};
}

size_t TTextBuffer::memory_used() const {
  return bytes_.capacity() + lines_.capacity() * sizeof(size_t);
}
