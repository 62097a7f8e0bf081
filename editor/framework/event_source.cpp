// The steady clock of event sources and the scripted source of the headless tests.
#include "event_source.h"

#include <chrono>

#include "keys.h"

// Counts from the steady clock's own starting point, not from a calendar date, so only differences
// between two readings are meaningful.
uint64_t TEventSource::nowMs() const {
  using namespace std::chrono;
  return static_cast<uint64_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// The timeout is ignored: actions run one after another until a step yields an event or an idle,
// so one call may consume several steps.
bool THeadlessSource::waitEvent(TEvent& event, int) {
  while (!steps_.empty()) {
    // The step leaves the queue before it is used, so an action may itself add steps; they go to
    // the end of the script.
    Step s = std::move(steps_.front());
    steps_.pop_front();
    if (s.idles > 0) {
      // The remaining idles return to the front, ahead of later steps. idle(3) thus makes three
      // calls return false, each moving the clock on by 1000 ms.
      if (--s.idles > 0) steps_.push_front(s);
      now_ += 1000;
      return false;  // a timeout: the application runs its idle work
    }
    if (s.isEvent) {
      event = s.event;
      return true;
    }
    if (s.action) s.action();
  }
  event = TEvent{};
  return false;
}

void THeadlessSource::present(const TCellGrid& grid, TPoint cursor, bool cursorVisible, bool) {
  screen_ = grid;
  cursor_ = cursor;
  cursorVisible_ = cursorVisible;
  ++presents_;
}

void THeadlessSource::push(const TEvent& event) {
  Step s;
  s.event = event;
  steps_.push_back(std::move(s));
}

void THeadlessSource::key(uint16_t keyCode, char32_t charCode, uint8_t shift) {
  TEvent e;
  e.what = evKeyDown;
  e.keyDown.keyCode = keyCode;
  // Without a character the low byte of the key code is used, so a code with a zero low byte
  // carries no character.
  e.keyDown.charCode = charCode ? charCode : static_cast<char32_t>(keyCode & 0xFF);
  e.keyDown.shiftState = shift;
  push(e);
}

void THeadlessSource::text(std::u32string_view chars) {
  for (char32_t c : chars) {
    uint16_t code = kbUnicode;
    // Printable ASCII gets its scan code in the high byte and the character in the low one: 'a'
    // ends in 0x61. Other characters share kbUnicode and differ only in charCode.
    if (c >= 0x20 && c < 0x7F)
      code = static_cast<uint16_t>(scan_code_of(static_cast<char>(c)) << 8 | c);
    key(code, c);
  }
}

void THeadlessSource::command(uint16_t command) {
  TEvent e;
  e.what = evCommand;
  e.message.command = command;
  push(e);
}

void THeadlessSource::mouse(uint16_t what, TPoint where, uint8_t buttons, bool doubleClick) {
  TEvent e;
  e.what = what;
  e.mouse.where = where;
  // `buttons` holds the state after the event, so a release reports none.
  e.mouse.buttons = what == evMouseUp ? 0 : buttons;
  e.mouse.doubleClick = doubleClick;
  push(e);
}

void THeadlessSource::click(TPoint where, bool doubleClick) {
  mouse(evMouseDown, where, mbLeftButton, doubleClick);
  mouse(evMouseUp, where, 0);
}

void THeadlessSource::idle(int times) {
  if (times <= 0) return;
  Step s;
  s.isEvent = false;
  s.idles = times;
  steps_.push_back(std::move(s));
}

void THeadlessSource::then(std::function<void()> action) {
  Step s;
  s.isEvent = false;
  s.action = std::move(action);
  steps_.push_back(std::move(s));
}
