// Typing modified keys on terminals that keep them: Escape as a prefix for Alt, Ctrl and Shift.
//
// Some terminals and desktops take Alt+F3, Alt+F5, Alt+X, Ctrl+Ins, Shift+Ins or Ctrl+F9 for
// themselves. On any terminal, Escape followed by a key types Alt with that key (Esc X is Alt+X,
// Esc F3 is Alt+F3, Esc Backspace is Alt+Backspace); Escape twice then a key types Ctrl with it
// (Esc Esc F9 is Ctrl+F9, Esc Esc Ins is Ctrl+Ins); Escape three times then a key types Shift
// with it (Esc Esc Esc Ins is Shift+Ins). The prefix lasts kPrefixMs.
//
// The Escape key itself is never delayed: every Escape is delivered at once as kbEsc, and the
// application arms the prefix only for an Escape that no view took (a dialog that closes on
// Escape takes it, so a key typed after closing a dialog stays a plain key).
#pragma once

#include <cstdint>

#include "event.h"

class TKeyPrefix {
 public:
  static constexpr int kPrefixMs = 1500;

  // An Escape went unhandled at `now_ms`: arms Alt, or moves an armed prefix on to the next
  // modifier (Alt, then Ctrl, then Shift, then off again).
  void escape_unhandled(uint64_t now_ms);

  // Applies an armed prefix to a key event that arrives at `now_ms`, and disarms. Returns true
  // when the event was changed. Escape itself, mouse events and pastes pass unchanged (a paste
  // disarms); a prefix older than kPrefixMs is dropped first.
  bool apply(TEvent& event, uint64_t now_ms);

  // The same, at the time of the monotonic clock.
  void escape_unhandled() { escape_unhandled(clock_ms()); }
  bool apply(TEvent& event) { return apply(event, clock_ms()); }
  static uint64_t clock_ms();

  // The modifier that is armed: kbAltShift, kbCtrlShift, kbShift, or 0.
  uint8_t armed() const { return armed_; }
  void disarm() { armed_ = 0; }

 private:
  uint8_t armed_ = 0;
  uint64_t since_ms_ = 0;
};
