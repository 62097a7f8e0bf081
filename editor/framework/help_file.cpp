// Reading and checking help files, and laying out their topics.
#include "help_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "code_page.h"
#include "utf8.h"

namespace {

// Loads the bytes of a help file, checks their whole structure once, then serves topics by context
// number and looks up contexts by name. Both THelpFile constructors lead to check(), which fills
// the index and name tables and runs parse_topic() over each index entry; topic() later parses the
// same bytes again to build a THelpTopic. A failure leaves error_ set and the bytes and tables
// empty. A THelpTopic has no lines until set_width() breaks its paragraphs and maps the
// cross-references onto the lines.
std::array<uint32_t, 256> make_crc_table() {
  std::array<uint32_t, 256> table{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    // Bits leave at the low end, so the polynomial is in its reflected form. For i = 128 seven
    // plain shifts leave 1, and the eighth step makes the entry 0xEDB88320.
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[i] = c;
  }
  return table;
}

// Bounds-checked little-endian reading; every read past the end fails and keeps failing.
class ByteReader {
 public:
  // Keeps the pointer without copying, so the buffer must outlive the reader.
  ByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool u8(uint8_t& v) {
    if (!need(1)) return false;
    v = data_[pos_++];
    return true;
  }
  bool u16(uint16_t& v) {
    if (!need(2)) return false;
    v = static_cast<uint16_t>(data_[pos_] | data_[pos_ + 1] << 8);
    pos_ += 2;
    return true;
  }
  bool u32(uint32_t& v) {
    if (!need(4)) return false;
    // Each byte is widened before its shift; as a plain int, a top byte of 0x80 or more would be
    // shifted into the sign bit.
    v = static_cast<uint32_t>(data_[pos_]) | static_cast<uint32_t>(data_[pos_ + 1]) << 8 |
        static_cast<uint32_t>(data_[pos_ + 2]) << 16 | static_cast<uint32_t>(data_[pos_ + 3]) << 24;
    pos_ += 4;
    return true;
  }
  bool bytes(size_t n, std::string& out) {
    if (!need(n)) return false;
    out.assign(reinterpret_cast<const char*>(data_ + pos_), n);
    pos_ += n;
    return true;
  }
  size_t pos() const { return pos_; }
  size_t left() const { return size_ - pos_; }

 private:
  // Compares with what is left instead of adding n to pos_, so a huge n cannot wrap around. pos_
  // never passes size_, which keeps the subtraction from wrapping too.
  bool need(size_t n) { return n <= size_ - pos_; }
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

// Changes ASCII letters only; bytes of multi-byte UTF-8 characters pass through. check() and
// find_name() both use it, so stored names and search keys are folded alike.
std::string fold_name(std::string_view name) {
  std::string out(name);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Columns of text[from, to).
size_t columns(const std::string& text, size_t from, size_t to) {
  return text_columns(std::string_view(text).substr(from, to - from));
}

// Byte ranges of the screen lines of one paragraph.
std::vector<std::pair<size_t, size_t>> paragraph_lines(const THelpParagraph& p, size_t width,
                                                       const std::vector<bool>& in_ref) {
  std::vector<std::pair<size_t, size_t>> lines;
  const std::string& t = p.text;
  // An unwrapped paragraph yields one more line than it has '\n', so a trailing '\n' adds an empty
  // last line and an empty text gives one empty line.
  if (!p.wrap) {
    size_t start = 0;
    while (true) {
      size_t nl = t.find('\n', start);
      if (nl == std::string::npos) {
        lines.emplace_back(start, t.size());
        return lines;
      }
      lines.emplace_back(start, nl);
      start = nl + 1;
    }
  }
  size_t start = 0;
  // The lines.empty() test gives an empty paragraph its one blank line.
  while (start < t.size() || lines.empty()) {
    size_t col = 0, pos = start, last_break = std::string::npos;
    while (pos < t.size()) {
      char32_t ch;
      size_t len = decode_utf8(std::string_view(t).substr(pos), ch);
      // A decoder result of 0 still has to advance, or the loop would never end.
      if (len == 0) len = 1;
      size_t w = len == 1 && ch == 0xFFFD ? 1 : static_cast<size_t>(char_width(ch));
      // A blank inside a cross-reference is not a preferred break, so a reference moves whole to
      // the next line where it can.
      if (t[pos] == ' ' && !in_ref[pos]) last_break = pos;
      // The pos > start test puts at least one character on each line, even one wider than the
      // whole width; without it start would stop advancing.
      if (col + w > width && pos > start) break;
      col += w;
      pos += len;
    }
    if (pos >= t.size()) {
      lines.emplace_back(start, t.size());
      break;
    }
    // Falls back to the last usable blank, or cuts the word at pos if there is none. With width 5,
    // "ab cdef" overflows at 'e', goes back to the blank at byte 2 and gives "ab" and "cdef". A
    // blank at start itself is no use, as it would give an empty line.
    size_t end = last_break != std::string::npos && last_break > start ? last_break : pos;
    if (t[pos] == ' ' && !in_ref[pos]) end = pos;  // the break falls on a blank
    lines.emplace_back(start, end);
    // The blanks skipped next belong to neither line, so the following line starts with a word,
    // and trailing blanks past the break add no empty line.
    start = end;
    while (start < t.size() && t[start] == ' ') ++start;
  }
  return lines;
}

}  // namespace

uint32_t help_crc32(const uint8_t* data, size_t size) {
  static const std::array<uint32_t, 256> table = make_crc_table();
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i) c = table[(c ^ data[i]) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

// ---- topics

THelpTopic::THelpTopic(std::vector<THelpParagraph> paragraphs, std::vector<THelpCrossRef> refs)
    : paragraphs_(std::move(paragraphs)), refs_(std::move(refs)) {}

// The text begins with '\n' and is unwrapped, so a blank line comes above the message.
THelpTopic THelpTopic::missing() {
  return THelpTopic({{false, "\nК сожалению, для этой ситуации помощи еще нет."}}, {});
}

// The view points into this topic's own paragraph and is valid only while that text stays in
// place. The index is not checked.
std::string_view THelpTopic::ref_text(size_t ref) const {
  const THelpCrossRef& r = refs_[ref];
  return std::string_view(paragraphs_[r.paragraph].text).substr(r.offset, r.length);
}

// Rebuilds the layout from scratch, so it can be called again after each resize; line numbers and
// spans taken earlier no longer apply. References must lie inside their paragraphs, which
// parse_topic() checks but the constructor does not.
void THelpTopic::set_width(size_t width) {
  width_ = std::max<size_t>(width, 1);
  lines_.clear();
  ref_spans_.assign(refs_.size(), {});
  for (size_t p = 0; p < paragraphs_.size(); ++p) {
    const std::string& text = paragraphs_[p].text;
    std::vector<bool> in_ref(text.size(), false);
    for (const THelpCrossRef& r : refs_) {
      if (r.paragraph != p) continue;
      // The first byte stays unmarked because a break there falls before the reference, not inside
      // it. Offset 4 with length 5 marks bytes 5 to 8.
      for (size_t i = r.offset + 1; i < r.offset + r.length; ++i) in_ref[i] = true;
    }
    size_t first_line = lines_.size();
    auto ranges = paragraph_lines(paragraphs_[p], width_, in_ref);
    for (auto [b, e] : ranges) lines_.push_back(text.substr(b, e - b));
    for (size_t k = 0; k < refs_.size(); ++k) {
      const THelpCrossRef& r = refs_[k];
      if (r.paragraph != p) continue;
      for (size_t l = 0; l < ranges.size(); ++l) {
        auto [b, e] = ranges[l];
        // Intersects the line with the reference. A reference over bytes 6 to 13, on lines [0, 10)
        // and [10, 20), yields a span for 6 to 9 and another for 10 to 13.
        size_t from = std::max(b, r.offset), to = std::min(e, r.offset + r.length);
        if (from >= to) continue;
        // Byte offsets become screen columns here, since a Cyrillic letter takes two bytes but one
        // column; first_line turns the paragraph's own line number into the topic's.
        ref_spans_[k].push_back({first_line + l, columns(text, b, from), columns(text, from, to)});
      }
    }
  }
}

// ---- the file

THelpFile::THelpFile(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error_ = std::string("cannot open: ") + std::strerror(errno);
    return;
  }
  struct stat st;
  // Asks the open descriptor rather than the path, so type and size belong to the very file being
  // read.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    error_ = "not a regular file";
  } else if (static_cast<uint64_t>(st.st_size) > kHelpMaxFileSize) {
    error_ = "file too large";
  } else {
    bytes_.resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    while (got < bytes_.size()) {
      ssize_t n = ::read(fd, bytes_.data() + got, bytes_.size() - got);
      if (n < 0 && errno == EINTR) continue;
      // Both an error and an early end of file stop the loop; the length test after it reports
      // either one.
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    if (got != bytes_.size()) error_ = "read failed";
  }
  close(fd);
  if (error_.empty()) check(true);
  if (!error_.empty()) bytes_.clear();
}

THelpFile::THelpFile(std::vector<uint8_t> bytes, bool verify_checksum) : bytes_(std::move(bytes)) {
  if (bytes_.size() > kHelpMaxFileSize) {
    error_ = "file too large";
  } else {
    check(verify_checksum);
  }
  if (!error_.empty()) bytes_.clear();
}

void THelpFile::check(bool verify_checksum) {
  // Clears the tables as well, so a file refused halfway answers no lookups.
  auto fail = [this](const char* why) {
    error_ = why;
    index_.clear();
    names_.clear();
  };
  ByteReader in(bytes_.data(), bytes_.size());
  std::string magic;
  uint16_t version, flags;
  uint32_t size, crc, topics, names;
  if (!in.bytes(4, magic) || !in.u16(version) || !in.u16(flags) || !in.u32(size) || !in.u32(crc) ||
      !in.u32(topics) || !in.u32(names)) {
    return fail("file too short");
  }
  if (std::memcmp(magic.data(), kHelpMagic, 4) != 0) return fail("not a help file");
  if (version != kHelpVersion) return fail("unknown version");
  if (flags != 0) return fail("unknown flags");
  if (size != bytes_.size()) return fail("file size does not match");
  // The header read above has proved at least 24 bytes, so subtracting 16 cannot wrap.
  if (verify_checksum && crc != help_crc32(bytes_.data() + 16, bytes_.size() - 16)) {
    return fail("checksum does not match");
  }
  if (topics > 65536 || names > 65536) return fail("too many entries");
  // Tested before reserve(), so a false count cannot cause a large allocation; the product is
  // taken in 64 bits.
  if (static_cast<uint64_t>(topics) * kHelpIndexEntrySize > in.left()) {
    return fail("index past the end");
  }
  index_.reserve(topics);
  for (uint32_t i = 0; i < topics; ++i) {
    uint16_t context = 0, zero = 0;
    uint32_t offset = 0, length = 0;
    in.u16(context), in.u16(zero), in.u32(offset), in.u32(length);  // room checked above
    if (zero != 0) return fail("bad index entry");
    // Strict order rules out duplicate contexts and is what the binary search in find() relies on.
    if (!index_.empty() && context <= index_.back().context) return fail("index out of order");
    // Only a first test, as the end of the name table is not known yet; the last loop repeats it
    // against the real end of the tables.
    if (offset < in.pos() || static_cast<uint64_t>(offset) + length > bytes_.size()) {
      return fail("topic outside the file");
    }
    index_.push_back({context, offset, length});
  }
  for (uint32_t i = 0; i < names; ++i) {
    uint16_t context;
    uint8_t length;
    std::string name;
    if (!in.u16(context) || !in.u8(length) || length == 0 || !in.bytes(length, name)) {
      return fail("bad name table");
    }
    // The index is complete by now, so find() can be used. A name that is not already folded could
    // never match the folded key in find_name().
    if (!find(context) || fold_name(name) != name) return fail("bad name table");
    names_.emplace_back(std::move(name), context);
  }
  // Sorting brings equal names together for the next loop and serves the binary search in
  // find_name().
  std::sort(names_.begin(), names_.end());
  for (size_t i = 1; i < names_.size(); ++i) {
    if (names_[i].first == names_[i - 1].first) return fail("name given twice");
  }
  for (const IndexEntry& entry : index_) {
    if (entry.offset < in.pos()) return fail("topic overlaps the tables");
    if (!parse_topic(entry, nullptr)) return fail("damaged topic");
  }
}

// Expects an entry whose range check() has found to be inside bytes_. The reader sees that record
// alone, so a bad length cannot reach into the next one. With a null out it only validates.
bool THelpFile::parse_topic(const IndexEntry& entry, THelpTopic* out) const {
  ByteReader in(bytes_.data() + entry.offset, entry.length);
  uint16_t paragraph_count, ref_count;
  if (!in.u16(paragraph_count) || !in.u16(ref_count)) return false;
  // Checks the least room the counts need before allocating: 3 paragraphs and 2 references need 3
  // * 6 + 2 * 10 = 38 bytes.
  if (static_cast<size_t>(paragraph_count) * kHelpParagraphHeaderSize +
          static_cast<size_t>(ref_count) * kHelpCrossRefSize >
      in.left()) {
    return false;
  }
  std::vector<THelpParagraph> paragraphs(paragraph_count);
  for (THelpParagraph& p : paragraphs) {
    uint8_t flags, zero;
    uint32_t length;
    if (!in.u8(flags) || !in.u8(zero) || !in.u32(length)) return false;
    if ((flags & ~kHelpWrapFlag) != 0 || zero != 0) return false;
    if (!in.bytes(length, p.text) || !is_valid_utf8(p.text)) return false;
    p.wrap = (flags & kHelpWrapFlag) != 0;
  }
  std::vector<THelpCrossRef> refs(ref_count);
  size_t prev_paragraph = 0, prev_end = 0;
  for (THelpCrossRef& r : refs) {
    uint16_t target, paragraph, length;
    uint32_t offset;
    if (!in.u16(target) || !in.u16(paragraph) || !in.u32(offset) || !in.u16(length)) {
      return false;
    }
    if (paragraph >= paragraphs.size() || length == 0) return false;
    const std::string& text = paragraphs[paragraph].text;
    if (static_cast<uint64_t>(offset) + length > text.size()) return false;
    // A reference may start exactly where the one before it ends.
    if (paragraph < prev_paragraph || (paragraph == prev_paragraph && offset < prev_end)) {
      return false;
    }
    // When there is no '\n', find() returns npos, the largest size_t, and the comparison is false.
    if (text.find('\n', offset) < offset + length) return false;
    // Both ends must fall on character boundaries, or ref_text() and the column counts would split
    // a character.
    if (is_continuation(text[offset]) ||
        (offset + length < text.size() && is_continuation(text[offset + length]))) {
      return false;
    }
    prev_paragraph = paragraph;
    prev_end = offset + length;
    r = {target, paragraph, offset, length};
  }
  if (in.left() != 0) return false;
  if (out) *out = THelpTopic(std::move(paragraphs), std::move(refs));
  return true;
}

const THelpFile::IndexEntry* THelpFile::find(uint16_t context) const {
  auto it = std::lower_bound(index_.begin(), index_.end(), context,
                             [](const IndexEntry& e, uint16_t c) { return e.context < c; });
  return it != index_.end() && it->context == context ? &*it : nullptr;
}

bool THelpFile::has_topic(uint16_t context) const { return find(context) != nullptr; }

// The topic is parsed afresh on each call and returned without a layout, so the caller has to call
// set_width() before using its lines.
std::optional<THelpTopic> THelpFile::topic(uint16_t context) const {
  const IndexEntry* entry = find(context);
  if (!entry) return std::nullopt;
  THelpTopic topic;
  if (!parse_topic(*entry, &topic)) return std::nullopt;  // checked at open: cannot happen
  return topic;
}

std::optional<uint16_t> THelpFile::find_name(std::string_view name) const {
  std::string key = fold_name(name);
  auto it = std::lower_bound(names_.begin(), names_.end(), key,
                             [](const auto& e, const std::string& k) { return e.first < k; });
  if (it == names_.end() || it->first != key) return std::nullopt;
  return it->second;
}

std::vector<uint16_t> THelpFile::contexts() const {
  std::vector<uint16_t> out;
  for (const IndexEntry& e : index_) out.push_back(e.context);
  return out;
}
