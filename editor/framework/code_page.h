// The two encodings a text can be shown in: UTF-8 when its bytes are valid UTF-8, otherwise the
// system's old code page 866 (Cyrillic DOS), one byte per character.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

enum class TTextEncoding : uint8_t { utf8, cp866 };

// True when the bytes are well-formed UTF-8: no stray continuation bytes, no overlong forms, no
// surrogates, nothing above U+10FFFF, no sequence cut at the end.
bool is_valid_utf8(std::string_view bytes);

// The length of the well-formed UTF-8 character at the start of bytes, with the character in
// ch; 0 (and ch = U+FFFD) when there is none there.
size_t decode_utf8(std::string_view bytes, char32_t& ch);

// Code page 866: byte to Unicode, and back (0 when the character has no byte there; the
// character U+0000 maps to byte 0).
char32_t cp866_to_unicode(uint8_t byte);
bool unicode_to_cp866(char32_t ch, uint8_t& byte);

// What a byte or character looks like on the screen: control characters 0x01..0x1F and 0x7F
// are drawn as the PC's glyphs for them (smiley faces, arrows, the house), byte 0 as a blank;
// every other character as itself.
char32_t display_glyph(char32_t ch);

// Text converted between the encodings, for moving text from an editor of one encoding to one
// of the other (characters without a byte in code page 866 become '?').
std::string utf8_to_cp866(std::string_view utf8);
std::string cp866_to_utf8(std::string_view cp866);

// Screen columns of UTF-8 text (each malformed byte counts as one column).
size_t text_columns(std::string_view utf8);
