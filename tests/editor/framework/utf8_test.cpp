// UTF-8 decoding and encoding, and character widths.
#include "utf8.h"

#include <gtest/gtest.h>

namespace {

// One row of the decoding table: the input bytes and the four fields expected in the result. An
// input that is cut short has complete false, because more bytes could still finish it. A
// malformed one has complete true, since no further byte can mend it. Both give U+FFFD with length
// 1.
struct DecodeCase {
  const char* bytes;
  char32_t ch;
  std::size_t length;
  bool valid;
  bool complete;
};

TEST(Utf8, DecodesOneCharacter) {
  const DecodeCase cases[] = {
      {"a", U'a', 1, true, true},
      {"\xD0\x96x", U'Ж', 2, true, true},
      {"\xE2\x96\x91", U'░', 3, true, true},
      {"\xF0\x9F\x98\x80", U'\U0001F600', 4, true, true},
      {"\xD0", U'\uFFFD', 1, false, false},  // cut short: may still complete
      {"\xE2\x96", U'\uFFFD', 1, false, false},
      {"\x80", U'\uFFFD', 1, false, true},              // a stray continuation byte
      {"\xC0\x80", U'\uFFFD', 1, false, true},          // overlong NUL
      {"\xE0\x80\x80", U'\uFFFD', 1, false, true},      // overlong
      {"\xED\xA0\x80", U'\uFFFD', 1, false, true},      // a surrogate
      {"\xF4\x90\x80\x80", U'\uFFFD', 1, false, true},  // beyond U+10FFFF
      {"\xD0x", U'\uFFFD', 1, false, true},             // the lead alone; 'x' starts anew
      {"\xFF", U'\uFFFD', 1, false, true},
  };
  for (const DecodeCase& c : cases) {
    // A failed check names only the field, so the trace adds the bytes of the row it came from.
    SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
    const TUtf8Char got = utf8_decode(c.bytes);
    EXPECT_EQ(got.ch, c.ch);
    EXPECT_EQ(got.length, c.length);
    EXPECT_EQ(got.valid, c.valid);
    EXPECT_EQ(got.complete, c.complete);
  }
}

// The values sit on both sides of each change in encoded length: U+007F and U+0080, U+07FF and
// U+0800, then U+10000 and the last code point, U+10FFFF.
TEST(Utf8, EncodingRoundTrips) {
  for (char32_t ch : {U'a', U'\u007F', U'\u0080', U'Ж', U'\u07FF', U'\u0800', U'░', U'\uFFFD',
                      U'\U00010000', U'\U0010FFFF'}) {
    const std::string bytes = utf8_encode(ch);
    const TUtf8Char back = utf8_decode(bytes);
    EXPECT_TRUE(back.valid);
    EXPECT_EQ(back.ch, ch);
    EXPECT_EQ(back.length, bytes.size());
  }
  // A surrogate and a value past U+10FFFF have no encoding, so both come out as the three bytes of
  // U+FFFD.
  EXPECT_EQ(utf8_encode(0xD800), "\xEF\xBF\xBD");
  EXPECT_EQ(utf8_encode(0x110000), "\xEF\xBF\xBD");
}

TEST(Utf8, Widths) {
  EXPECT_EQ(char_width(U'a'), 1);
  EXPECT_EQ(char_width(U'Ж'), 1);
  EXPECT_EQ(char_width(U'░'), 1);
  EXPECT_EQ(char_width(U'■'), 1);
  EXPECT_EQ(char_width(U'═'), 1);
  // East Asian wide and fullwidth characters and emoji take two columns.
  EXPECT_EQ(char_width(U'漢'), 2);
  EXPECT_EQ(char_width(U'Ｗ'), 2);
  EXPECT_EQ(char_width(U'\U0001F600'), 2);
  // Combining marks, zero-width characters and control characters, tab included, take no column.
  EXPECT_EQ(char_width(U'\u0301'), 0);
  EXPECT_EQ(char_width(U'\u200B'), 0);
  EXPECT_EQ(char_width(U'\t'), 0);
  EXPECT_EQ(char_width(U'\u0085'), 0);
}

}  // namespace
