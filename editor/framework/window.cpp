// TFrame and TWindow: frame drawing and mouse actions, commands, zoom, move and resize.
#include "window.h"

#include <algorithm>

#include "keys.h"
#include "program.h"
#include "scroll_bar.h"
#include "text.h"

// ---- TFrame

TFrame::TFrame(const TRect& bounds) : TView(bounds) {
  // The right and bottom edges follow the owner's, so the frame keeps covering the whole window
  // when it is resized.
  growMode = gfGrowHiX | gfGrowHiY;
  eventMask |= evBroadcast;
}

// The cast gives null when there is no owner or the owner is not a window; draw() then leaves out
// title and icons, and handleEvent() ignores the press.
TWindow* TFrame::window() const { return dynamic_cast<TWindow*>(owner); }

void TFrame::setState(uint16_t aState, bool enable) {
  TView::setState(aState, enable);
  // Of the state bits, draw() reads just these two, so other changes need no redraw from here.
  if (aState & (sfActive | sfDragging)) drawView();
}

void TFrame::draw() {
  TWindow* w = window();
  bool active = getState(sfActive);
  bool dragging = getState(sfDragging);
  uint8_t frameAttr = dragging ? getColor(cwFrameIcon)
                      : active ? getColor(cwFrameActive)
                               : getColor(cwFramePassive);
  uint8_t iconAttr = active ? getColor(cwFrameIcon) : frameAttr;
  // Eight characters in a fixed order: indices 0 to 2 make the top line, 3 and 4 the sides, 5 to 7
  // the bottom line.
  const char32_t* box = active && !dragging ? U"╔═╗║║╚═╝" : U"┌─┐││└─┘";
  if (dragging) box = U"╔═╗║║╚═╝";
  int W = size.x, H = size.y;
  TDrawBuffer b(W);
  // Top line with title, icons and number.
  b.moveChar(0, box[1], frameAttr, W);
  b.moveChar(0, box[0], frameAttr, 1);
  b.moveChar(W - 1, box[2], frameAttr, 1);
  if (w) {
    int number = w->number;
    int right = W - 3;
    bool roomForIcons = W >= 12;  // a tiny window keeps its corners
    if ((w->flags & wfZoom) && active && roomForIcons) {
      b.moveStr(W - 5, "[", iconAttr);
      b.moveStr(W - 4, w->zoomed() ? "↕" : "↑", iconAttr);
      b.moveStr(W - 3, "]", iconAttr);
      right = W - 7;
    } else if (w->flags & wfZoom) {
      // A passive window shows no zoom icon, yet the number keeps the same column, so it does not
      // jump when the window becomes active. With W = 40 the icon takes columns 35 to 37 and the
      // number column 33.
      right = W - 7;
    }
    if (number > 0 && number < 10 && right > 1) {
      char digit[2] = {static_cast<char>('0' + number), 0};
      b.moveStr(right, digit, frameAttr);
    }
    int left = 1;
    if ((w->flags & wfClose) && active && roomForIcons) {
      b.moveStr(2, "[", iconAttr);
      b.moveStr(3, "■", iconAttr);
      b.moveStr(4, "]", iconAttr);
      left = 5;
    }
    int room = (number > 0 && number < 10 ? right : (w->flags & wfZoom ? W - 5 : W - 1)) - left - 2;
    std::string t = w->getTitle(room);
    if (!t.empty() && room > 2) {
      int tw = std::min(textWidth(t) + 2, room);
      // Centred with a blank on both sides, but kept to the right of the close icon. For an active
      // 40-column window with both icons and number 1, room is 33 - 5 - 2 = 26; the title "abc"
      // gives tw = 5 and x = 17, so its text starts at column 18.
      int x = std::max(left + 1, (W - tw) / 2);
      b.moveChar(x, U' ', frameAttr, tw);
      b.moveStr(x + 1, t, frameAttr, tw - 2);
    }
  }
  writeLine(0, 0, W, 1, b);
  // Sides.
  TDrawBuffer side(W);
  side.moveChar(0, box[3], frameAttr, 1);
  side.moveChar(W - 1, box[4], frameAttr, 1);
  for (int y = 1; y < H - 1; ++y) {
    // Only the two border columns are written in these rows; a full-width write would cover what
    // the other subviews show inside.
    writeLine(0, y, 1, 1, side);
    TDrawBuffer r(1);
    r[0] = {box[4], frameAttr};
    writeLine(W - 1, y, 1, 1, r);
  }
  // Bottom line, with the resize corner of an active window that can grow.
  if (H > 1) {
    TDrawBuffer bottom(W);
    bottom.moveChar(0, box[6], frameAttr, W);
    bottom.moveChar(0, box[5], frameAttr, 1);
    bottom.moveChar(W - 1, box[7], frameAttr, 1);
    // The two cells marked here are the ones handleEvent() takes as the resize corner, so change
    // both places together.
    if (w && (w->flags & wfGrow) && active && W > 2) {
      bottom.moveChar(W - 2, U'─', iconAttr, 1);
      bottom.moveChar(W - 1, U'┘', iconAttr, 1);
    }
    writeLine(0, H - 1, W, 1, bottom);
  }
}

void TFrame::handleEvent(TEvent& event) {
  TView::handleEvent(event);
  TWindow* w = window();
  // The type is tested after the base class has run, so a press that it consumed goes no further.
  if (!w || event.what != evMouseDown) return;
  TPoint p = makeLocal(event.mouse.where);
  if (p.y == 0) {
    // Columns 2 to 4 are where draw() puts the close icon. On an inactive window the icon is not
    // drawn, and a press there falls through to the move branch.
    if ((w->flags & wfClose) && getState(sfActive) && p.x >= 2 && p.x <= 4) {
      TEvent e;
      e.what = evCommand;
      e.message.command = cmClose;
      // Naming the window makes other windows skip the command through their forMe test. Posting
      // it, rather than calling close() here, avoids destroying the window while its own frame is
      // still handling the press.
      e.message.infoPtr = w;
      putEvent(e);
      clearEvent(event);
    } else if ((w->flags & wfZoom) && getState(sfActive) &&
               (event.mouse.doubleClick || (p.x >= size.x - 5 && p.x <= size.x - 3))) {
      TEvent e;
      e.what = evCommand;
      e.message.command = cmZoom;
      e.message.infoPtr = w;
      putEvent(e);
      clearEvent(event);
    } else if (w->flags & wfMove) {
      w->dragView(event, w->dragMode | dmDragMove, w->owner ? w->owner->getExtent() : TRect(),
                  kMinWinSize, w->owner ? w->owner->size : w->size);
      clearEvent(event);
    }
  } else if (p.y == size.y - 1 && p.x >= size.x - 2 && (w->flags & wfGrow)) {
    w->dragView(event, w->dragMode | dmDragGrow, w->owner ? w->owner->getExtent() : TRect(),
                kMinWinSize, w->owner ? w->owner->size : w->size);
    clearEvent(event);
  }
}

// ---- TWindow

TWindow::TWindow(const TRect& bounds, std::string aTitle, int aNumber)
    : TGroup(bounds), number(aNumber), title(std::move(aTitle)) {
  state |= sfShadow;
  options |= ofSelectable | ofTopSelect;
  growMode = gfGrowAll | gfGrowRel;
  // Gives zoom() a rectangle to return to even if the window has never been zoomed.
  zoomRect = getBounds();
  // During construction a virtual call runs this class's initFrame(), not a subclass override. A
  // null result leaves the window without a frame.
  if ((frame = initFrame(getExtent()))) insert(frame);
}

// The size hint is ignored; TFrame::draw() limits the text to tw - 2 columns itself.
std::string TWindow::getTitle(int) { return title; }

void TWindow::draw() {
  // The interior shows the window's background wherever no subview covers it.
  TDrawBuffer b(size.x);
  b.moveChar(0, U' ', getColor(cwScrollerNormal), size.x);
  writeLine(0, 0, size.x, size.y, b);
  // Has to follow the fill, which covers the full window and would otherwise blank the subviews.
  TGroup::draw();
}

bool TWindow::zoomed() const {
  if (!owner) return false;
  // Worked out from the size at each call, so a window stretched by hand to the owner's size also
  // counts as zoomed.
  return size == owner->size;
}

void TWindow::sizeLimits(TPoint& min, TPoint& max) {
  TView::sizeLimits(min, max);
  min = kMinWinSize;
}

void TWindow::close() {
  // valid() can refuse the close. After destroy() the window must not be used again, by this
  // method or its callers.
  if (valid(cmClose)) destroy(this);
}

void TWindow::zoom() {
  if (!owner) return;
  TPoint min, max;
  sizeLimits(min, max);
  // Only the size decides the direction. With a maximum of 80x23, a 40x10 window saves its bounds
  // and fills the area; the next call finds the size equal and restores them. If it was resized in
  // between, the new bounds are saved instead.
  if (size != max) {
    zoomRect = getBounds();
    locate(TRect(0, 0, max.x, max.y));
  } else {
    locate(zoomRect);
  }
}

void TWindow::setState(uint16_t aState, bool enable) {
  TGroup::setState(aState, enable);
  // The window is active exactly as it is selected. The nested call carries only sfActive, so it
  // does not recurse again.
  if (aState & sfSelected) setState(sfActive, enable);
}

TScrollBar* TWindow::standardScrollBar(uint16_t aOptions) {
  TRect r = getExtent();
  // The bars lie on the frame's own lines, clear of the corners: in a 40x10 window the vertical
  // one is (39,1)-(40,9) and the horizontal one (2,9)-(38,10).
  if (aOptions & sbVertical)
    r = TRect(r.b.x - 1, r.a.y + 1, r.b.x, r.b.y - 1);
  else
    r = TRect(r.a.x + 2, r.b.y - 1, r.b.x - 2, r.b.y);
  auto* s = new TScrollBar(r);
  insert(s);
  if (aOptions & sbHandleKeyboard) s->options |= ofPostProcess;
  return s;
}

void TWindow::handleEvent(TEvent& event) {
  // Subviews see the event first, so Tab moves the focus here only if none of them consumed it.
  TGroup::handleEvent(event);
  if (event.what == evCommand) {
    // A command without a target is meant for whichever window receives it.
    bool forMe = !event.message.infoPtr || event.message.infoPtr == this;
    switch (event.message.command) {
      case cmResize:
        if ((flags & (wfMove | wfGrow)) && forMe && owner) {
          uint8_t mode = dragMode;
          if (flags & wfMove) mode |= dmDragMove;
          if (flags & wfGrow) mode |= dmDragGrow;
          dragView(event, mode, owner->getExtent(), kMinWinSize, owner->size);
          clearEvent(event);
        }
        break;
      case cmClose:
        if ((flags & wfClose) && forMe) {
          // Cleared before close(), because the window may no longer exist afterwards.
          clearEvent(event);
          if (getState(sfModal)) {
            TEvent e;
            e.what = evCommand;
            e.message.command = cmCancel;
            putEvent(e);
          } else {
            close();
          }
        }
        break;
      case cmZoom:
        if ((flags & wfZoom) && forMe) {
          zoom();
          clearEvent(event);
        }
        break;
    }
  } else if (event.what == evKeyDown) {
    uint16_t k = event.keyDown.keyCode;
    if (k == kbTab || k == kbShiftTab) {
      focusNext(k == kbTab);
      clearEvent(event);
    }
  } else if (event.what == evBroadcast && event.message.command == cmSelectWindowNum &&
             reinterpret_cast<intptr_t>(event.message.infoPtr) == number &&
             (options & ofSelectable) && getState(sfVisible)) {
    select();
    clearEvent(event);
  }
}

namespace {

// Keeps a dragged rectangle within the limits: always at least one cell of it inside, and
// fully inside on the sides the mode limits.
TRect limitRect(TRect r, const TRect& limits, uint8_t mode) {
  TPoint s = r.b - r.a;
  TPoint p = r.a;
  // With limits 0 to 80 and a width of 20, x stays within -19 to 79.
  p.x = std::min(std::max(p.x, limits.a.x - s.x + 1), limits.b.x - 1);
  p.y = std::min(std::max(p.y, limits.a.y - s.y + 1), limits.b.y - 1);
  if (mode & dmLimitLoX) p.x = std::max(p.x, limits.a.x);
  if (mode & dmLimitLoY) p.y = std::max(p.y, limits.a.y);
  // The high limits are applied after the low ones and so win when the window is too big: 90
  // columns within 80 end at x = -10.
  if (mode & dmLimitHiX) p.x = std::min(p.x, limits.b.x - s.x);
  if (mode & dmLimitHiY) p.y = std::min(p.y, limits.b.y - s.y);
  return TRect(p, p + s);
}

TRect sizedRect(TRect r, TPoint s, TPoint minSize, TPoint maxSize) {
  // std::clamp needs ordered bounds, so the minimum wins over a smaller maximum: 16 against 10
  // gives 16.
  s.x = std::clamp(s.x, minSize.x, std::max(minSize.x, maxSize.x));
  s.y = std::clamp(s.y, minSize.y, std::max(minSize.y, maxSize.y));
  return TRect(r.a, r.a + s);
}

}  // namespace

void TWindow::dragView(TEvent& event, uint8_t mode, TRect limits, TPoint minSize, TPoint maxSize) {
  // Stays set for the whole loop so that the frame shows its dragging look; every way out of the
  // loops reaches the reset at the end.
  setState(sfDragging, true);
  TRect saved = getBounds();
  if (event.what == evMouseDown) {
    TPoint start = event.mouse.where;
    TRect r0 = getBounds();
    // When the mode allows both, a press on the top row moves and one elsewhere resizes.
    bool grow = (mode & dmDragGrow) && !(mode & dmDragMove && makeLocal(start).y == 0);
    TEvent e = event;
    while (mouseEvent(e, evMouseMove)) {
      // Measured from the press and applied to r0, not to the last position, so after hitting a
      // limit the window lines up with the mouse again on the way back.
      TPoint d = e.mouse.where - start;
      if (grow)
        locate(sizedRect(r0, r0.b - r0.a + d, minSize, maxSize));
      else
        locate(limitRect(TRect(r0).move(d.x, d.y), limits, mode));
    }
  } else {
    while (true) {
      TEvent e;
      getEvent(e);
      if (e.what == evNothing) {
        // Without this exit the loop would wait forever for a key once the input has run out.
        if (TProgram::application && TProgram::application->exhausted()) break;
        continue;
      }
      if (e.what != evKeyDown) continue;
      uint16_t k = e.keyDown.keyCode;
      if (k == kbEnter) break;
      if (k == kbEsc) {
        locate(saved);
        break;
      }
      // Resizing is also chosen without Shift when the mode does not allow moving.
      bool shift = (e.keyDown.shiftState & kbShift) || !(mode & dmDragMove);
      TPoint d{0, 0};
      switch (k) {
        case kbLeft:
          d.x = -1;
          break;
        case kbRight:
          d.x = 1;
          break;
        case kbUp:
          d.y = -1;
          break;
        case kbDown:
          d.y = 1;
          break;
        case kbCtrlLeft:
          d.x = -8;
          break;
        case kbCtrlRight:
          d.x = 8;
          break;
        case kbHome:
          if (!shift) d.x = limits.a.x - origin.x;
          break;
        case kbEnd:
          // The distance to the far edge: limit 80, width 20 and origin 10 give 50, which puts the
          // window at 60.
          if (!shift) d.x = limits.b.x - size.x - origin.x;
          break;
        case kbPgUp:
          if (!shift) d.y = limits.a.y - origin.y;
          break;
        case kbPgDn:
          if (!shift) d.y = limits.b.y - size.y - origin.y;
          break;
        default:
          continue;
      }
      // Bounds are read anew for each key, so steps add up, unlike in the mouse branch.
      TRect r = getBounds();
      if (shift && (mode & dmDragGrow))
        locate(sizedRect(r, size + d, minSize, maxSize));
      else if (mode & dmDragMove)
        locate(limitRect(r.move(d.x, d.y), limits, mode));
    }
  }
  setState(sfDragging, false);
}
