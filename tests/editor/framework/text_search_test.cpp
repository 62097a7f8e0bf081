// Finding text: case folding of a..z only, whole words, positions and the edges of the text.
#include "text_search.h"

#include <gtest/gtest.h>

namespace {

struct SearchCase {
  const char* text;
  const char* pattern;
  size_t from;
  bool case_sensitive;
  bool whole_words;
  size_t expected;
};

constexpr size_t npos = std::string_view::npos;

TEST(TextSearch, TableOfCases) {
  const SearchCase cases[] = {
      {"(defun Foo (x))", "foo", 0, false, false, 7},
      {"(defun Foo (x))", "foo", 0, true, false, npos},
      {"(defun Foo (x))", "Foo", 0, true, false, 7},
      {"abc abc", "abc", 1, false, false, 4},
      {"abc", "abc", 3, false, false, npos},
      {"abc", "", 0, false, false, npos},
      {"ab", "abc", 0, false, false, npos},
      // Only a..z fold: Cyrillic in UTF-8 must match exactly.
      {"Привет привет", "привет", 0, false, false, 13},
      // The fold must not make '[' (0x5B) equal '{' (0x7B) or '@' equal '`'.
      {"[x] {x}", "{X}", 0, false, false, 4},
      {"@`", "`", 0, false, false, 1},
      // Whole words: letters, digits, '_' and bytes from 0x80 make words.
      {"cart scar car_t car", "car", 0, false, true, 16},
      {"car.", "car", 0, false, true, 0},
      {"(car x)", "car", 0, false, true, 1},
      {"scar", "car", 0, false, true, npos},
      {"carПривет car", "car", 0, false, true, 16},
      {"a car", "CAR", 0, false, true, 2},
  };
  for (const SearchCase& c : cases) {
    TSearchOptions options{c.case_sensitive, c.whole_words};
    EXPECT_EQ(find_text(c.text, c.pattern, c.from, options), c.expected)
        << c.text << " / " << c.pattern;
  }
}

TEST(TextSearch, FindsEveryByteValueIncludingZero) {
  std::string text(256, '\0');
  for (int i = 0; i < 256; ++i) text[static_cast<size_t>(i)] = static_cast<char>(i);
  for (int i = 0; i < 256; ++i) {
    std::string pattern(1, static_cast<char>(i));
    size_t expected = static_cast<size_t>(i);
    if (i >= 'a' && i <= 'z') expected = static_cast<size_t>(i - 32);  // 'A' comes first
    EXPECT_EQ(find_text(text, pattern, 0, {false, false}), expected) << i;
    EXPECT_EQ(find_text(text, pattern, 0, {true, false}), static_cast<size_t>(i)) << i;
  }
}

}  // namespace
