// The key decoder: the sequences of each terminal family, Escape and Alt, text, pastes, mouse.
#include "key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "keys.h"

namespace {

// Bytes as a terminal sends them are fed to a TKeyDecoder, and the events that come out are
// compared with the expected key codes, characters, shift bits and mouse data. Calls go in a fixed
// order: feed, then timeout if the decoder still holds bytes, then next until it returns false.
// Tables of KeyCase rows go through expect_keys and decode, which make a new decoder for each row,
// so no state passes between rows. Tests of split reads, pastes and double clicks keep one decoder
// across several feeds, because that state is what they check.
struct KeyCase {
  const char* bytes;
  uint16_t key;
  char32_t ch;
  uint8_t shift;
};

// Short forms for the tables. They must stay constexpr: S | C is an int, and braces accept it for
// a uint8_t field only as a constant that fits.
constexpr uint8_t S = kbShift, C = kbCtrlShift, A = kbAltShift;

// The input goes in as a single read and gets at most one timeout. A plain string literal passed
// here ends at its first zero byte, so a NUL key cannot be tested this way.
std::vector<TEvent> decode(std::string_view bytes, TTerminalFamily family = TTerminalFamily::xterm,
                           bool then_timeout = true) {
  TKeyDecoder decoder(family);
  decoder.feed(bytes);
  // The wait is simulated only when something is held back, as after a lone Escape or "\x1B[". A
  // complete sequence has to give its event without it.
  if (then_timeout && decoder.pending()) decoder.timeout();
  std::vector<TEvent> events;
  TEvent event;
  while (decoder.next(event)) events.push_back(event);
  return events;
}

// Each row must give exactly one event, so a sequence that is split into several keys fails even
// if its first key is right. A failed ASSERT leaves this function, and the remaining rows of that
// table are then not run.
void expect_keys(TTerminalFamily family, const std::vector<KeyCase>& cases) {
  for (const KeyCase& c : cases) {
    // Names the row in a failure message, with its control bytes printed as escapes.
    SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
    const std::vector<TEvent> events = decode(c.bytes, family);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].what, evKeyDown);
    EXPECT_EQ(events[0].keyDown.keyCode, c.key) << std::hex << events[0].keyDown.keyCode;
    EXPECT_EQ(events[0].keyDown.charCode, c.ch);
    EXPECT_EQ(events[0].keyDown.shiftState, c.shift);
  }
}

// The modifier parameter is 1 plus a sum of bits: Shift 1, Alt 2, Ctrl 4, Meta 8. So 5 is Ctrl, 6
// is Shift with Ctrl (1 + 1 + 4), and 9 is Meta (1 + 8), which is reported as Alt.
TEST(KeyDecoder, XtermSequences) {
  // The last rows give the same key in two orders: "27;3;120~" has the modifier before the
  // character and "120;3u" has it after. Both mean 120, the letter x, with Alt, and must give
  // kbAltX.
  expect_keys(TTerminalFamily::xterm,
              {
                  // Cursor keys in both cursor-key modes.
                  {"\x1B[A", kbUp, 0, 0},
                  {"\x1B[B", kbDown, 0, 0},
                  {"\x1B[C", kbRight, 0, 0},
                  {"\x1B[D", kbLeft, 0, 0},
                  {"\x1B[H", kbHome, 0, 0},
                  {"\x1B[F", kbEnd, 0, 0},
                  {"\x1BOA", kbUp, 0, 0},
                  {"\x1BOD", kbLeft, 0, 0},
                  {"\x1BOH", kbHome, 0, 0},
                  {"\x1BOF", kbEnd, 0, 0},
                  {"\x1B[2~", kbIns, 0, 0},
                  {"\x1B[3~", kbDel, 0, 0},
                  {"\x1B[5~", kbPgUp, 0, 0},
                  {"\x1B[6~", kbPgDn, 0, 0},
                  // Function keys.
                  {"\x1BOP", kbF1, 0, 0},
                  {"\x1BOS", kbF4, 0, 0},
                  {"\x1B[15~", kbF5, 0, 0},
                  {"\x1B[17~", kbF6, 0, 0},
                  {"\x1B[21~", kbF10, 0, 0},
                  {"\x1B[23~", kbF11, 0, 0},
                  {"\x1B[24~", kbF12, 0, 0},
                  // Modifier parameters.
                  {"\x1B[1;2P", kbShiftF1, 0, S},
                  {"\x1BO2P", kbShiftF1, 0, S},  // older xterms: the modifier after ESC O
                  {"\x1BO5S", kbCtrlF4, 0, C},
                  {"\x1B[1;3R", kbAltF3, 0, A},
                  {"\x1B[15;3~", kbAltF5, 0, A},
                  {"\x1B[15;5~", kbCtrlF5, 0, C},
                  {"\x1B[17;2~", kbShiftF6, 0, S},
                  {"\x1B[20;5~", kbCtrlF9, 0, C},
                  {"\x1B[24;3~", kbAltF12, 0, A},
                  {"\x1B[2;5~", kbCtrlIns, 0, C},
                  {"\x1B[2;2~", kbShiftIns, 0, S},
                  {"\x1B[3;5~", kbCtrlDel, 0, C},
                  {"\x1B[3;2~", kbShiftDel, 0, S},
                  {"\x1B[1;5D", kbCtrlLeft, 0, C},
                  {"\x1B[1;5C", kbCtrlRight, 0, C},
                  {"\x1B[1;5H", kbCtrlHome, 0, C},
                  {"\x1B[1;5F", kbCtrlEnd, 0, C},
                  {"\x1B[5;5~", kbCtrlPgUp, 0, C},
                  {"\x1B[6;5~", kbCtrlPgDn, 0, C},
                  {"\x1B[1;2A", kbUp, 0, S},  // Shift keeps the code: the selection grows
                  {"\x1B[1;2H", kbHome, 0, S},
                  {"\x1B[1;6F", kbCtrlEnd, 0, S | C},
                  {"\x1B[1;3A", kbAltUp, 0, A},
                  {"\x1B[1;9A", kbAltUp, 0, A},  // Meta counts as Alt
                  {"\x1B[Z", kbShiftTab, 0, S},
                  // The other keys' modified forms, in both of xterm's encodings.
                  {"\x1B[27;5;13~", kbCtrlEnter, 0, C},
                  {"\x1B[27;3;120~", kbAltX, 0, A},
                  {"\x1B[120;3u", kbAltX, 0, A},
                  {"\x1B[9;2u", kbShiftTab, 0, S},
              });
}

TEST(KeyDecoder, TmuxAndScreenSequences) {
  // The xterm family is used because terminal_family gives it for names such as screen-256color.
  // Keypad + has the character in the low byte of its code: 0x0D2B ends in 0x2B, which is '+'.
  expect_keys(TTerminalFamily::xterm, {
                                          {"\x1B[1~", kbHome, 0, 0},
                                          {"\x1B[4~", kbEnd, 0, 0},
                                          {"\x1BOP", kbF1, 0, 0},
                                          {"\x1B[13~", kbF3, 0, 0},
                                          {"\x1B[1;5A", kbCtrlUp, 0, C},
                                          {"\x1B[13;3~", kbAltF3, 0, A},
                                          {"\x1B[20;5~", kbCtrlF9, 0, C},
                                          {"\x1BOM", kbEnter, 0x0D, 0},  // keypad Enter
                                          {"\x1BOk", 0x0D2B, U'+', 0},   // keypad +
                                      });
}

TEST(KeyDecoder, RxvtSequences) {
  // Here the final byte tells the modifier instead of a parameter: $ is Shift, ^ is Ctrl and @ is
  // both. Small letters mark arrows, with Shift after "[" and Ctrl after "O", and a second Escape
  // in front means Alt. The family has to be known, since "25~" is Shift+F3 here but Shift+F1 on
  // the Linux console.
  expect_keys(TTerminalFamily::rxvt, {
                                         {"\x1B[11~", kbF1, 0, 0},
                                         {"\x1B[14~", kbF4, 0, 0},
                                         {"\x1B[7~", kbHome, 0, 0},
                                         {"\x1B[8~", kbEnd, 0, 0},
                                         {"\x1B[a", kbUp, 0, S},
                                         {"\x1B[d", kbLeft, 0, S},
                                         {"\x1BOa", kbCtrlUp, 0, C},
                                         {"\x1BOd", kbCtrlLeft, 0, C},
                                         {"\x1B[2$", kbShiftIns, 0, S},
                                         {"\x1B[3$", kbShiftDel, 0, S},
                                         {"\x1B[2^", kbCtrlIns, 0, C},
                                         {"\x1B[3^", kbCtrlDel, 0, C},
                                         {"\x1B[20^", kbCtrlF9, 0, C},
                                         {"\x1B[15^", kbCtrlF5, 0, C},
                                         {"\x1B[7@", kbCtrlHome, 0, S | C},
                                         {"\x1B[25~", kbShiftF3, 0, S},
                                         {"\x1B[29~", kbShiftF6, 0, S},
                                         {"\x1B[34~", kbShiftF10, 0, S},
                                         {"\x1B\x1B[A", kbAltUp, 0, A},
                                         {"\x1B\x1B[13~", kbAltF3, 0, A},
                                         {"\x1B\x1B[15~", kbAltF5, 0, A},
                                     });
}

TEST(KeyDecoder, LinuxConsoleSequences) {
  // F1 to F5 have a second "[" before their letter. It must not be taken as the end of the
  // sequence, or the letter would be typed as text.
  expect_keys(TTerminalFamily::linux_console, {
                                                  {"\x1B[[A", kbF1, 0, 0},
                                                  {"\x1B[[C", kbF3, 0, 0},
                                                  {"\x1B[[E", kbF5, 0, 0},
                                                  {"\x1B[17~", kbF6, 0, 0},
                                                  {"\x1B[1~", kbHome, 0, 0},
                                                  {"\x1B[4~", kbEnd, 0, 0},
                                                  {"\x1B[A", kbUp, 0, 0},
                                                  {"\x1B[G", kbCenter, 0, 0},
                                                  {"\x1B[25~", kbShiftF1, 0, S},
                                                  {"\x1B[32~", kbShiftF6, 0, S},
                                                  {"\x1B\x1B[[C", kbAltF3, 0, A},
                                                  {"\x1B\x1B[[E", kbAltF5, 0, A},
                                              });
}

// For ASCII text the low byte of the key code is the character: a is 0x1E61 and A is 0x1E41, with
// the same high byte for the same key. Other characters share kbUnicode and differ in charCode
// alone. Alt keys carry no character, so they cannot be typed as text.
TEST(KeyDecoder, ControlKeysTextAndAlt) {
  // Some literals are split after \x1B because a hex escape takes in every hex digit that follows:
  // "\x1B1" would be one escape with the value 0x1B1, not Escape and the digit 1.
  expect_keys(TTerminalFamily::xterm, {
                                          {"\r", kbEnter, 0x0D, 0},
                                          {"\t", kbTab, 0x09, 0},
                                          {"\x7F", kbBack, 0x08, 0},
                                          {"\x08", kbBack, 0x08, 0},
                                          {"\x01", kbCtrlA, 0x01, C},
                                          {"\x11", kbCtrlQ, 0x11, C},
                                          {"\x1A", kbCtrlZ, 0x1A, C},
                                          {"a", 0x1E61, U'a', 0},
                                          {"A", 0x1E41, U'A', 0},
                                          {"1", 0x0231, U'1', 0},
                                          {" ", kbSpace, U' ', 0},
                                          {"(", 0x0A28, U'(', 0},
                                          {"ж", kbUnicode, U'ж', 0},
                                          {"漢", kbUnicode, U'漢', 0},
                                          {"\x1Bx", kbAltX, 0, A},
                                          {"\x1BX", kbAltX, 0, A},
                                          {"\x1B"
                                           "1",
                                           kbAlt1, 0, A},
                                          {"\x1B"
                                           "9",
                                           kbAlt9, 0, A},
                                          {"\x1B"
                                           "0",
                                           kbAlt0, 0, A},
                                          {"\x1B\x7F", kbAltBack, 0, A},
                                          {"\x1B\x08", kbAltBack, 0, A},
                                          {"\x1B\r", kbAltEnter, 0, A},
                                          {"\x1B\x01", kbAltA, 0, A | C},
                                          // Alt with a Russian layout active: the key's place.
                                          {"\x1B"
                                           "в",
                                           kbAltD, 0, A},
                                          {"\x1B"
                                           "Ч",
                                           kbAltX, 0, A},
                                          // Held, then the wait passes: Alt+[ and Alt+O.
                                          {"\x1B[", 0x1A00, 0, A},
                                          {"\x1BO", kbAltO, 0, A},
                                      });
}

TEST(KeyDecoder, LoneEscapeWaitsThenIsEscape) {
  TKeyDecoder decoder;
  decoder.feed("\x1B");
  TEvent event;
  // A single Escape may be the start of a longer sequence, so it is held and no event is given
  // yet.
  EXPECT_FALSE(decoder.next(event));
  EXPECT_TRUE(decoder.pending());
  // The decoder tells its caller how long to wait, and the caller reports the end of the wait by
  // calling timeout. After the key is delivered the value is -1: nothing is being waited for.
  EXPECT_EQ(decoder.wait_ms(), TKeyDecoder::kAltPrefixMs);
  decoder.timeout();
  ASSERT_TRUE(decoder.next(event));
  EXPECT_EQ(event.keyDown.keyCode, kbEsc);
  EXPECT_FALSE(decoder.pending());
  EXPECT_EQ(decoder.wait_ms(), -1);
}

TEST(KeyDecoder, SequencesSplitAcrossReadsAreJoined) {
  // Four events in a row: Ctrl+Left, the letter q, a mouse press, and Ж as the two bytes D0 96.
  const std::string whole = "\x1B[1;5Dq\x1B[<0;3;4M\xD0\x96";
  // The cut runs from 1 to size - 1, so neither part is empty. It falls inside both escape
  // sequences, between whole keys, and between the two bytes of Ж.
  for (std::size_t cut = 1; cut < whole.size(); ++cut) {
    SCOPED_TRACE(cut);
    TKeyDecoder decoder;
    decoder.feed(std::string_view(whole).substr(0, cut));
    // No timeout comes between the two feeds, so even a cut right after an Escape must be joined
    // with the rest.
    decoder.feed(std::string_view(whole).substr(cut));
    std::vector<TEvent> events;
    TEvent event;
    while (decoder.next(event)) events.push_back(event);
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].keyDown.keyCode, kbCtrlLeft);
    EXPECT_EQ(events[1].keyDown.charCode, U'q');
    EXPECT_EQ(events[2].what, evMouseDown);
    EXPECT_EQ(events[3].keyDown.charCode, U'Ж');
  }
}

TEST(KeyDecoder, EscapesReadTogetherAreSeparateKeys) {
  // The decoder used to be able to take two quick Escapes as Alt+Escape, so a dialog stayed.
  const std::vector<TEvent> events = decode("\x1B\x1B");
  // One timeout in decode settles both. The same two bytes also begin Alt sequences such as
  // "\x1B\x1B[A" in the rxvt table, so what follows decides their meaning.
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].keyDown.keyCode, kbEsc);
  EXPECT_EQ(events[1].keyDown.keyCode, kbEsc);
}

TEST(KeyDecoder, UnknownSequencesAreDroppedWhole) {
  for (const char* bytes : {"\x1B[99~", "\x1B[?1;2c", "\x1B[200;1x", "\x1B[1;5Y", "\x1BOz",
                            "\x1B[I", "\x1B[O", "\x1B[[Z", "\x1B[99$", "\x1B[1 q"}) {
    SCOPED_TRACE(testing::PrintToString(std::string(bytes)));
    const std::vector<TEvent> events = decode(std::string(bytes) + "k");
    // Nothing of the sequence is typed; the key after it arrives.
    ASSERT_GE(events.size(), 1u);
    EXPECT_EQ(events.back().keyDown.charCode, U'k');
    // Earlier events are allowed as long as they carry no character. The bound i + 1 < size leaves
    // out the last event, the k checked above.
    for (std::size_t i = 0; i + 1 < events.size(); ++i) {
      EXPECT_EQ(events[i].keyDown.charCode, 0u)
          << "typed " << static_cast<uint32_t>(events[i].keyDown.charCode);
    }
  }
}

TEST(KeyDecoder, InvalidBytesAreDropped) {
  // 0xFF never occurs in UTF-8, C0 80 is an overlong form of zero, 0x85 is a continuation byte
  // without a start, and ED A0 80 encodes a surrogate. The letters between them must still arrive,
  // so dropping has to stop at the next good byte.
  const std::vector<TEvent> events = decode("\xFF\xC0\x80x\x85\xED\xA0\x80y");
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].keyDown.charCode, U'x');
  EXPECT_EQ(events[1].keyDown.charCode, U'y');
}

TEST(KeyDecoder, IncompleteUtf8WaitsForItsEnd) {
  TKeyDecoder decoder;
  // The first two of the three bytes of 漢. They are a correct beginning, so they are kept for the
  // next read rather than dropped as invalid.
  decoder.feed("\xE6\xBC");
  TEvent event;
  EXPECT_FALSE(decoder.next(event));
  decoder.feed("\xA2");
  ASSERT_TRUE(decoder.next(event));
  EXPECT_EQ(event.keyDown.charCode, U'漢');
}

TEST(KeyDecoder, BracketedPasteIsOneEvent) {
  TKeyDecoder decoder;
  // "\x1B[200~" opens the paste. From there on, an arrow sequence, Ctrl+C and F3 are contents and
  // must not become keys.
  decoder.feed("\x1B[200~first line\r\nsecond \x1B[A\x03 (F3: \x1BOR)\rлиния\t");
  TEvent event;
  EXPECT_FALSE(decoder.next(event)) << "no key of the paste arrives before its end";
  // The closing "\x1B[201~" is cut in two, so its first part must be held back and not added to
  // the pasted text.
  decoder.feed("end\x1B[20");
  EXPECT_FALSE(decoder.next(event));
  decoder.feed("1~z");
  ASSERT_TRUE(decoder.next(event));
  EXPECT_EQ(event.what, evPaste);
  // Both \r\n and a lone \r become one \n, and the tab stays. Escape and 0x03 are removed while
  // the printable bytes after them are kept, so "\x1B[A" leaves "[A".
  EXPECT_EQ(event.paste, "first line\nsecond [A (F3: OR)\nлиния\tend");
  ASSERT_TRUE(decoder.next(event));
  // After the closing sequence, bytes are keys again.
  EXPECT_EQ(event.keyDown.charCode, U'z');
  EXPECT_FALSE(decoder.next(event));
}

TEST(KeyDecoder, PasteWithoutEndEndsAfterAWait) {
  TKeyDecoder decoder;
  decoder.feed("\x1B[200~abc");
  // An open paste also asks for a wait; without it the caller would have no reason to call
  // timeout, and a lost end would hold back all later keys.
  EXPECT_GT(decoder.wait_ms(), 0);
  decoder.timeout();
  TEvent event;
  ASSERT_TRUE(decoder.next(event));
  EXPECT_EQ(event.what, evPaste);
  EXPECT_EQ(event.paste, "abc");
  // The timeout has to leave paste mode as well as deliver the text, or this letter would go into
  // another paste.
  decoder.feed("d");
  ASSERT_TRUE(decoder.next(event));
  EXPECT_EQ(event.keyDown.charCode, U'd');
}

// One report and the event it must give. x and y count from 0 while reports count from 1, so
// "10;5" is 9, 4. The wheel is -1 for up and 1 for down, with no button set.
struct MouseCase {
  const char* bytes;
  uint16_t what;
  int x, y;
  uint8_t buttons;
  int wheel;
  uint8_t shift;
};

TEST(KeyDecoder, MouseReports) {
  // The first number is a button (0 left, 1 middle, 2 right) plus 4 for Shift, 16 for Ctrl or 64
  // for the wheel. The byte form sends each number plus 32 as one character: in "\"+%" the codes
  // 34, 43 and 37 mean button 2, column 11 and row 5, so the event is at 10, 4.
  const std::vector<MouseCase> cases = {
      // SGR form: press, drag, release, wheel, modifiers, large coordinates.
      {"\x1B[<0;1;1M", evMouseDown, 0, 0, mbLeftButton, 0, 0},
      {"\x1B[<2;10;5M", evMouseDown, 9, 4, mbRightButton, 0, 0},
      {"\x1B[<1;3;3M", evMouseDown, 2, 2, mbMiddleButton, 0, 0},
      {"\x1B[<64;5;6M", evMouseWheel, 4, 5, 0, -1, 0},
      {"\x1B[<65;5;6M", evMouseWheel, 4, 5, 0, 1, 0},
      {"\x1B[<4;7;8M", evMouseDown, 6, 7, mbLeftButton, 0, kbShift},
      {"\x1B[<16;7;8M", evMouseDown, 6, 7, mbLeftButton, 0, kbCtrlShift},
      {"\x1B[<0;300;250M", evMouseDown, 299, 249, mbLeftButton, 0, 0},
      // The older byte form.
      {"\x1B[M !!", evMouseDown, 0, 0, mbLeftButton, 0, 0},
      {"\x1B[M\"+%", evMouseDown, 10, 4, mbRightButton, 0, 0},
      {"\x1B[M`!!", evMouseWheel, 0, 0, 0, -1, 0},
      {"\x1B[Ma!!", evMouseWheel, 0, 0, 0, 1, 0},
  };
  for (const MouseCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
    const std::vector<TEvent> events = decode(c.bytes);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].what, c.what);
    EXPECT_EQ(events[0].mouse.where.x, c.x);
    EXPECT_EQ(events[0].mouse.where.y, c.y);
    EXPECT_EQ(events[0].mouse.buttons, c.buttons);
    EXPECT_EQ(events[0].mouse.wheel, c.wheel);
    EXPECT_EQ(events[0].mouse.shiftState, c.shift);
  }
}

TEST(KeyDecoder, ClicksDragsAndDoubleClicks) {
  TKeyDecoder decoder;
  std::vector<TEvent> events;
  // Times are passed in with the bytes, so the double click checks do not depend on how fast the
  // test runs.
  auto feed = [&](std::string_view bytes, uint64_t ms) {
    decoder.feed(bytes, ms);
    TEvent event;
    while (decoder.next(event)) events.push_back(event);
  };
  feed("\x1B[<0;5;5M", 1000);
  // 32 added to the button number means motion with that button held. In the next report a small m
  // at the end, in place of M, means release.
  feed("\x1B[<32;6;5M", 1050);  // a drag to the next cell
  feed("\x1B[<0;6;5m", 1100);
  feed("\x1B[<0;6;5M", 1200);  // a click where the drag ended: not at the first click's cell
  feed("\x1B[<0;6;5m", 1250);
  feed("\x1B[<0;6;5M", 1300);  // soon at the same cell: a double click
  feed("\x1B[<0;6;5m", 1350);
  feed("\x1B[<0;6;5M", 5000);  // a double click ends the pair, and this is late anyway
  feed("\x1B[M#&&", 5050);     // the older release tells no button: all are up
  // Each of the nine reports gives one event, so events[i] belongs to the feed of the same
  // position.
  ASSERT_EQ(events.size(), 9u);
  EXPECT_EQ(events[0].what, evMouseDown);
  EXPECT_FALSE(events[0].mouse.doubleClick);
  EXPECT_EQ(events[1].what, evMouseMove);
  // A move carries the buttons still held, while the release after it carries what is left down,
  // which is none.
  EXPECT_EQ(events[1].mouse.buttons, mbLeftButton);
  EXPECT_EQ(events[1].mouse.where.x, 5);
  EXPECT_EQ(events[2].what, evMouseUp);
  EXPECT_EQ(events[2].mouse.buttons, 0);
  EXPECT_FALSE(events[3].mouse.doubleClick) << "the first click was at another cell";
  EXPECT_EQ(events[5].what, evMouseDown);
  // The press at 1300 comes 100 ms after the one at 1200 and at the same cell. The press at 1200
  // was also soon after the first one, but one cell away.
  EXPECT_TRUE(events[5].mouse.doubleClick);
  EXPECT_FALSE(events[7].mouse.doubleClick);
  EXPECT_EQ(events[8].what, evMouseUp);
  // '#' is code 35, and 35 - 32 = 3 is a release that names no button, so the decoder has to clear
  // its whole button state.
  EXPECT_EQ(decoder.buttons(), 0);
}

TEST(KeyDecoder, DoubleClickAfterClickAtTheSameCell) {
  TKeyDecoder decoder;
  std::vector<TEvent> events;
  for (uint64_t ms : {100u, 300u}) {
    // Press and release arrive in one read and share its time. The two presses are 200 ms apart,
    // at events[0] and events[2].
    decoder.feed("\x1B[<0;2;2M\x1B[<0;2;2m", ms);
    TEvent event;
    while (decoder.next(event)) events.push_back(event);
  }
  ASSERT_EQ(events.size(), 4u);
  EXPECT_FALSE(events[0].mouse.doubleClick);
  EXPECT_TRUE(events[2].mouse.doubleClick);
}

TEST(KeyDecoder, OverlongSequenceIsDroppedAndDecodingGoesOn) {
  std::string bytes = "\x1B[";
  // 200 digits are far more than an integer can hold or a real sequence needs. The decoder must
  // give up on the sequence without losing the x after it.
  bytes.append(200, '1');
  bytes += "~x";
  const std::vector<TEvent> events = decode(bytes);
  // How many events come before the x is left open; what counts is that it arrives last, as a
  // typed letter.
  ASSERT_GE(events.size(), 1u);
  EXPECT_EQ(events.back().keyDown.charCode, U'x');
}

TEST(KeyDecoder, TerminalFamilyFromItsName) {
  // The family decides how codes such as "25~" are read. "linux" is the console, a name starting
  // with rxvt has its own family even with a suffix, and the screen and xterm names share one.
  EXPECT_EQ(terminal_family("linux"), TTerminalFamily::linux_console);
  EXPECT_EQ(terminal_family("rxvt-unicode-256color"), TTerminalFamily::rxvt);
  EXPECT_EQ(terminal_family("screen-256color"), TTerminalFamily::xterm);
  EXPECT_EQ(terminal_family("xterm-256color"), TTerminalFamily::xterm);
}

}  // namespace
