// UTF-8 validity and the code page 866 table (checked against the C library's converter).
#include "code_page.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

namespace {

TEST(CodePage, Utf8Validity) {
  struct Case {
    std::string bytes;
    bool valid;
  };
  const Case cases[] = {
      {"", true},
      {"plain ASCII text, long enough for the fast path", true},
      {"Привет, мир", true},
      {"\xF0\x9F\x98\x80", true},           // U+1F600
      {"\x80", false},                      // a stray continuation byte
      {"\xC0\xAF", false},                  // overlong '/'
      {"\xE0\x80\xAF", false},              // overlong, three bytes
      {"\xED\xA0\x80", false},              // a surrogate
      {"\xF4\x90\x80\x80", false},          // above U+10FFFF
      {"abc\xD0", false},                   // cut at the end
      {"12345678\xD0\x9F", true},           // after an eight-byte ASCII run
      {"\x8F\xE0\xA8\xA2\xA5\xE2", false},  // "Привет" in code page 866
  };
  for (const Case& c : cases) EXPECT_EQ(is_valid_utf8(c.bytes), c.valid) << c.bytes;
}

TEST(CodePage, Cp866TableMatchesTheSystemConverter) {
  iconv_t cd = iconv_open("UTF-8", "CP866");
  if (cd == reinterpret_cast<iconv_t>(-1)) GTEST_SKIP() << "no CP866 converter here";
  for (int b = 0x80; b < 0x100; ++b) {
    char in[1] = {static_cast<char>(b)};
    char out[8] = {};
    char* inp = in;
    char* outp = out;
    size_t inleft = 1, outleft = sizeof out;
    ASSERT_NE(iconv(cd, &inp, &inleft, &outp, &outleft), static_cast<size_t>(-1));
    std::string expected(out, sizeof out - outleft);
    EXPECT_EQ(cp866_to_utf8(std::string(1, static_cast<char>(b))), expected) << std::hex << b;
  }
  iconv_close(cd);
}

TEST(CodePage, Cp866RoundTripsEveryByte) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(utf8_to_cp866(cp866_to_utf8(all)), all);
  EXPECT_EQ(utf8_to_cp866("日本"), "??");
}

TEST(CodePage, ControlBytesShowAsThePcGlyphs) {
  EXPECT_EQ(display_glyph(0x01), U'\u263A');
  EXPECT_EQ(display_glyph(0x1B), U'\u2190');
  EXPECT_EQ(display_glyph(0x7F), U'\u2302');
  EXPECT_EQ(display_glyph(0x00), U' ');
  EXPECT_EQ(display_glyph(U'ж'), U'ж');
}

}  // namespace
