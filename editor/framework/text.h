// Display texts: walking UTF-8, widths in columns, "~" hot letters, case folding for hot-letter
// matching, and the lines of a static text (a line starting with character 3 is centred).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Calls `f` for each character of `utf8` (invalid bytes as U+FFFD) until it returns false.
void forEachChar(std::string_view utf8, const std::function<bool(char32_t)>& f);
std::u32string toU32(std::string_view utf8);
std::string toUtf8(std::u32string_view text);
int charWidth(char32_t ch);
int textWidth(std::string_view utf8);
// Width of a text with "~" marks, the marks not counted.
int cstrWidth(std::string_view utf8);
// The text without its "~" marks.
std::string stripTildes(std::string_view utf8);
// The first hot letter of a "~" text, or 0.
char32_t hotChar(std::string_view utf8);
// Lower case of Latin and Cyrillic letters (the rest as they are), for matching hot letters.
char32_t foldCase(char32_t ch);
// Upper case of Latin and Cyrillic letters.
char32_t upCase(char32_t ch);
// Case-insensitive wildcard match, "*" any run, "?" any one character.
bool wildcardMatch(std::u32string_view pattern, std::u32string_view name);

// The character that centres the line it starts.
constexpr char kCenterMark = '\x03';

struct TTextLine {
  std::string text;
  bool centred = false;
};

// Splits a static text into lines that fit `width` columns: "\n" ends a line, a line starting
// with character 3 is centred, long lines wrap at blanks (or mid-word when a word is longer than
// the width).
std::vector<TTextLine> layoutText(std::string_view utf8, int width);
