// Display texts: UTF-8 walking, widths, hot letters, case folding and static-text layout.
#include "text.h"

#include "utf8.h"

// Turns UTF-8 into characters and answers what the views ask of them: widths, hot letters, case
// and wrapped lines. Decoding goes through forEachChar, on which toU32 and textWidth are built;
// only hotChar decodes a character by itself. layoutText converts the whole text to UTF-32 first,
// so wrapLine can cut at any index without splitting a character, and each piece goes back to
// UTF-8. The functions share no state.
void forEachChar(std::string_view utf8, const std::function<bool(char32_t)>& f) {
  while (!utf8.empty()) {
    TUtf8Char c = utf8_decode(utf8);
    // A zero length would remove nothing from the view, and the loop would never end.
    if (c.length == 0) break;
    utf8.remove_prefix(c.length);
    if (!f(c.valid ? c.ch : U'\uFFFD')) break;
  }
}

std::u32string toU32(std::string_view utf8) {
  std::u32string out;
  forEachChar(utf8, [&](char32_t c) {
    out.push_back(c);
    return true;
  });
  return out;
}

std::string toUtf8(std::u32string_view text) {
  std::string out;
  for (char32_t c : text) utf8_append(out, c);
  return out;
}

int charWidth(char32_t ch) {
  // The characters the views draw most (Latin, Cyrillic, box drawing and shades) without the
  // table search.
  if ((ch >= 0x20 && ch < 0x7F) || (ch >= 0xA0 && ch < 0x300) || (ch >= 0x400 && ch < 0x483) ||
      (ch >= 0x2500 && ch < 0x2600))
    return 1;
  return char_width(ch);
}

int textWidth(std::string_view utf8) {
  int w = 0;
  forEachChar(utf8, [&](char32_t c) {
    w += char_width(c);
    return true;
  });
  return w;
}

std::string stripTildes(std::string_view utf8) {
  std::string out;
  // Going byte by byte is enough: in UTF-8 the byte of "~" never occurs inside a longer character.
  for (char c : utf8)
    if (c != '~') out.push_back(c);
  return out;
}

int cstrWidth(std::string_view utf8) { return textWidth(stripTildes(utf8)); }

char32_t hotChar(std::string_view utf8) {
  size_t p = utf8.find('~');
  // A "~" that ends the text marks nothing. "~F~ile" gives F, while "~~" gives 0 by the check
  // below.
  if (p == std::string_view::npos || p + 1 >= utf8.size()) return 0;
  TUtf8Char c = utf8_decode(utf8.substr(p + 1));
  return c.valid && c.ch != U'~' ? c.ch : 0;
}

char32_t foldCase(char32_t ch) {
  if (ch >= U'A' && ch <= U'Z') return ch + 32;
  if (ch >= U'А' && ch <= U'Я') return ch + 32;
  if (ch >= U'Ѐ' && ch <= U'Џ') return ch + 80;
  return ch;
}

char32_t upCase(char32_t ch) {
  if (ch >= U'a' && ch <= U'z') return ch - 32;
  if (ch >= U'а' && ch <= U'я') return ch - 32;
  if (ch >= U'ѐ' && ch <= U'џ') return ch - 80;
  return ch;
}

bool wildcardMatch(std::u32string_view pattern, std::u32string_view name) {
  // Iterative match with one backtrack point for the last "*": linear in practice, never
  // exponential.
  size_t p = 0, n = 0, star = std::u32string_view::npos, mark = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == U'?' || foldCase(pattern[p]) == foldCase(name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == U'*') {
      star = p++;
      mark = n;
    } else if (star != std::u32string_view::npos) {
      // Lets the last "*" take one more character and retries the pattern after it. With "*.cpp"
      // and "a.b.cpp", the "." at 1 matches but "b" is not "c", so the name resumes at 2 and
      // succeeds from 3.
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == U'*') ++p;
  return p == pattern.size();
}

namespace {

// Appends the pieces of one source line, wrapped to `width` columns.
void wrapLine(std::u32string_view line, bool centred, int width, std::vector<TTextLine>& out) {
  if (width <= 0) return;
  do {
    int w = 0;
    size_t i = 0, lastBlank = std::u32string_view::npos;
    while (i < line.size() && w + char_width(line[i]) <= width) {
      if (line[i] == U' ') lastBlank = i;
      w += char_width(line[i]);
      ++i;
    }
    size_t cut = i, next = i;
    // Breaks at the last blank that fitted, unless the cut already falls on one. "ab cdef" at
    // width 5 stops at "e" with the blank at 2, giving "ab" and then "cdef".
    if (i < line.size() && lastBlank != std::u32string_view::npos && line[i] != U' ') {
      cut = lastBlank;
      next = lastBlank + 1;
    }
    if (cut == 0 && next == 0) cut = next = 1;  // a character wider than the whole line
    out.push_back({toUtf8(line.substr(0, cut)), centred});
    line.remove_prefix(next);
    while (!line.empty() && line.front() == U' ' && cut != 0) line.remove_prefix(1);
  } while (!line.empty());
}

}  // namespace

std::vector<TTextLine> layoutText(std::string_view utf8, int width) {
  std::vector<TTextLine> out;
  std::u32string all = toU32(utf8);
  std::u32string_view rest = all;
  while (true) {
    size_t nl = rest.find(U'\n');
    // Without a further "\n" the position is npos, and substr then takes all that is left. So
    // "a\n" gives two lines, the second empty, and an empty text gives one.
    std::u32string_view line = rest.substr(0, nl);
    bool centred = !line.empty() && line.front() == U'\x03';
    if (centred) line.remove_prefix(1);
    if (line.empty())
      out.push_back({"", centred});
    else
      wrapLine(line, centred, width, out);
    if (nl == std::u32string_view::npos) break;
    rest.remove_prefix(nl + 1);
  }
  return out;
}
