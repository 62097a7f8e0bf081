// TStatusLine: drawing with the hint, key bindings, mouse presses.
#include "status_line.h"

#include "group.h"
#include "palette.h"
#include "program.h"
#include "text.h"

// Shows the items that belong to the current help context and turns clicks and keys into their
// commands. update() runs on each event handled and picks up a change of context, which items()
// then uses to select the list. A message row from showMessage() can cover the items until the
// context, the bounds or the command set changes, or the mouse is pressed.
TStatusLine::TStatusLine(const TRect& bounds, std::vector<TStatusDef> aDefs)
    : TView(bounds), defs(std::move(aDefs)) {
  options |= ofPreProcess;
  eventMask |= evBroadcast;
  growMode = gfGrowLoY | gfGrowHiX | gfGrowHiY;
}

// An empty hint makes draw() leave out the separator as well.
std::string TStatusLine::hint(uint16_t) { return {}; }

// Both ends of a range count, and where ranges overlap the first definition wins. The result is
// null when none matches, which callers must check.
const std::vector<TStatusItem>* TStatusLine::items() const {
  for (const TStatusDef& d : defs)
    if (shownCtx >= d.min && shownCtx <= d.max) return &d.items;
  return nullptr;
}

void TStatusLine::update() {
  // Without an application the view's own context is used.
  uint16_t h = TProgram::application ? TProgram::application->currentHelpCtx() : helpCtx;
  if (h != shownCtx) {
    shownCtx = h;
    hasMessage_ = false;
    drawView();
  }
}

void TStatusLine::showMessage(const TDrawBuffer& row) {
  message_ = row;
  hasMessage_ = true;
  if (TProgram::application) TProgram::application->redraw();
}

void TStatusLine::changeBounds(const TRect& bounds) {
  hasMessage_ = false;
  TView::changeBounds(bounds);
}

// Returns an index into the whole list, including items without text, which take no room. Texts 7
// and 4 cells wide cover columns 0 to 8 and 9 to 14, as a blank stands on either side. These
// widths must agree with those in draw().
int TStatusLine::itemAt(int x) const {
  const auto* list = items();
  if (!list) return -1;
  int i = 0;
  for (int n = 0; n < static_cast<int>(list->size()); ++n) {
    const std::string& t = (*list)[static_cast<size_t>(n)].text;
    if (t.empty()) continue;
    int w = cstrWidth(t) + 2;
    if (x >= i && x < i + w) return n;
    i += w;
  }
  return -1;
}

void TStatusLine::draw() {
  if (hasMessage_) {
    TDrawBuffer b(size.x);
    // The rest of the row takes the colour of the message's first cell, so a short message still
    // fills the line evenly.
    b.moveChar(0, U' ', message_.width() > 0 ? message_[0].attr : getColor(cpMenuNormal), size.x);
    for (int i = 0; i < size.x && i < message_.width(); ++i) b[i] = message_[i];
    writeLine(0, 0, size.x, 1, b);
    return;
  }
  uint8_t normal = getColor(cpMenuNormal);
  TDrawBuffer b(size.x);
  b.moveChar(0, U' ', normal, size.x);
  int x = 0;
  if (const auto* list = items()) {
    for (int n = 0; n < static_cast<int>(list->size()); ++n) {
      const TStatusItem& item = (*list)[static_cast<size_t>(n)];
      if (item.text.empty()) continue;
      int w = cstrWidth(item.text);
      if (x + w >= size.x) break;
      bool on = commandEnabled(item.command);
      bool sel = n == pressed_;
      uint8_t c = getColor(sel ? (on ? cpMenuSelected : cpMenuSelectedDisabled)
                               : (on ? cpMenuNormal : cpMenuDisabled));
      uint8_t hot = getColor(sel ? (on ? cpMenuSelectedShortcut : cpMenuSelectedDisabled)
                                 : (on ? cpMenuShortcut : cpMenuDisabled));
      b.moveChar(x, U' ', c, 1);
      b.moveCStr(x + 1, item.text, c, hot);
      b.moveChar(x + w + 1, U' ', c, 1);
      x += w + 2;
    }
  }
  if (x < size.x - 2) {
    std::string h = hint(shownCtx);
    if (!h.empty()) {
      b.moveStr(x, "│ ", normal);
      b.moveStr(x + 2, h, normal, size.x - x - 2);
    }
  }
  writeLine(0, 0, size.x, 1, b);
}

void TStatusLine::handleEvent(TEvent& event) {
  TView::handleEvent(event);
  update();
  switch (event.what) {
    case evMouseDown: {
      hasMessage_ = false;
      // Track the press; the command goes out when the button is released on the same item.
      TEvent e = event;
      // The first pass handles the press itself, before waiting for movement. Off the items the
      // index becomes -1, so releasing there chooses nothing.
      do {
        int i = mouseInView(e.mouse.where) ? itemAt(makeLocal(e.mouse.where).x) : -1;
        if (i != pressed_) {
          pressed_ = i;
          drawView();
        }
      } while (mouseEvent(e, evMouseMove));
      int chosen = pressed_;
      pressed_ = -1;
      drawView();
      const auto* list = items();
      if (list && chosen >= 0 && commandEnabled((*list)[static_cast<size_t>(chosen)].command)) {
        event.what = evCommand;
        event.message.command = (*list)[static_cast<size_t>(chosen)].command;
        event.message.infoPtr = nullptr;
        // The command is queued as a new event, and the mouse press is then cleared.
        putEvent(event);
      }
      clearEvent(event);
      break;
    }
    case evKeyDown:
      if (const auto* list = items()) {
        for (const TStatusItem& item : *list) {
          if (item.keyCode == event.keyDown.keyCode && commandEnabled(item.command)) {
            // The key event becomes the command in place and is not cleared, so it travels on as a
            // command. Items without text are matched too, which lets them serve as mere key
            // bindings.
            event.what = evCommand;
            event.message.command = item.command;
            event.message.infoPtr = nullptr;
            return;
          }
        }
      }
      break;
    case evBroadcast:
      // Enabled and disabled items differ in colour, so the line has to be drawn again.
      if (event.message.command == cmCommandSetChanged) {
        hasMessage_ = false;
        drawView();
      }
      break;
    default:
      break;
  }
}
