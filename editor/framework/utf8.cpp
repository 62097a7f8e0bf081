// UTF-8 decoding and encoding, and the display width of characters.
#include "utf8.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace {

// Converts between UTF-8 bytes and code points and tells how many terminal columns a code point
// takes. Decoding looks at one character at a time: the lead byte fixes the sequence length, each
// following byte adds six bits, and a bad sequence gives U+FFFD with a length of 1, so that a
// caller advancing by the length picks up again at the next byte. Widths come from two sorted
// tables of ranges that are searched by halves. Nothing here keeps state between calls.
struct Range {
  char32_t first;
  char32_t last;
};

// Zero-width characters: combining marks, format controls, variation selectors.
constexpr std::array kZeroWidth{
    Range{0x0300, 0x036F},   Range{0x0483, 0x0489}, Range{0x0591, 0x05BD}, Range{0x05BF, 0x05BF},
    Range{0x05C1, 0x05C2},   Range{0x05C4, 0x05C5}, Range{0x05C7, 0x05C7}, Range{0x0610, 0x061A},
    Range{0x064B, 0x065F},   Range{0x0670, 0x0670}, Range{0x06D6, 0x06DC}, Range{0x06DF, 0x06E4},
    Range{0x06E7, 0x06E8},   Range{0x06EA, 0x06ED}, Range{0x0900, 0x0902}, Range{0x093A, 0x093A},
    Range{0x093C, 0x093C},   Range{0x0941, 0x0948}, Range{0x094D, 0x094D}, Range{0x0951, 0x0957},
    Range{0x0E31, 0x0E31},   Range{0x0E34, 0x0E3A}, Range{0x0E47, 0x0E4E}, Range{0x1AB0, 0x1AFF},
    Range{0x1DC0, 0x1DFF},   Range{0x200B, 0x200F}, Range{0x202A, 0x202E}, Range{0x2060, 0x2064},
    Range{0x20D0, 0x20FF},   Range{0xFE00, 0xFE0F}, Range{0xFE20, 0xFE2F}, Range{0xFEFF, 0xFEFF},
    Range{0xE0100, 0xE01EF},
};

// East Asian wide and fullwidth characters, and the emoji shown two columns wide.
constexpr std::array kWide{
    Range{0x1100, 0x115F},   Range{0x231A, 0x231B},   Range{0x2329, 0x232A},
    Range{0x23E9, 0x23EC},   Range{0x23F0, 0x23F0},   Range{0x23F3, 0x23F3},
    Range{0x25FD, 0x25FE},   Range{0x2614, 0x2615},   Range{0x2648, 0x2653},
    Range{0x267F, 0x267F},   Range{0x2693, 0x2693},   Range{0x26A1, 0x26A1},
    Range{0x26AA, 0x26AB},   Range{0x26BD, 0x26BE},   Range{0x26C4, 0x26C5},
    Range{0x26CE, 0x26CE},   Range{0x26D4, 0x26D4},   Range{0x26EA, 0x26EA},
    Range{0x26F2, 0x26F3},   Range{0x26F5, 0x26F5},   Range{0x26FA, 0x26FA},
    Range{0x26FD, 0x26FD},   Range{0x2705, 0x2705},   Range{0x270A, 0x270B},
    Range{0x2728, 0x2728},   Range{0x274C, 0x274C},   Range{0x274E, 0x274E},
    Range{0x2753, 0x2755},   Range{0x2757, 0x2757},   Range{0x2795, 0x2797},
    Range{0x27B0, 0x27B0},   Range{0x27BF, 0x27BF},   Range{0x2B1B, 0x2B1C},
    Range{0x2B50, 0x2B50},   Range{0x2B55, 0x2B55},   Range{0x2E80, 0x303E},
    Range{0x3041, 0x33FF},   Range{0x3400, 0x4DBF},   Range{0x4E00, 0x9FFF},
    Range{0xA000, 0xA4CF},   Range{0xA960, 0xA97F},   Range{0xAC00, 0xD7A3},
    Range{0xF900, 0xFAFF},   Range{0xFE10, 0xFE19},   Range{0xFE30, 0xFE6F},
    Range{0xFF00, 0xFF60},   Range{0xFFE0, 0xFFE6},   Range{0x16FE0, 0x16FE4},
    Range{0x17000, 0x18CFF}, Range{0x1B000, 0x1B2FF}, Range{0x1F004, 0x1F004},
    Range{0x1F0CF, 0x1F0CF}, Range{0x1F18E, 0x1F18E}, Range{0x1F191, 0x1F19A},
    Range{0x1F200, 0x1F251}, Range{0x1F300, 0x1F64F}, Range{0x1F680, 0x1F6FF},
    Range{0x1F7E0, 0x1F7EB}, Range{0x1F90C, 0x1F9FF}, Range{0x1FA70, 0x1FAFF},
    Range{0x20000, 0x2FFFD}, Range{0x30000, 0x3FFFD},
};

// The table must be sorted by `first` and its ranges must not overlap, because just one range is
// tested: the last that starts at or before ch. For 0x0485 in kZeroWidth the search stops at
// 0x0591 and steps back to 0x0483..0x0489, a hit; 0x0490 reaches the same range but lies past its
// end.
template <std::size_t N>
bool in_ranges(const std::array<Range, N>& ranges, char32_t ch) {
  auto it = std::upper_bound(ranges.begin(), ranges.end(), ch,
                             [](char32_t c, const Range& r) { return c < r.first; });
  return it != ranges.begin() && ch <= std::prev(it)->last;
}

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

TUtf8Char utf8_decode(std::string_view bytes) {
  TUtf8Char result;
  if (bytes.empty()) {
    result.complete = false;
    return result;
  }
  const auto lead = static_cast<unsigned char>(bytes[0]);
  // From here on, an early return reports one invalid byte; the fields are overwritten once a
  // character is proved good.
  result.length = 1;
  result.ch = U'\uFFFD';
  std::size_t need;
  char32_t ch;
  char32_t min;
  if (lead < 0x80) {
    result.ch = lead;
    result.valid = true;
    return result;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    need = 1, ch = lead & 0x1F, min = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    need = 2, ch = lead & 0x0F, min = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    need = 3, ch = lead & 0x07, min = 0x10000;
  } else {
    return result;  // a continuation byte, an overlong lead or beyond U+10FFFF
  }
  for (std::size_t i = 1; i <= need; ++i) {
    if (i >= bytes.size()) {
      // The bytes so far were fine but more are needed. The length is still 1, so a caller reading
      // in chunks should look at `complete` before it skips the byte.
      result.complete = false;
      return result;
    }
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (!is_continuation(byte)) return result;  // the invalid lead alone; the byte starts anew
    // E2 82 AC: the lead leaves 0x2, then 0x82, then 0x20AC.
    ch = (ch << 6) | (byte & 0x3F);
    // Reject overlong and out-of-range forms as soon as the second byte shows them, so that the
    // rest is decoded afresh.
    if (i == 1) {
      // E0 followed by less than A0 would encode a value under 0x800, which belongs in two bytes;
      // F0 followed by less than 90 is the same case for 0x10000.
      if (need == 2 && lead == 0xE0 && byte < 0xA0) return result;
      if (need == 2 && lead == 0xED && byte >= 0xA0) return result;  // surrogates
      if (need == 3 && lead == 0xF0 && byte < 0x90) return result;
      if (need == 3 && lead == 0xF4 && byte >= 0x90) return result;
    }
  }
  if (ch < min) return result;
  result.ch = ch;
  result.length = need + 1;
  result.valid = true;
  return result;
}

void utf8_append(std::string& out, char32_t ch) {
  // Done before the length is chosen, so the replacement itself takes the three-byte branch.
  if (ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) ch = U'\uFFFD';
  if (ch < 0x80) {
    out += static_cast<char>(ch);
  } else if (ch < 0x800) {
    out += static_cast<char>(0xC0 | (ch >> 6));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else if (ch < 0x10000) {
    out += static_cast<char>(0xE0 | (ch >> 12));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else {
    // U+1F600 gives F0 9F 98 80: the top three bits go in the lead, then six bits in each byte.
    out += static_cast<char>(0xF0 | (ch >> 18));
    out += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  }
}

std::string utf8_encode(char32_t ch) {
  std::string out;
  utf8_append(out, ch);
  return out;
}

int char_width(char32_t ch) {
  if (ch < 0x20 || (ch >= 0x7F && ch < 0xA0)) return 0;
  // Both tables start at or above 0x300, so Latin text is answered without a search.
  if (ch < 0x300) return 1;
  if (in_ranges(kZeroWidth, ch)) return 0;
  if (in_ranges(kWide, ch)) return 2;
  return 1;
}
