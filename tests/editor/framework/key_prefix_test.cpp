// Escape as a prefix: Alt, Ctrl and Shift for terminals that keep those keys.
#include "key_prefix.h"

#include <gtest/gtest.h>

#include "keys.h"

namespace {

// Arms a TKeyPrefix with some Escape presses, hands it one event and checks both the return value
// and what became of the event. The count of presses picks the modifier: one gives Alt, two Ctrl,
// three Shift, and a fourth clears it. Times are passed in as plain numbers, so expiry is tested
// without waiting. This helper builds the key-down events; shiftState is not set here, so a shift
// seen later comes from apply.
TEvent key(uint16_t code, char32_t ch = 0) {
  TEvent event;
  event.what = evKeyDown;
  event.keyDown.keyCode = code;
  event.keyDown.charCode = ch;
  return event;
}

struct PrefixCase {
  int escapes;
  uint16_t key;
  char32_t ch;
  uint16_t expected;
  uint8_t shift;
};

TEST(KeyPrefix, EscapesThenAKeyAddTheModifier) {
  const PrefixCase cases[] = {
      {1, 0x2D78, U'x', kbAltX, kbAltShift},    {1, 0x2D58, U'X', kbAltX, kbAltShift},
      {1, kbF3, 0, kbAltF3, kbAltShift},        {1, kbF5, 0, kbAltF5, kbAltShift},
      {1, kbBack, 0x08, kbAltBack, kbAltShift}, {1, 0x0231, U'1', kbAlt1, kbAltShift},
      {1, kbUnicode, U'ч', kbAltX, kbAltShift},  // the Russian layout: the same key
      {2, kbF9, 0, kbCtrlF9, kbCtrlShift},      {2, kbIns, 0, kbCtrlIns, kbCtrlShift},
      {2, kbF5, 0, kbCtrlF5, kbCtrlShift},      {2, kbDel, 0, kbCtrlDel, kbCtrlShift},
      {3, kbIns, 0, kbShiftIns, kbShift},       {3, kbDel, 0, kbShiftDel, kbShift},
      {3, kbF6, 0, kbShiftF6, kbShift},         {3, kbLeft, 0, kbLeft, kbShift},
  };
  for (const PrefixCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.escapes << " escapes, key " << std::hex << c.key);
    TKeyPrefix prefix;
    // Presses come 100 apart, so three of them fall at 1000, 1100 and 1200, and the key at 1500
    // still finds the prefix alive.
    for (int i = 0; i < c.escapes; ++i) prefix.escape_unhandled(1000 + i * 100);
    TEvent event = key(c.key, c.ch);
    EXPECT_TRUE(prefix.apply(event, 1500));
    EXPECT_EQ(event.keyDown.keyCode, c.expected);
    EXPECT_EQ(event.keyDown.shiftState, c.shift);
    // Alt and Ctrl must wipe the character, so Escape then x no longer carries an 'x' as text. For
    // Shift the character is left unchecked.
    if (c.shift != kbShift) {
      EXPECT_EQ(event.keyDown.charCode, 0u);
    }
    // A prefix serves one key only.
    EXPECT_EQ(prefix.armed(), 0);
  }
}

TEST(KeyPrefix, FourEscapesDisarm) {
  TKeyPrefix prefix;
  for (int i = 0; i < 4; ++i) prefix.escape_unhandled(1000);
  EXPECT_EQ(prefix.armed(), 0);
  TEvent event = key(kbF3);
  EXPECT_FALSE(prefix.apply(event, 1000));
  EXPECT_EQ(event.keyDown.keyCode, kbF3);
}

TEST(KeyPrefix, APrefixExpires) {
  TKeyPrefix prefix;
  prefix.escape_unhandled(1000);
  TEvent event = key(0x2D78, U'x');
  // One past the lifetime: apply refuses and the key keeps its code and character.
  EXPECT_FALSE(prefix.apply(event, 1000 + TKeyPrefix::kPrefixMs + 1));
  EXPECT_EQ(event.keyDown.keyCode, 0x2D78);
  EXPECT_EQ(event.keyDown.charCode, U'x');
}

TEST(KeyPrefix, MouseAndEscapePassAndAPasteDisarms) {
  TKeyPrefix prefix;
  prefix.escape_unhandled(0);
  TEvent mouse;
  mouse.what = evMouseDown;
  EXPECT_FALSE(prefix.apply(mouse, 10));
  // The mouse event neither uses up nor clears the waiting Alt.
  EXPECT_EQ(prefix.armed(), kbAltShift);
  TEvent paste;
  paste.what = evPaste;
  paste.paste = "x";
  EXPECT_FALSE(prefix.apply(paste, 20));
  EXPECT_EQ(prefix.armed(), 0);
}

}  // namespace
