// Key codes in the PC keyboard's form (scan code * 256 + character) and the shift-state bits.
//
// A key event carries one of these codes. Printable ASCII characters come with the scan code of
// their key on a US PC keyboard ('a' is 0x1E61); any other character typed is kbUnicode, with the
// character itself in the event's charCode. Shift with a cursor or editing key keeps the plain
// code (kbLeft, kbHome, kbCtrlLeft...) and sets kbShift in the event's shift state, so that an
// editor can extend its selection; Shift+Ins, Shift+Del and Shift+Tab have codes of their own.
#pragma once

#include <cstdint>

// Shift-state bits of key and mouse events.
constexpr uint8_t kbRightShift = 0x01;
constexpr uint8_t kbLeftShift = 0x02;
constexpr uint8_t kbShift = kbLeftShift | kbRightShift;
constexpr uint8_t kbCtrlShift = 0x04;
constexpr uint8_t kbAltShift = 0x08;

constexpr uint16_t kbNoKey = 0x0000;
constexpr uint16_t kbUnicode = 0xFF00;  // a character beyond ASCII: see charCode

// Editing and control keys.
constexpr uint16_t kbEsc = 0x011B;
constexpr uint16_t kbBack = 0x0E08;
constexpr uint16_t kbCtrlBack = 0x0E7F;
constexpr uint16_t kbTab = 0x0F09;
constexpr uint16_t kbShiftTab = 0x0F00;
constexpr uint16_t kbCtrlTab = 0x9400;
constexpr uint16_t kbEnter = 0x1C0D;
constexpr uint16_t kbCtrlEnter = 0x1C0A;
constexpr uint16_t kbSpace = 0x3920;

constexpr uint16_t kbUp = 0x4800;
constexpr uint16_t kbDown = 0x5000;
constexpr uint16_t kbLeft = 0x4B00;
constexpr uint16_t kbRight = 0x4D00;
constexpr uint16_t kbHome = 0x4700;
constexpr uint16_t kbEnd = 0x4F00;
constexpr uint16_t kbPgUp = 0x4900;
constexpr uint16_t kbPgDn = 0x5100;
constexpr uint16_t kbIns = 0x5200;
constexpr uint16_t kbDel = 0x5300;
constexpr uint16_t kbCenter = 0x4C00;  // keypad 5

constexpr uint16_t kbCtrlUp = 0x8D00;
constexpr uint16_t kbCtrlDown = 0x9100;
constexpr uint16_t kbCtrlLeft = 0x7300;
constexpr uint16_t kbCtrlRight = 0x7400;
constexpr uint16_t kbCtrlHome = 0x7700;
constexpr uint16_t kbCtrlEnd = 0x7500;
constexpr uint16_t kbCtrlPgUp = 0x8400;
constexpr uint16_t kbCtrlPgDn = 0x7600;
constexpr uint16_t kbCtrlIns = 0x0400;
constexpr uint16_t kbShiftIns = 0x0500;
constexpr uint16_t kbCtrlDel = 0x0600;
constexpr uint16_t kbShiftDel = 0x0700;

constexpr uint16_t kbAltUp = 0x9800;
constexpr uint16_t kbAltDown = 0xA000;
constexpr uint16_t kbAltLeft = 0x9B00;
constexpr uint16_t kbAltRight = 0x9D00;
constexpr uint16_t kbAltHome = 0x9700;
constexpr uint16_t kbAltEnd = 0x9F00;
constexpr uint16_t kbAltPgUp = 0x9900;
constexpr uint16_t kbAltPgDn = 0xA100;
constexpr uint16_t kbAltIns = 0xA200;
constexpr uint16_t kbAltDel = 0xA300;
constexpr uint16_t kbAltTab = 0xA500;
constexpr uint16_t kbAltEnter = 0x1C00;
constexpr uint16_t kbAltEsc = 0x0100;
constexpr uint16_t kbAltBack = 0x0E00;
constexpr uint16_t kbAltSpace = 0x3900;

// Function keys: plain, then with Shift, Ctrl and Alt.
constexpr uint16_t kbF1 = 0x3B00, kbF2 = 0x3C00, kbF3 = 0x3D00, kbF4 = 0x3E00, kbF5 = 0x3F00,
                   kbF6 = 0x4000, kbF7 = 0x4100, kbF8 = 0x4200, kbF9 = 0x4300, kbF10 = 0x4400,
                   kbF11 = 0x8500, kbF12 = 0x8600;
constexpr uint16_t kbShiftF1 = 0x5400, kbShiftF2 = 0x5500, kbShiftF3 = 0x5600, kbShiftF4 = 0x5700,
                   kbShiftF5 = 0x5800, kbShiftF6 = 0x5900, kbShiftF7 = 0x5A00, kbShiftF8 = 0x5B00,
                   kbShiftF9 = 0x5C00, kbShiftF10 = 0x5D00, kbShiftF11 = 0x8700,
                   kbShiftF12 = 0x8800;
constexpr uint16_t kbCtrlF1 = 0x5E00, kbCtrlF2 = 0x5F00, kbCtrlF3 = 0x6000, kbCtrlF4 = 0x6100,
                   kbCtrlF5 = 0x6200, kbCtrlF6 = 0x6300, kbCtrlF7 = 0x6400, kbCtrlF8 = 0x6500,
                   kbCtrlF9 = 0x6600, kbCtrlF10 = 0x6700, kbCtrlF11 = 0x8900, kbCtrlF12 = 0x8A00;
constexpr uint16_t kbAltF1 = 0x6800, kbAltF2 = 0x6900, kbAltF3 = 0x6A00, kbAltF4 = 0x6B00,
                   kbAltF5 = 0x6C00, kbAltF6 = 0x6D00, kbAltF7 = 0x6E00, kbAltF8 = 0x6F00,
                   kbAltF9 = 0x7000, kbAltF10 = 0x7100, kbAltF11 = 0x8B00, kbAltF12 = 0x8C00;

// Ctrl+letter: the control character with the scan code of the letter's key.
constexpr uint16_t kbCtrlA = 0x1E01, kbCtrlB = 0x3002, kbCtrlC = 0x2E03, kbCtrlD = 0x2004,
                   kbCtrlE = 0x1205, kbCtrlF = 0x2106, kbCtrlG = 0x2207, kbCtrlH = 0x2308,
                   kbCtrlI = 0x1709, kbCtrlJ = 0x240A, kbCtrlK = 0x250B, kbCtrlL = 0x260C,
                   kbCtrlM = 0x320D, kbCtrlN = 0x310E, kbCtrlO = 0x180F, kbCtrlP = 0x1910,
                   kbCtrlQ = 0x1011, kbCtrlR = 0x1312, kbCtrlS = 0x1F13, kbCtrlT = 0x1414,
                   kbCtrlU = 0x1615, kbCtrlV = 0x2F16, kbCtrlW = 0x1117, kbCtrlX = 0x2D18,
                   kbCtrlY = 0x1519, kbCtrlZ = 0x2C1A;

// Alt+letter: the scan code of the letter's key, no character.
constexpr uint16_t kbAltA = 0x1E00, kbAltB = 0x3000, kbAltC = 0x2E00, kbAltD = 0x2000,
                   kbAltE = 0x1200, kbAltF = 0x2100, kbAltG = 0x2200, kbAltH = 0x2300,
                   kbAltI = 0x1700, kbAltJ = 0x2400, kbAltK = 0x2500, kbAltL = 0x2600,
                   kbAltM = 0x3200, kbAltN = 0x3100, kbAltO = 0x1800, kbAltP = 0x1900,
                   kbAltQ = 0x1000, kbAltR = 0x1300, kbAltS = 0x1F00, kbAltT = 0x1400,
                   kbAltU = 0x1600, kbAltV = 0x2F00, kbAltW = 0x1100, kbAltX = 0x2D00,
                   kbAltY = 0x1500, kbAltZ = 0x2C00;

// Alt+digit, Alt+minus and Alt+equals.
constexpr uint16_t kbAlt1 = 0x7800, kbAlt2 = 0x7900, kbAlt3 = 0x7A00, kbAlt4 = 0x7B00,
                   kbAlt5 = 0x7C00, kbAlt6 = 0x7D00, kbAlt7 = 0x7E00, kbAlt8 = 0x7F00,
                   kbAlt9 = 0x8000, kbAlt0 = 0x8100, kbAltMinus = 0x8200, kbAltEqual = 0x8300;

// The scan code of the key that types ASCII character `c` on a US PC keyboard (0 for none).
uint8_t scan_code_of(char c);

// The key code of Alt with the key that types ASCII character `c` (lower or upper case letter,
// digit or punctuation), or kbNoKey when the PC has none.
uint16_t alt_code_of(char c);

// The letter 'A'..'Z' of an Alt+letter code, or 0.
char alt_code_letter(uint16_t key_code);

// The Ctrl+letter code for 'A'..'Z' (either case), or kbNoKey.
uint16_t ctrl_code_of(char letter);

// The code of `key` (typing character `ch`, or 0) with the modifiers in `shift` (kbShift,
// kbCtrlShift, kbAltShift bits) as the PC keyboard gives it: Alt before Ctrl before Shift.
// Where the PC has no code of its own for the combination (Shift+Left, Ctrl+Shift+Home) the
// code stays and only the shift state tells the modifier.
uint16_t modified_key(uint16_t key, char32_t ch, uint8_t shift);

// The Latin key at the place of Cyrillic letter `ch` on the Russian keyboard layout (so Alt
// with the key of D gives Alt+D whichever layout is active), or 0.
char latin_key_of(char32_t ch);
