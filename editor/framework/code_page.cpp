// UTF-8 checking and coding, and the code page 866 table.
#include "code_page.h"

#include <array>

#include "utf8.h"

namespace {

// Bytes 0x80..0xFF of code page 866.
constexpr std::array<char16_t, 128> kCp866High = {
    // 0x80: А..Я
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B,
    0x041C, 0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    // 0xA0: а..п
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B,
    0x043C, 0x043D, 0x043E, 0x043F,
    // 0xB0: shades and box drawing
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    // 0xE0: р..я
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A, 0x044B,
    0x044C, 0x044D, 0x044E, 0x044F,
    // 0xF0
    0x0401, 0x0451, 0x0404, 0x0454, 0x0407, 0x0457, 0x040E, 0x045E, 0x00B0, 0x2219, 0x00B7, 0x221A,
    0x2116, 0x00A4, 0x25A0, 0x00A0};

// The PC's glyphs for the control characters 0x00..0x1F.
constexpr std::array<char16_t, 32> kControlGlyphs = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};

}  // namespace

// Turns a failed decode into length 0, which callers must check: adding it to a position would
// loop forever, so they either stop or step over one byte themselves.
size_t decode_utf8(std::string_view bytes, char32_t& ch) {
  TUtf8Char decoded = utf8_decode(bytes);
  if (!decoded.valid) {
    ch = 0xFFFD;
    return 0;
  }
  ch = decoded.ch;
  return decoded.length;
}

// Empty text is valid. ASCII is skipped in blocks, and everything else must decode character by
// character; the first failure ends the check.
bool is_valid_utf8(std::string_view bytes) {
  size_t i = 0;
  while (i < bytes.size()) {
    // Runs of ASCII are the common case; skip them eight bytes at a time.
    while (i + 8 <= bytes.size()) {
      uint64_t word;
      // Copying avoids an unaligned read, since i can stand at any offset.
      __builtin_memcpy(&word, bytes.data() + i, 8);
      // The mask picks the top bit of each of the eight bytes; zero means all are ASCII. Otherwise
      // the code below steps singly up to the byte that stopped the block.
      if (word & 0x8080808080808080ull) break;
      i += 8;
    }
    if (i >= bytes.size()) break;
    if (static_cast<unsigned char>(bytes[i]) < 0x80) {
      ++i;
      continue;
    }
    char32_t ch;
    size_t len = decode_utf8(bytes.substr(i), ch);
    if (len == 0) return false;
    i += len;
  }
  return true;
}

// The table starts at byte 0x80, so 0x80 reads entry 0, U+0410.
char32_t cp866_to_unicode(uint8_t byte) {
  return byte < 0x80 ? char32_t{byte} : char32_t{kCp866High[byte - 0x80]};
}

// Searches the upper half in order: U+0451 is entry 113, giving byte 0xF1. On failure, byte is
// left unset, so callers must test the result first.
bool unicode_to_cp866(char32_t ch, uint8_t& byte) {
  if (ch < 0x80) {
    byte = static_cast<uint8_t>(ch);
    return true;
  }
  for (size_t i = 0; i < kCp866High.size(); ++i) {
    if (kCp866High[i] == ch) {
      byte = static_cast<uint8_t>(0x80 + i);
      return true;
    }
  }
  return false;
}

// For display only, as the result does not convert back: character 0x18 becomes the arrow U+2191,
// and 0 a space.
char32_t display_glyph(char32_t ch) {
  if (ch < 0x20) return kControlGlyphs[ch];
  if (ch == 0x7F) return 0x2302;
  return ch;
}

std::string utf8_to_cp866(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    char32_t ch;
    size_t len = decode_utf8(utf8.substr(i), ch);
    // A malformed byte advances by one and has become U+FFFD, which the table lacks, so each one
    // yields a '?'.
    i += len == 0 ? 1 : len;
    uint8_t byte;
    out += unicode_to_cp866(ch, byte) ? static_cast<char>(byte) : '?';
  }
  return out;
}

std::string cp866_to_utf8(std::string_view cp866) {
  std::string out;
  // Only an estimate: Cyrillic letters take two bytes, but box drawing takes three, and the string
  // grows if needed.
  out.reserve(cp866.size() * 2);
  for (char c : cp866) utf8_append(out, cp866_to_unicode(static_cast<uint8_t>(c)));
  return out;
}

size_t text_columns(std::string_view utf8) {
  size_t columns = 0;
  for (size_t i = 0; i < utf8.size();) {
    char32_t ch;
    size_t len = decode_utf8(utf8.substr(i), ch);
    // Wide characters add two columns and zero-width ones none, so the result can differ from the
    // number of characters.
    columns += len == 0 ? 1 : static_cast<size_t>(char_width(ch));
    i += len == 0 ? 1 : len;
  }
  return columns;
}
