// The PC keyboard's scan codes for ASCII characters, and the Alt and Ctrl codes built on them.
#include "keys.h"

#include <array>

namespace {

// Scan codes of the keys that type each ASCII character 0x20..0x7E on a US keyboard.
constexpr std::array<uint8_t, 95> kScanOfPrintable{
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28,  //  !"#$%&'
    0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,  // ()*+,-./
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,  // 01234567
    0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,  // 89:;<=>?
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // @ABCDEFG
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // HIJKLMNO
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // PQRSTUVW
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C,  // XYZ[\]^_
    0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // `abcdefg
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // hijklmno
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // pqrstuvw
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29,        // xyz{|}~
};

}  // namespace

// Returns the key and not the character, so both forms of a key share one code: 'a' is index 0x61
// - 0x20 = 65 in the table and 'A' is index 33, and both hold 0x1E. Of the control characters only
// Backspace, Tab, Enter and Escape have a key here; the others, 0x7F and bytes from 0x80 up give
// 0.
uint8_t scan_code_of(char c) {
  const auto code = static_cast<unsigned char>(c);
  if (code >= 0x20 && code <= 0x7E) return kScanOfPrintable[code - 0x20];
  switch (code) {
    case 0x08:
      return 0x0E;
    case 0x09:
      return 0x0F;
    case 0x0D:
      return 0x1C;
    case 0x1B:
      return 0x01;
    default:
      return 0;
  }
}

// The digits 1 to 9 have consecutive codes in the high byte: '3' gives 0x7800 + (2 << 8) = 0x7A00,
// which is kbAlt3. '0' needs its own case because it comes before '1' in ASCII but after 9 in the
// codes.
uint16_t alt_code_of(char c) {
  if (c >= '1' && c <= '9') return static_cast<uint16_t>(kbAlt1 + ((c - '1') << 8));
  switch (c) {
    case '0':
      return kbAlt0;
    case '-':
      return kbAltMinus;
    case '=':
      return kbAltEqual;
    case ' ':
      return kbAltSpace;
    default:
      break;
  }
  const uint8_t scan = scan_code_of(c);
  // Letters and punctuation use their scan code with a zero low byte, so 'x' gives 0x2D00
  // (kbAltX). Tab and Enter have scan codes too, but the test against ' ' keeps them out.
  const bool has_alt = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                       (scan != 0 && c > ' ' && c < 0x7F && !(c >= '0' && c <= '9'));
  return has_alt ? static_cast<uint16_t>(scan << 8) : kbNoKey;
}

// The low byte tells Alt from Ctrl: 0x1E00 gives 'A', while kbCtrlA (0x1E01) has a character part
// and gives 0.
char alt_code_letter(uint16_t key_code) {
  if ((key_code & 0xFF) != 0) return 0;
  for (char c = 'A'; c <= 'Z'; ++c) {
    if (scan_code_of(c) == key_code >> 8) return c;
  }
  return 0;
}

// For 'c' this is scan code 0x2E with 'C' - 'A' + 1 = 3 below it: 0x2E03, kbCtrlC.
uint16_t ctrl_code_of(char letter) {
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  if (letter < 'A' || letter > 'Z') return kbNoKey;
  return static_cast<uint16_t>((scan_code_of(letter) << 8) | (letter - 'A' + 1));
}

namespace {

// One row of kModified, found by the whole plain code. F11 and F12 need rows because their scan
// codes lie outside the run from which modified_key computes F1 to F10.
struct ModifiedCodes {
  uint16_t key;
  uint16_t shift;
  uint16_t ctrl;
  uint16_t alt;
};

// Keys whose modified forms have codes of their own; 0 keeps the plain code.
constexpr std::array kModified{
    ModifiedCodes{kbUp, 0, kbCtrlUp, kbAltUp},
    ModifiedCodes{kbDown, 0, kbCtrlDown, kbAltDown},
    ModifiedCodes{kbLeft, 0, kbCtrlLeft, kbAltLeft},
    ModifiedCodes{kbRight, 0, kbCtrlRight, kbAltRight},
    ModifiedCodes{kbHome, 0, kbCtrlHome, kbAltHome},
    ModifiedCodes{kbEnd, 0, kbCtrlEnd, kbAltEnd},
    ModifiedCodes{kbPgUp, 0, kbCtrlPgUp, kbAltPgUp},
    ModifiedCodes{kbPgDn, 0, kbCtrlPgDn, kbAltPgDn},
    ModifiedCodes{kbIns, kbShiftIns, kbCtrlIns, kbAltIns},
    ModifiedCodes{kbDel, kbShiftDel, kbCtrlDel, kbAltDel},
    ModifiedCodes{kbTab, kbShiftTab, kbCtrlTab, kbAltTab},
    ModifiedCodes{kbEnter, 0, kbCtrlEnter, kbAltEnter},
    ModifiedCodes{kbBack, 0, kbCtrlBack, kbAltBack},
    ModifiedCodes{kbEsc, 0, 0, kbAltEsc},
    ModifiedCodes{kbF11, kbShiftF11, kbCtrlF11, kbAltF11},
    ModifiedCodes{kbF12, kbShiftF12, kbCtrlF12, kbAltF12},
};

// Cyrillic letters of the Russian layout, lower case, in the order of the Latin keys below.
constexpr char32_t kCyrillicKeys[] = U"йцукенгшщзхъфывапролджэячсмитьбюё";
// Pairs with kCyrillicKeys by index, so both strings must keep the same length and order.
constexpr char kLatinKeys[] = "qwertyuiop[]asdfghjkl;'zxcvbnm,.`";

}  // namespace

uint16_t modified_key(uint16_t key, char32_t ch, uint8_t shift) {
  const bool alt = shift & kbAltShift, ctrl = shift & kbCtrlShift, shifted = shift & kbShift;
  if (!alt && !ctrl && !shifted) return key;
  const uint8_t scan = key >> 8;
  if (scan >= (kbF1 >> 8) && scan <= (kbF10 >> 8) && (key & 0xFF) == 0) {
    // Each modifier has its ten codes in a row, so the offset from F1 carries over: Ctrl with F3
    // is n = 2, 0x5E00 + 0x200 = 0x6000.
    const int n = scan - (kbF1 >> 8);
    if (alt) return static_cast<uint16_t>(kbAltF1 + (n << 8));
    if (ctrl) return static_cast<uint16_t>(kbCtrlF1 + (n << 8));
    return static_cast<uint16_t>(kbShiftF1 + (n << 8));
  }
  for (const ModifiedCodes& m : kModified) {
    if (m.key != key) continue;
    const uint16_t code = alt ? m.alt : ctrl ? m.ctrl : m.shift;
    return code != 0 ? code : key;
  }
  if (ch > 0 && ch < 0x80) {
    const char c = static_cast<char>(ch);
    if (alt) {
      const uint16_t code = alt_code_of(c);
      return code != kbNoKey ? code : key;
    }
    if (ctrl) {
      const uint16_t code = ctrl_code_of(c);
      return code != kbNoKey ? code : key;
    }
  } else if (ch >= 0x80 && alt) {
    // Only Alt looks through the Russian layout: 'ч' is on the key of 'x' and gives kbAltX. With
    // Ctrl such a letter keeps its code.
    const char latin = latin_key_of(ch);
    if (latin != 0) return alt_code_of(latin);
  }
  return key;
}

char latin_key_of(char32_t ch) {
  // А to Я map to small letters by one fixed offset; Ё lies outside that run and needs the next
  // line.
  if (ch >= U'А' && ch <= U'Я') ch += U'а' - U'А';
  if (ch == U'Ё') ch = U'ё';
  for (std::size_t i = 0; kCyrillicKeys[i] != 0; ++i) {
    if (kCyrillicKeys[i] == ch) return kLatinKeys[i];
  }
  return 0;
}
