// Escape as a prefix that adds Alt, Ctrl or Shift to the next key.
#include "key_prefix.h"

#include <chrono>

#include "keys.h"

uint64_t TKeyPrefix::clock_ms() {
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
}

void TKeyPrefix::escape_unhandled(uint64_t now_ms) {
  if (armed_ != 0 && now_ms - since_ms_ > static_cast<uint64_t>(kPrefixMs)) armed_ = 0;
  switch (armed_) {
    case 0:
      armed_ = kbAltShift;
      break;
    case kbAltShift:
      armed_ = kbCtrlShift;
      break;
    case kbCtrlShift:
      armed_ = kbShift;
      break;
    default:
      armed_ = 0;
      break;
  }
  since_ms_ = now_ms;
}

bool TKeyPrefix::apply(TEvent& event, uint64_t now_ms) {
  if (armed_ == 0) return false;
  if (now_ms - since_ms_ > static_cast<uint64_t>(kPrefixMs)) {
    armed_ = 0;
    return false;
  }
  if (event.what == evPaste) {
    armed_ = 0;
    return false;
  }
  if (event.what != evKeyDown || event.keyDown.keyCode == kbEsc) return false;
  TKeyEvent& key = event.keyDown;
  const uint8_t shift = armed_;
  armed_ = 0;
  // The character the key types decides its modified form (Esc 'x' is Alt+X, Esc 'X' too).
  char32_t ch = key.charCode;
  if (ch >= 0x80 && shift == kbAltShift) {
    const char latin = latin_key_of(ch);
    if (latin != 0) ch = static_cast<unsigned char>(latin);
  }
  const uint16_t code = modified_key(key.keyCode, ch, shift);
  key.shiftState |= shift;
  if (code != key.keyCode) {
    key.keyCode = code;
    if (shift != kbShift) key.charCode = 0;
  }
  return true;
}
