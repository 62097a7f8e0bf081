// Finding a text in the bytes of a text: case folding of a..z only, and whole words.
#pragma once

#include <cstddef>
#include <string_view>

struct TSearchOptions {
  bool case_sensitive = false;
  bool whole_words = false;
};

// Bytes that make up words for the whole-words option: ASCII letters and digits, the
// underscore, and every byte from 0x80 (so that Cyrillic words, in UTF-8 or in code page 866,
// are words too).
bool is_word_byte(char c);

// The first occurrence of pattern in text that starts at or after `from`, or npos. An empty
// pattern is never found. Without case_sensitive, only A..Z and a..z are folded: other bytes
// (Cyrillic among them) must match exactly. With whole_words, an occurrence counts only when
// the bytes either side of it are not word bytes.
size_t find_text(std::string_view text, std::string_view pattern, size_t from,
                 const TSearchOptions& options);
