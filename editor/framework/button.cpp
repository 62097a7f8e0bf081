// TButton: drawing with the shadow, mouse and key presses, the default button.
#include "button.h"

#include "group.h"
#include "hot_key.h"
#include "keys.h"
#include "palette.h"
#include "text.h"

// Draws a push button and turns clicks, hot keys, Space and the default-button broadcast into its
// command. All these ways end in press(), and all are ignored while the command is disabled.
// `flags` keeps whether the button was made the default, while `amDefault` tells whether it is so
// now: another button takes the role while it has the focus and gives it back through the owner's
// broadcasts.
TButton::TButton(const TRect& bounds, std::string aTitle, uint16_t aCommand, uint8_t aFlags)
    : TView(bounds),
      title(std::move(aTitle)),
      command(aCommand),
      flags(aFlags),
      amDefault(aFlags & bfDefault) {
  options |= ofSelectable | ofFirstClick | ofPreProcess | ofPostProcess;
  eventMask |= evBroadcast;
}

void TButton::draw() { drawState(down_); }

void TButton::drawState(bool down) {
  bool enabled = commandEnabled(command);
  uint8_t face = !enabled ? getColor(cdButtonDisabled)
                 : getState(sfSelected) && owner && owner->getState(sfActive)
                     ? getColor(cdButtonSelected)
                 : amDefault ? getColor(cdButtonDefault)
                             : getColor(cdButtonNormal);
  uint8_t hot = enabled ? getColor(cdButtonShortcut) : face;
  uint8_t shadow = getColor(cdButtonShadow);
  // One column is kept for the shadow: on the right when up, on the left when pressed.
  int s = size.x - 1;
  TDrawBuffer top(size.x), bottom(size.x);
  if (down) {
    // Pressed: the face moves onto its shadow.
    top.moveChar(0, U' ', shadow, 1);
    top.moveChar(1, U' ', face, s);
    bottom.moveChar(0, U' ', shadow, size.x);
  } else {
    top.moveChar(0, U' ', face, s);
    top.moveChar(s, U'▄', shadow, 1);
    bottom.moveChar(0, U' ', shadow, 1);
    bottom.moveChar(1, U'▀', shadow, s);
  }
  int w = cstrWidth(title);
  // "O~K~" is 2 wide without its tildes; in a button of 10 columns s is 9 and x is 3, so the title
  // starts at column 3, or 4 when pressed.
  int x = (flags & bfLeftJust) ? 1 : (s - w) / 2;
  if (x < 0) x = 0;
  top.moveCStr((down ? 1 : 0) + x, title, face, hot);
  writeLine(0, 0, size.x, 1, top);
  for (int y = 1; y < size.y; ++y) writeLine(0, y, size.x, 1, y == size.y - 1 ? bottom : top);
}

void TButton::setState(uint16_t aState, bool enable) {
  TView::setState(aState, enable);
  // A button made as the default needs no grab, so only the others announce a change of focus.
  if ((aState & sfFocused) && !(flags & bfDefault)) {
    if (owner) message(owner, evBroadcast, enable ? cmGrabDefault : cmReleaseDefault, this);
    amDefault = enable;
  }
}

void TButton::press() {
  // Sent before the command, so that input lines can record their text while the dialog is still
  // open.
  message(owner, evBroadcast, cmRecordHistory, nullptr);
  if (flags & bfBroadcast) {
    message(owner, evBroadcast, command, this);
  } else {
    TEvent e;
    e.what = evCommand;
    e.message.command = command;
    e.message.infoPtr = this;
    // Queued, not run here: the command is handled after this event is finished. The broadcast
    // above is delivered at once.
    putEvent(e);
  }
}

void TButton::handleEvent(TEvent& event) {
  if (event.what == evMouseDown && !containsMouse(event)) return;
  // A click on a disabled button is swallowed before the base class sees it, so it cannot select
  // the button.
  if (event.what == evMouseDown && !commandEnabled(command)) {
    clearEvent(event);
    return;
  }
  TView::handleEvent(event);
  switch (event.what) {
    case evMouseDown: {
      TEvent e = event;
      do {
        // Follows the mouse while the button is held: the face springs back when the pointer
        // leaves and goes down again when it returns. Only a release inside presses.
        down_ = mouseInView(e.mouse.where);
        drawView();
      } while (mouseEvent(e, evMouseMove));
      down_ = false;
      if (mouseInView(e.mouse.where)) press();
      clearEvent(event);
      break;
    }
    case evKeyDown: {
      TGroup* g = owner;
      // Without Alt the letter counts only in the post-process phase, after the focused view had
      // its chance; otherwise typing into an input line would press buttons.
      bool plain = g && g->phase == phPostProcess;
      bool focusedKey = getState(sfFocused) && (event.keyDown.keyCode == kbSpace);
      if (!commandEnabled(command)) break;
      if (hotKeyMatches(event, title, plain) || focusedKey) {
        if (!focusedKey && (flags & bfGrabFocus)) select();
        press();
        clearEvent(event);
      }
      break;
    }
    case evBroadcast:
      switch (event.message.command) {
        case cmDefault:
          if (amDefault && commandEnabled(command)) {
            press();
            clearEvent(event);
          }
          break;
        case cmGrabDefault:
        case cmReleaseDefault:
          // Only the button made as the default reacts: it steps down on a grab and takes the role
          // back on a release.
          if (flags & bfDefault) {
            amDefault = event.message.command == cmReleaseDefault;
            drawView();
          }
          break;
        case cmCommandSetChanged:
          // The command may have been enabled or disabled, which changes the colours.
          drawView();
          break;
      }
      break;
  }
}
