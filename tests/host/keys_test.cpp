// The key decoder: terminal bytes and pauses to the key codes a PC delivers.
#include "host/keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The value is taken out of the input alphabet: a row of the table cannot feed a real 0xFF byte to
// the decoder.
constexpr char PAUSE = '\xff';  // in an input: no byte for longer than the escape timeout

// The codes delivered for the input, an extended key as 0 and its scan code.
std::vector<int> decode(const std::string& input) {
  // A new decoder for each input keeps a sequence left unfinished by one row from leaking into the
  // next.
  KeyDecoder decoder;
  std::vector<int> codes;
  // One byte or pause may deliver no key, one or more, so the codes are gathered in a loop.
  auto take = [&](const DecodedKeys& keys) {
    for (int i = 0; i < keys.count; ++i) {
      if (is_extended_key(keys.key[i])) {
        codes.push_back(0);
        // Cursor up, for example, is delivered as EXTENDED_KEY + 72 and listed as 0, 72.
        codes.push_back(keys.key[i] - EXTENDED_KEY);
      } else {
        codes.push_back(keys.key[i]);
      }
    }
  };
  // The cast matters where char is signed: '\xd0' would otherwise be passed on as a negative
  // number instead of 0xd0.
  for (char c : input)
    take(c == PAUSE ? decoder.pause() : decoder.feed(static_cast<unsigned char>(c)));
  // The closing pause releases what the decoder still holds. A lone "\x1b" stays pending until
  // then, as it may start a sequence, and only the pause turns it into 27.
  take(decoder.pause());
  return codes;
}

struct Case {
  const char* what;
  std::string input;
  std::vector<int> codes;
};

// Extended keys appear as pairs, so {0, 72, 0, 80} is two keys, up and down. In the xterm forms
// the number after the semicolon is the modifier: 2 for Shift, 3 for Alt, 5 for Ctrl. F1 is 59
// plain, 84 with Shift, 94 with Ctrl and 104 with Alt. Some inputs are split into adjacent
// literals because a hex escape takes in every hex digit after it: "\x1ba" would be read as one
// escape, not as Escape and 'a'. Where PAUSE is added, the left side is made a std::string first,
// since a literal plus a char would be pointer arithmetic.
const Case cases[] = {
    {"plain keys pass as their codes", "a\r\x7f\b\t\x03\x1a", {'a', 13, 127, 8, 9, 3, 26}},
    {"codes 128-255 pass alone", "\xd0\xb9", {0xd0, 0xb9}},
    {"a bare Escape after a pause", "\x1b", {27}},
    {"an Escape, a pause, then a letter", std::string("\x1b") + PAUSE + "x", {27, 'x'}},
    {"two Escapes with a pause between", std::string("\x1b") + PAUSE + "\x1b", {27, 27}},
    // Cursor keys in both cursor-key modes, and the Linux console's and rxvt's forms.
    {"arrows, normal mode", "\x1b[A\x1b[B\x1b[C\x1b[D", {0, 72, 0, 80, 0, 77, 0, 75}},
    {"arrows, application mode", "\x1bOA\x1bOB\x1bOC\x1bOD", {0, 72, 0, 80, 0, 77, 0, 75}},
    {"Home and End, xterm", "\x1b[H\x1b[F\x1bOH\x1bOF", {0, 71, 0, 79, 0, 71, 0, 79}},
    {"Home and End, tmux and the console", "\x1b[1~\x1b[4~", {0, 71, 0, 79}},
    {"Home and End, rxvt", "\x1b[7~\x1b[8~", {0, 71, 0, 79}},
    {"Insert, Delete, Page Up, Page Down",
     "\x1b[2~\x1b[3~\x1b[5~\x1b[6~",
     {0, 82, 0, 83, 0, 73, 0, 81}},
    {"Ctrl with arrows, xterm",
     "\x1b[1;5D\x1b[1;5C\x1b[1;5A\x1b[1;5B",
     {0, 115, 0, 116, 0, 141, 0, 145}},
    {"Ctrl with arrows, rxvt", "\x1bOd\x1bOc", {0, 115, 0, 116}},
    {"Shift with arrows, rxvt, as plain arrows", "\x1b[d\x1b[c", {0, 75, 0, 77}},
    {"Alt with arrows, xterm and Escape-prefixed", "\x1b[1;3D\x1b\x1b[C", {0, 155, 0, 157}},
    {"Ctrl with Delete, Home, Page Up", "\x1b[3;5~\x1b[1;5H\x1b[5;5~", {0, 147, 0, 119, 0, 132}},
    {"Ctrl with Delete, rxvt", "\x1b[3^", {0, 147}},
    {"Shift with Delete, rxvt", "\x1b[3$", {0, 83}},
    // Function keys.
    {"F1-F4, xterm", "\x1bOP\x1bOQ\x1bOR\x1bOS", {0, 59, 0, 60, 0, 61, 0, 62}},
    {"F1-F5, vt220 and rxvt",
     "\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~",
     {0, 59, 0, 60, 0, 61, 0, 62, 0, 63}},
    {"F1-F5, Linux console", "\x1b[[A\x1b[[B\x1b[[E", {0, 59, 0, 60, 0, 63}},
    {"F6-F12",
     "\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~\x1b[23~\x1b[24~",
     {0, 64, 0, 65, 0, 66, 0, 67, 0, 68, 0, 133, 0, 134}},
    {"Shift, Ctrl, Alt with F1", "\x1b[1;2P\x1b[1;5P\x1b[1;3P", {0, 84, 0, 94, 0, 104}},
    {"Shift, Ctrl, Alt with F5", "\x1b[15;2~\x1b[15;5~\x1b[15;3~", {0, 88, 0, 98, 0, 108}},
    {"Shift, Ctrl, Alt with F12", "\x1b[24;2~\x1b[24;5~\x1b[24;3~", {0, 136, 0, 138, 0, 140}},
    {"Ctrl with F1, old xterm", "\x1bO5P", {0, 94}},
    {"Shift with F3 and F10, rxvt", "\x1b[25~\x1b[34~", {0, 86, 0, 93}},
    {"Ctrl with F1, rxvt", "\x1b[11^", {0, 94}},
    {"Shift+Tab", "\x1b[Z", {0, 15}},
    // Alt with letters, digits and other keys.
    {"Alt with letters",
     "\x1bq\x1b"
     "a\x1bz\x1bM",
     {0, 16, 0, 30, 0, 44, 0, 50}},
    {"Alt with digits",
     "\x1b"
     "1\x1b"
     "9\x1b"
     "0",
     {0, 120, 0, 128, 0, 129}},
    {"Alt with Shift and a digit", "\x1b!", {0, 120}},
    {"Alt with Backspace and Enter", "\x1b\x7f\x1b\r", {0, 14, 0, 28}},
    {"Alt+O and Alt+[ after a pause", std::string("\x1bO") + PAUSE + "\x1b[", {0, 24, 0, 26}},
    {"Alt+Escape", "\x1b\x1b", {0, 1}},
    // The keypad in application mode types its characters.
    {"application keypad", "\x1bOp\x1bOy\x1bOk\x1bOM", {'0', '9', '+', 13}},
    // Unknown and broken sequences are dropped whole, never delivered as loose bytes.
    {"an unknown CSI sequence", "a\x1b[99~b", {'a', 'b'}},
    {"a private CSI sequence (a mouse report)", "\x1b[<0;12;5Mx", {'x'}},
    {"an old-style mouse report", "\x1b[M !!y", {'y'}},
    {"focus reports", "\x1b[I\x1b[O", {}},
    {"paste brackets, the text kept", "\x1b[200~(a)\x1b[201~", {'(', 'a', ')'}},
    {"an unfinished sequence at a pause", std::string("\x1b[1;") + PAUSE + "z", {'z'}},
    {"a control key inside a sequence counts alone", "\x1b[1\x03", {3}},
    {"an Escape inside a sequence starts a new one", "\x1b[1\x1b[A", {0, 72}},
    {"an overlong sequence", "\x1b[1111111111111111111111111111111111111111~k", {'k'}},
    {"an Escape and a control key read at once", "\x1b\x03q", {27, 3, 'q'}},
    {"a sequence over several reads",
     "\x1b["
     "1;"
     "5C",
     {0, 116}},
};

TEST(KeyDecoder, Table) {
  // The check does not stop at the first mismatch, so one run reports every failing row, each by
  // its description.
  for (const Case& c : cases) EXPECT_EQ(decode(c.input), c.codes) << c.what;
}

// Follows pending() through cursor up, byte by byte. Escape alone and Escape with '[' are both
// held, since either could be a whole key if a pause came next: Escape itself, or Alt+[. The final
// 'A' settles the sequence, so the key comes out at once, without waiting for a pause.
TEST(KeyDecoder, HoldsOnlyUnfinishedSequences) {
  KeyDecoder decoder;
  EXPECT_FALSE(decoder.pending());
  decoder.feed('\x1b');
  EXPECT_TRUE(decoder.pending());
  decoder.feed('[');
  EXPECT_TRUE(decoder.pending());
  DecodedKeys keys = decoder.feed('A');
  EXPECT_FALSE(decoder.pending());
  // The count is asserted first, as key[0] means something only if a key was delivered.
  ASSERT_EQ(keys.count, 1);
  EXPECT_EQ(keys.key[0], EXTENDED_KEY + SCAN_UP);
}

}  // namespace
