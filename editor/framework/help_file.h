// Help files: the binary format, its reader (which trusts nothing in the file), and help topics
// laid out for a viewer of a given width.
//
// The format, version 1. Integers are little-endian; offsets count from the start of the file.
//
//   header, 24 bytes
//     0   4  magic "LEHF"
//     4   2  version, 1
//     6   2  flags, 0
//     8   4  size of the whole file in bytes
//     12  4  CRC-32 (the zlib polynomial) of every byte from offset 16 to the end
//     16  4  number of topics N, at most 65536
//     20  4  number of names M, at most 65536
//   topic index, N entries of 12 bytes, in strictly ascending order of context
//     u16 context, u16 zero, u32 offset of the topic record, u32 its length
//   name table, M entries
//     u16 context (one of the index), u8 length L (1..255), L bytes of the name, with A..Z
//     lowered to a..z; the names are distinct
//   topic records, each inside the file and matching its index entry's length exactly
//     u16 paragraph count P, u16 cross-reference count R
//     P paragraphs: u8 flags (bit 0 set: wrapped; other bits zero), u8 zero, u32 length L,
//                   L bytes of UTF-8 text ('\n' separates the lines of an unwrapped paragraph)
//     R cross-references: u16 target context, u16 paragraph index, u32 byte offset, u16 byte
//                   length; the text they cover lies inside the paragraph, is not empty, does
//                   not hold '\n', and references come in order of (paragraph, offset) without
//                   overlapping
//
// The source format the compiler reads is documented in help_source_format.md.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr char kHelpMagic[4] = {'L', 'E', 'H', 'F'};
inline constexpr uint16_t kHelpVersion = 1;
inline constexpr size_t kHelpHeaderSize = 24;
inline constexpr size_t kHelpIndexEntrySize = 12;
inline constexpr size_t kHelpParagraphHeaderSize = 6;
inline constexpr size_t kHelpCrossRefSize = 10;
inline constexpr uint8_t kHelpWrapFlag = 1;
// A larger file is refused outright rather than read into memory.
inline constexpr size_t kHelpMaxFileSize = 64u << 20;

uint32_t help_crc32(const uint8_t* data, size_t size);

struct THelpParagraph {
  bool wrap = false;
  std::string text;
};

struct THelpCrossRef {
  uint16_t target = 0;
  size_t paragraph = 0;
  size_t offset = 0;  // bytes into the paragraph's text
  size_t length = 0;
};

// A topic as read from the file, and its layout for a width: lines of text, and where each
// cross-reference lies on them (a reference cut by a line break has one span per line).
class THelpTopic {
 public:
  THelpTopic() = default;
  THelpTopic(std::vector<THelpParagraph> paragraphs, std::vector<THelpCrossRef> refs);

  // The text shown for a context that has no topic.
  static THelpTopic missing();

  const std::vector<THelpParagraph>& paragraphs() const { return paragraphs_; }
  const std::vector<THelpCrossRef>& cross_refs() const { return refs_; }

  struct Span {
    size_t line = 0;
    size_t column = 0;  // in screen columns
    size_t width = 0;
  };
  // Lays the text out for a viewer `width` columns wide: wrapped paragraphs are broken at
  // blanks, a word longer than the width is cut; unwrapped lines are kept whole.
  void set_width(size_t width);
  size_t width() const { return width_; }
  size_t line_count() const { return lines_.size(); }
  const std::string& line(size_t i) const { return lines_[i]; }
  const std::vector<Span>& spans(size_t ref) const { return ref_spans_[ref]; }
  // The text of a cross-reference, as written.
  std::string_view ref_text(size_t ref) const;

 private:
  std::vector<THelpParagraph> paragraphs_;
  std::vector<THelpCrossRef> refs_;
  size_t width_ = 0;
  std::vector<std::string> lines_;
  std::vector<std::vector<Span>> ref_spans_;
};

// A help file read into memory and checked through, every topic included, before anything is
// taken from it, so a damaged file is refused at once with a reason and never half used.
class THelpFile {
 public:
  // Reads and checks the file; ok() tells whether that worked, error() why not.
  explicit THelpFile(const std::string& path);
  // The same for bytes already in memory. verify_checksum = false checks the structure alone
  // (for the fuzz target, which cannot make checksums).
  THelpFile(std::vector<uint8_t> bytes, bool verify_checksum);

  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }

  size_t topic_count() const { return index_.size(); }
  bool has_topic(uint16_t context) const;
  // The topic of a context, or nothing when the file has none.
  std::optional<THelpTopic> topic(uint16_t context) const;
  // The context of the topic with this name (a..z folded), or nothing.
  std::optional<uint16_t> find_name(std::string_view name) const;
  std::vector<uint16_t> contexts() const;

 private:
  struct IndexEntry {
    uint16_t context;
    uint32_t offset;
    uint32_t length;
  };
  void check(bool verify_checksum);
  bool parse_topic(const IndexEntry& entry, THelpTopic* out) const;
  const IndexEntry* find(uint16_t context) const;

  std::vector<uint8_t> bytes_;
  std::vector<IndexEntry> index_;
  std::vector<std::pair<std::string, uint16_t>> names_;  // sorted by name
  std::string error_;
};
