// The search runs a Boyer-Moore-Horspool scan, with byte equality and hashing that fold a..z
// when the search ignores case.
#include "text_search.h"

#include <algorithm>
#include <functional>
#include <string>

namespace {

// Finds a pattern in one run of bytes, from a given offset on. find_text rejects impossible
// requests and picks a plain or a folding searcher; scan runs it and, for whole words, passes over
// matches that touch a word byte. Only A to Z are folded, so other letters must match byte for
// byte.
char fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Bytes that compare equal must hash equal, or the searcher's skip table would jump over matches;
// hence both fold.
struct FoldedHash {
  size_t operator()(char c) const { return std::hash<char>()(fold(c)); }
};
struct FoldedEqual {
  bool operator()(char a, char b) const { return fold(a) == fold(b); }
};

bool whole_word_at(std::string_view text, size_t pos, size_t len) {
  if (pos > 0 && is_word_byte(text[pos - 1])) return false;
  if (pos + len < text.size() && is_word_byte(text[pos + len])) return false;
  return true;
}

template <typename Searcher>
size_t scan(std::string_view text, size_t from, size_t len, bool whole_words,
            const Searcher& searcher) {
  auto begin = text.begin() + static_cast<std::ptrdiff_t>(from);
  while (true) {
    auto found = std::search(begin, text.end(), searcher);
    if (found == text.end()) return std::string_view::npos;
    size_t pos = static_cast<size_t>(found - text.begin());
    if (!whole_words || whole_word_at(text, pos, len)) return pos;
    // Resumes one byte after the rejected match, so an overlapping one is not missed. Whole-word
    // "cat" in "concat cat" is rejected at 3 and found at 7.
    begin = found + 1;
  }
}

}  // namespace

bool is_word_byte(char c) {
  auto b = static_cast<unsigned char>(c);
  // Bytes from 0x80 up belong to characters outside ASCII in UTF-8, so these count as parts of
  // words.
  return (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || b == '_' ||
         b >= 0x80;
}

size_t find_text(std::string_view text, std::string_view pattern, size_t from,
                 const TSearchOptions& options) {
  // The order matters: from is checked first, so the subtraction cannot wrap around.
  if (pattern.empty() || from > text.size() || pattern.size() > text.size() - from) {
    return std::string_view::npos;
  }
  if (options.case_sensitive) {
    std::boyer_moore_horspool_searcher searcher(pattern.begin(), pattern.end());
    return scan(text, from, pattern.size(), options.whole_words, searcher);
  }
  std::boyer_moore_horspool_searcher searcher(pattern.begin(), pattern.end(), FoldedHash(),
                                              FoldedEqual());
  return scan(text, from, pattern.size(), options.whole_words, searcher);
}
