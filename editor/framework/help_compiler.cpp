// Parsing help sources into topics, resolving names and numbers, and writing the binary file.
#include "help_compiler.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string_view>

#include "code_page.h"
#include "help_file.h"

namespace {

// Compiles help sources into one binary image. parse splits lines into topics, paragraphs and
// pending references; number_topics fills in absent context numbers; resolve_refs turns targets
// into numbers; write lays out the bytes. The order matters: numbers are handed out only when all
// explicit ones are known, and references are resolved only when all topics have numbers, so a
// topic may refer to one in a later source. An error lets its own stage go on collecting messages
// but stops the stages after it.
constexpr unsigned kFirstAutoNumber = 0x4000;

// `paragraph` is an index into the topic's paragraphs; `offset` and `length` count bytes in that
// paragraph's text, not characters.
struct PendingRef {
  std::string target;  // a name or a number, as written
  size_t paragraph;
  size_t offset;
  size_t length;
  std::string where;  // "file:line", for the message if the name is unknown
};

// `number` may stay empty after parsing; number_topics fills it, and write dereferences it without
// a check.
struct Topic {
  std::optional<unsigned> number;
  std::string name;  // folded
  std::string where;
  std::vector<THelpParagraph> paragraphs;
  std::vector<PendingRef> refs;
  bool open_paragraph = false;  // the last paragraph still takes lines of its kind
};

// Folds ASCII letters only and copies other bytes unchanged. Topic names and reference targets
// both go through it, so lookup ignores case.
std::string fold(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

bool is_name_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::string_view("-_*+/<>=!?.:&%").find(c) != std::string_view::npos;
}

// The 255 limit comes from write, which stores the length in one byte. A colon is allowed only at
// the front, because split_ref would cut a reference to "a:b" in the wrong place.
bool valid_name(std::string_view s) {
  if (s.empty() || s.size() > 255) return false;
  for (size_t i = 0; i < s.size(); ++i) {
    if (!is_name_char(s[i]) || (s[i] == ':' && i > 0)) return false;
  }
  return true;
}

std::optional<unsigned> parse_number(std::string_view s) {
  unsigned base = 10;
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    base = 16;
    s.remove_prefix(2);
  }
  // Eight digits fit 32 bits in either base, so the loop cannot overflow, and the range is checked
  // once at the end. Leading zeros count towards the eight; "0x1F" gives 1 * 16 + 15 = 31.
  if (s.empty() || s.size() > 8) return std::nullopt;
  unsigned value = 0;
  for (char c : s) {
    unsigned digit;
    if (c >= '0' && c <= '9') {
      digit = static_cast<unsigned>(c - '0');
    } else if (base == 16 && c >= 'a' && c <= 'f') {
      digit = static_cast<unsigned>(c - 'a' + 10);
    } else if (base == 16 && c >= 'A' && c <= 'F') {
      digit = static_cast<unsigned>(c - 'A' + 10);
    } else {
      return std::nullopt;
    }
    value = value * base + digit;
  }
  if (value > 0xFFFF) return std::nullopt;
  return value;
}

// Wholly decimal digits, or 0x and hexadecimal digits: meant as a number even when out of
// range. Anything else (such as "1+") is a name.
bool looks_numeric(std::string_view s) {
  bool hex = s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X');
  if (hex) s.remove_prefix(2);
  if (s.empty()) return false;
  for (char c : s) {
    bool digit = c >= '0' && c <= '9';
    bool hex_digit = (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (!digit && !(hex && hex_digit)) return false;
  }
  return true;
}

// The words are views into s, so they are valid only as long as the text behind it.
std::vector<std::string_view> split_blanks(std::string_view s) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    size_t start = i;
    while (i < s.size() && s[i] != ' ' && s[i] != '\t') ++i;
    if (i > start) words.push_back(s.substr(start, i - start));
  }
  return words;
}

std::string expand_tabs(std::string_view line) {
  std::string out;
  size_t column = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\t') {
      // Writes at least one blank, then goes on to the next multiple of 8: a tab at column 3 gives
      // 5 blanks, at column 8 it gives 8.
      do {
        out += ' ';
      } while (++column % 8 != 0);
      continue;
    }
    out += line[i];
    // UTF-8 continuation bytes do not advance the column, so a two-byte Cyrillic letter counts as
    // one.
    if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80) ++column;
  }
  return out;
}

bool blank(std::string_view line) {
  return line.find_first_not_of(" \t") == std::string_view::npos;
}

// Splits "{text:target}"'s inside into the shown text and the target (see the source format:
// the separator is the last colon with something after it; a colon before it belongs to the
// target, which may start with one).
void split_ref(std::string_view inside, std::string& text, std::string& target) {
  size_t colon = inside.rfind(':');
  if (colon != std::string_view::npos && colon + 1 == inside.size()) colon = std::string::npos;
  // Steps back over a double colon so that the second one stays with the target: "Copy::edit"
  // gives the text "Copy" and the target ":edit".
  if (colon != std::string_view::npos && colon > 0 && inside[colon - 1] == ':') --colon;
  // With no separator the whole inside serves as both text and target, as in "index" or ":edit".
  if (colon == std::string_view::npos || colon == 0) {
    text = target = std::string(inside);
    return;
  }
  text = std::string(inside.substr(0, colon));
  target = std::string(inside.substr(colon + 1));
}

class Compiler {
 public:
  // The bytes stay empty when there are errors. Members accumulate over a run, so a Compiler
  // serves for one run only.
  THelpCompileResult run(const std::vector<THelpSource>& sources) {
    for (const THelpSource& source : sources) parse(source);
    if (errors_.empty()) number_topics();
    if (errors_.empty()) resolve_refs();
    THelpCompileResult result;
    result.errors = errors_;
    if (errors_.empty()) result.bytes = write();
    return result;
  }

 private:
  void error(const std::string& where, const std::string& message) {
    errors_.push_back(where + ": " + message);
  }

  void parse(const THelpSource& source) {
    // Starts empty for each source, so a topic never continues into the next file.
    Topic* topic = nullptr;
    size_t line_no = 0;
    size_t start = 0;
    const std::string& text = source.text;
    while (start < text.size()) {
      size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      std::string_view line(text.data() + start, end - start);
      start = end + 1;
      ++line_no;
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      std::string where = source.name + ":" + std::to_string(line_no);
      // Checked before anything else, comment lines included, because expand_tabs counts columns
      // by UTF-8 lead bytes.
      if (!is_valid_utf8(line)) {
        error(where, "the line is not UTF-8");
        continue;
      }
      if (!line.empty() && line[0] == '#') {
        // A single "#" makes a comment; "##" loses one and becomes text. A comment does not reach
        // add_line, so the paragraph around it stays open and its lines still join.
        if (line.size() < 2 || line[1] != '#') continue;
        line.remove_prefix(1);
      } else if (line.size() >= 2 && line[0] == '.' && line[1] == '.') {
        // Two dots stand for text that starts with one. A dot followed by something other than a
        // letter or a dot, as in ".5", is plain text without doubling.
        line.remove_prefix(1);
      } else if (line.size() >= 2 && line[0] == '.' &&
                 ((line[1] >= 'a' && line[1] <= 'z') || (line[1] >= 'A' && line[1] <= 'Z'))) {
        auto words = split_blanks(line);
        if (words[0] != ".topic") {
          error(where, "unknown directive " + std::string(words[0]));
          continue;
        }
        // Must come before start_topic, whose push_back can move topics_ and leave the old pointer
        // dangling.
        finish(topic);
        topic = start_topic(words, where);
        continue;
      }
      if (!topic) {
        if (!blank(line)) error(where, "text before the first .topic");
        continue;
      }
      add_line(*topic, line, where);
    }
    finish(topic);
  }

  // Reads an optional number, then an optional name; at least one is needed. ".topic 0x10 Index"
  // gives number 16 and name "index". The topic is added even after an error, so the lines below
  // it still have a place and do not raise further messages.
  Topic* start_topic(const std::vector<std::string_view>& words, const std::string& where) {
    Topic topic;
    topic.where = where;
    size_t next = 1;
    if (words.size() > next) {
      if (auto n = parse_number(words[next])) {
        topic.number = *n;
        ++next;
      } else if (looks_numeric(words[next])) {
        // A word such as 70000 is made of valid name characters, so without this test an
        // out-of-range number would quietly become a topic name.
        error(where, "bad context number " + std::string(words[next]));
        ++next;
      }
    }
    if (words.size() > next) {
      if (!valid_name(words[next])) {
        error(where, "bad topic name " + std::string(words[next]));
      } else {
        topic.name = fold(words[next]);
      }
      ++next;
    }
    if (words.size() > next) error(where, "too much after .topic");
    if (words.size() == 1) error(where, ".topic needs a context number or a name");
    if (topic.number) {
      if (!numbers_.insert(*topic.number).second) {
        error(where, "context " + std::to_string(*topic.number) + " is given twice");
      }
    }
    // topics_.size() is the index that the push_back below will give this topic. A repeated name
    // keeps its first entry.
    if (!topic.name.empty() && !names_.emplace(topic.name, topics_.size()).second) {
      error(where, "the name " + topic.name + " is given twice");
    }
    topics_.push_back(std::move(topic));
    return &topics_.back();
  }

  // Drops the empty lines at the end of a topic (those at its start were never added).
  void finish(Topic* topic) {
    if (!topic) return;
    while (!topic->paragraphs.empty() && !topic->paragraphs.back().wrap &&
           topic->paragraphs.back().text.empty()) {
      topic->paragraphs.pop_back();
    }
  }

  // A line that starts with a blank or tab is preformatted, any other is wrapped. "One", "two", "
  // x" give the wrapped paragraph "One two" and then the fixed one "  x". An empty line becomes a
  // paragraph of its own and closes the one before it.
  void add_line(Topic& topic, std::string_view line, const std::string& where) {
    if (blank(line)) {
      if (!topic.paragraphs.empty()) topic.paragraphs.push_back({false, ""});
      topic.open_paragraph = false;
      return;
    }
    bool wrap = line[0] != ' ' && line[0] != '\t';
    std::string expanded = expand_tabs(line);
    std::string_view content = expanded;
    // Trailing blanks go, so the blank that joins the next line is not doubled. Fixed lines keep
    // theirs.
    if (wrap) {
      while (!content.empty() && content.back() == ' ') content.remove_suffix(1);
    }
    // open_paragraph is tested first, which also guards back() against a topic without paragraphs.
    bool joins = topic.open_paragraph && topic.paragraphs.back().wrap == wrap;
    if (!joins) {
      topic.paragraphs.push_back({wrap, ""});
    } else {
      topic.paragraphs.back().text += wrap ? ' ' : '\n';
    }
    topic.open_paragraph = true;
    add_text(topic, content, where);
  }

  // Appends one line's text to the last paragraph, taking out the cross-references.
  void add_text(Topic& topic, std::string_view line, const std::string& where) {
    std::string& out = topic.paragraphs.back().text;
    size_t i = 0;
    while (i < line.size()) {
      char c = line[i];
      // Doubled braces are looked for before single ones, so "{{x}}" yields the text "{x}" and no
      // reference.
      if (c == '{' && i + 1 < line.size() && line[i + 1] == '{') {
        out += '{';
        i += 2;
      } else if (c == '}' && i + 1 < line.size() && line[i + 1] == '}') {
        out += '}';
        i += 2;
      } else if (c == '}') {
        error(where, "a lone } (write }} for the character)");
        return;
      } else if (c == '{') {
        // The search stays within this line, so a reference cannot run over to the next one.
        size_t close = line.find('}', i + 1);
        size_t nested = line.find('{', i + 1);
        if (close == std::string_view::npos) {
          error(where, "a { without its }");
          return;
        }
        if (nested < close) {
          error(where, "a { inside a cross-reference");
          return;
        }
        std::string text, target;
        split_ref(line.substr(i + 1, close - i - 1), text, target);
        if (text.empty() || blank(text)) {
          error(where, "an empty cross-reference");
          return;
        }
        // The offset is taken before the text is appended. From "See {Index:main}." at the start
        // of a paragraph come the text "See Index." and a reference at offset 4, length 5, to
        // "main".
        topic.refs.push_back({target, topic.paragraphs.size() - 1, out.size(), text.size(), where});
        out += text;
        i = close + 1;
      } else {
        out += c;
        ++i;
      }
    }
  }

  // Counts up from kFirstAutoNumber past numbers already given: if a source claims 0x4000, the
  // first automatic topic gets 0x4001. Explicit numbers may lie in the same range, since numbers_
  // holds both kinds.
  void number_topics() {
    unsigned next = kFirstAutoNumber;
    for (Topic& topic : topics_) {
      if (topic.number) continue;
      while (next <= 0xFFFF && numbers_.count(next)) ++next;
      if (next > 0xFFFF) {
        error(topic.where, "no context number left for this topic");
        return;
      }
      topic.number = next;
      numbers_.insert(next++);
    }
  }

  void resolve_refs() {
    for (Topic& topic : topics_) {
      for (PendingRef& ref : topic.refs) {
        // A numeric target is taken as it stands, without looking for a topic of that number; only
        // names go through names_.
        if (auto n = parse_number(ref.target)) {
          resolved_.push_back(static_cast<uint16_t>(*n));
          continue;
        }
        auto it = names_.find(fold(ref.target));
        if (it == names_.end()) {
          error(ref.where, "no topic is named " + ref.target);
          // Keeps one entry per reference, as write finds them by position.
          resolved_.push_back(0);
          continue;
        }
        resolved_.push_back(static_cast<uint16_t>(*topics_[it->second].number));
      }
      // Both counts are written as 16-bit fields, and so is the paragraph index in each reference.
      if (topic.paragraphs.size() > 0xFFFF || topic.refs.size() > 0xFFFF) {
        error(topic.where, "the topic is too long");
      }
    }
  }

  static void put16(std::vector<unsigned char>& out, unsigned v) {
    out.push_back(static_cast<unsigned char>(v & 0xFF));
    out.push_back(static_cast<unsigned char>((v >> 8) & 0xFF));
  }
  static void put32(std::vector<unsigned char>& out, size_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>((v >> (8 * i)) & 0xFF));
  }
  // Overwrites four bytes already present, for header fields whose values are known only later;
  // the put functions append. All of them store the low byte first.
  static void set32(std::vector<unsigned char>& out, size_t at, size_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<unsigned char>((v >> (8 * i)) & 0xFF);
  }

  std::vector<unsigned char> write() {
    // Topic records first (their order in the file follows the sources), then the tables in
    // front of them.
    std::vector<size_t> ref_base(topics_.size());
    // resolved_ is one flat list, so each topic needs its starting position: with 2, 0 and 3
    // references the bases are 0, 2 and 2.
    for (size_t i = 0, base = 0; i < topics_.size(); ++i) {
      ref_base[i] = base;
      base += topics_[i].refs.size();
    }
    std::vector<std::vector<unsigned char>> records(topics_.size());
    for (size_t i = 0; i < topics_.size(); ++i) {
      const Topic& t = topics_[i];
      auto& r = records[i];
      put16(r, t.paragraphs.size());
      put16(r, t.refs.size());
      for (const THelpParagraph& p : t.paragraphs) {
        r.push_back(p.wrap ? kHelpWrapFlag : 0);
        r.push_back(0);
        put32(r, p.text.size());
        r.insert(r.end(), p.text.begin(), p.text.end());
      }
      for (size_t k = 0; k < t.refs.size(); ++k) {
        put16(r, resolved_[ref_base[i] + k]);
        put16(r, t.refs[k].paragraph);
        put32(r, t.refs[k].offset);
        put16(r, t.refs[k].length);
      }
    }
    // Sorts indices instead of topics, because records, ref_base and offsets all follow the order
    // of topics_.
    std::vector<size_t> order(topics_.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(),
              [&](size_t a, size_t b) { return *topics_[a].number < *topics_[b].number; });
    std::vector<std::pair<std::string, unsigned>> names;
    for (const Topic& t : topics_) {
      if (!t.name.empty()) names.emplace_back(t.name, *t.number);
    }
    std::sort(names.begin(), names.end());

    std::vector<unsigned char> out(kHelpHeaderSize, 0);
    std::copy(kHelpMagic, kHelpMagic + 4, out.begin());
    out[4] = kHelpVersion & 0xFF;
    out[5] = kHelpVersion >> 8;
    set32(out, 16, topics_.size());
    set32(out, 20, names.size());
    size_t names_size = 0;
    // Two bytes for the number and one for the length come before the characters, so "index" takes
    // 8 bytes.
    for (const auto& n : names) names_size += 3 + n.first.size();
    // Offsets count from the start of the file and are worked out before the tables are written.
    // They hold only if kHelpIndexEntrySize equals the 12 bytes the index loop appends per topic
    // and names_size matches the names loop.
    size_t offset = kHelpHeaderSize + topics_.size() * kHelpIndexEntrySize + names_size;
    std::vector<size_t> offsets(topics_.size());
    for (size_t i = 0; i < topics_.size(); ++i) {
      offsets[i] = offset;
      offset += records[i].size();
    }
    // Entries go out by ascending context number, while each offset points to a record stored in
    // source order.
    for (size_t i : order) {
      put16(out, *topics_[i].number);
      put16(out, 0);
      put32(out, offsets[i]);
      put32(out, records[i].size());
    }
    for (const auto& n : names) {
      put16(out, n.second);
      out.push_back(static_cast<unsigned char>(n.first.size()));
      out.insert(out.end(), n.first.begin(), n.first.end());
    }
    for (const auto& r : records) out.insert(out.end(), r.begin(), r.end());
    set32(out, 8, out.size());
    // Comes last, since it covers everything from byte 16, including both counts. The size and the
    // checksum itself lie before that and are not covered.
    set32(out, 12, help_crc32(out.data() + 16, out.size() - 16));
    return out;
  }

  // Refer to topics by index here; pointers last only until the next push_back.
  std::vector<Topic> topics_;
  std::set<unsigned> numbers_;
  std::map<std::string, size_t> names_;  // folded name to index in topics_
  std::vector<uint16_t> resolved_;       // targets of every reference, topic by topic
  std::vector<std::string> errors_;
};

}  // namespace

THelpCompileResult compile_help(const std::vector<THelpSource>& sources) {
  Compiler compiler;
  return compiler.run(sources);
}
