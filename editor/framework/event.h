// Events: keys, mouse actions, pasted text, commands and broadcasts, and the terminal's resize.
#pragma once

#include <cstdint>
#include <string>

#include "point.h"

// Event kinds (TEvent::what). The masks group them for routing: keyboard events (keys and
// pastes) go to the focused view, mouse events to the view under the mouse, messages by the
// command.
constexpr uint16_t evNothing = 0x0000;
constexpr uint16_t evMouseDown = 0x0001;
constexpr uint16_t evMouseUp = 0x0002;
constexpr uint16_t evMouseMove = 0x0004;
constexpr uint16_t evMouseAuto = 0x0008;  // a held button repeating while the mouse stays
constexpr uint16_t evMouseWheel = 0x0020;
constexpr uint16_t evKeyDown = 0x0010;
constexpr uint16_t evPaste = 0x0040;   // text pasted into the terminal: TEvent::paste
constexpr uint16_t evResize = 0x0080;  // the terminal changed size: lay out again, redraw all
constexpr uint16_t evCommand = 0x0100;
constexpr uint16_t evBroadcast = 0x0200;

constexpr uint16_t evMouse = evMouseDown | evMouseUp | evMouseMove | evMouseAuto | evMouseWheel;
constexpr uint16_t evKeyboard = evKeyDown | evPaste;
constexpr uint16_t evMessage = 0xFF00;

// Mouse button bits (TMouseEvent::buttons).
constexpr uint8_t mbLeftButton = 0x01;
constexpr uint8_t mbRightButton = 0x02;
constexpr uint8_t mbMiddleButton = 0x04;

struct TKeyEvent {
  uint16_t keyCode = 0;    // a kb... code (keys.h)
  char32_t charCode = 0;   // the character typed, or 0 for a key without one
  uint8_t shiftState = 0;  // kbShift, kbCtrlShift, kbAltShift bits
};

struct TMouseEvent {
  TPoint where;              // screen cell, from (0, 0) at the top left
  uint8_t buttons = 0;       // buttons held (after the event)
  bool doubleClick = false;  // an evMouseDown that is the second click at the same place
  int wheel = 0;             // evMouseWheel: -1 up (away from the user), +1 down
  uint8_t shiftState = 0;
};

struct TMessageEvent {
  uint16_t command = 0;
  void* infoPtr = nullptr;
  long infoInt = 0;
};

struct TEvent {
  uint16_t what = evNothing;
  TKeyEvent keyDown;
  TMouseEvent mouse;
  TMessageEvent message;
  std::string paste;  // evPaste: the pasted bytes, valid UTF-8, line ends as "\n"
};

// Marks an event as handled.
inline void clearEvent(TEvent& event) { event.what = evNothing; }
