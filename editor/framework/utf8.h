// UTF-8 helpers: decoding one character with validity, encoding, and display width.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The result of decoding the start of a byte string.
struct TUtf8Char {
  char32_t ch = 0;         // the character, or U+FFFD when the bytes are not valid UTF-8
  std::size_t length = 0;  // bytes taken: at least 1 for a non-empty input (an invalid byte alone)
  bool valid = false;      // false for an invalid or overlong sequence, a surrogate or > U+10FFFF
  bool complete = true;    // false when the input ends inside a sequence that could still be valid
};

// Decodes the first character of `bytes`. An empty input gives length 0 and complete = false.
TUtf8Char utf8_decode(std::string_view bytes);

// Appends the UTF-8 form of `ch` (U+FFFD for an invalid code point) to `out`.
void utf8_append(std::string& out, char32_t ch);
std::string utf8_encode(char32_t ch);

// Columns a character takes on a terminal: 0 for combining and other zero-width characters
// (and for control characters, which are never drawn), 2 for East Asian wide and fullwidth
// characters and emoji, 1 otherwise.
int char_width(char32_t ch);
