// TScrollBar: drawing, mouse (arrows, page areas, thumb dragging, wheel) and keys.
#include "scroll_bar.h"

#include <algorithm>

#include "group.h"
#include "keys.h"
#include "palette.h"

// Keeps a number within a range, shows it as a thumb on a track and lets the mouse and keys move
// it. Input goes through scrollTo() to setParams(), which clamps the value, redraws and tells the
// owner if it changed. thumbPos() turns the value into a cell, and dragging in handleEvent() turns
// a cell back into a value. A width of one cell makes a bar vertical, which decides its arrows,
// keys and growth.
TScrollBar::TScrollBar(const TRect& bounds) : TView(bounds) {
  if (vertical())
    growMode = gfGrowLoX | gfGrowHiX | gfGrowHiY;
  else
    growMode = gfGrowLoY | gfGrowHiX | gfGrowHiY;
  eventMask |= evMouseWheel | evMouseAuto;
}

// The thumb moves between the two arrows, from cell 1 to length - 2. With length 12, range 0 to
// 100 and value 50 it is 1 + 50 * 9 / 100 = 5. The product is taken in long long so that a large
// range does not overflow int.
int TScrollBar::thumbPos() const {
  int track = length() - 2;
  if (track <= 1 || maxVal <= minVal) return 1;
  return 1 +
         static_cast<int>(static_cast<long long>(value - minVal) * (track - 1) / (maxVal - minVal));
}

void TScrollBar::draw() {
  uint8_t page = getColor(cwScrollBarPage);
  uint8_t controls = getColor(cwScrollBarControls);
  int n = length();
  TDrawBuffer b(n);
  b.moveChar(0, U'░', page, n);
  b.moveChar(0, vertical() ? U'▲' : U'◄', controls, 1);
  if (n > 1) b.moveChar(n - 1, vertical() ? U'▼' : U'►', controls, 1);
  if (n > 2) b.moveChar(maxVal > minVal ? thumbPos() : 1, U'■', controls, 1);
  // With nothing to scroll, this paints the track over the thumb drawn just before.
  if (maxVal <= minVal && n > 2) b.moveChar(1, U'░', page, n - 2);
  if (vertical()) {
    for (int i = 0; i < n; ++i) {
      TDrawBuffer one(1);
      one[0] = b[i];
      writeLine(0, i, 1, 1, one);
    }
  } else {
    writeLine(0, 0, n, 1, b);
  }
}

void TScrollBar::setParams(int aValue, int aMin, int aMax, int aPgStep, int aArStep) {
  // std::clamp needs a lower bound no greater than the upper, so the maximum is raised first.
  aMax = std::max(aMax, aMin);
  aValue = std::clamp(aValue, aMin, aMax);
  bool changed = aValue != value;
  value = aValue;
  minVal = aMin;
  maxVal = aMax;
  pgStep = aPgStep;
  arStep = aArStep;
  drawView();
  // Sent last, so the owner already reads the new value and range. A new range that leaves the
  // value alone causes a redraw but no broadcast.
  if (changed) message(owner, evBroadcast, cmScrollBarChanged, this);
}

void TScrollBar::scrollTo(int v) { setValue(v); }

void TScrollBar::handleEvent(TEvent& event) {
  TView::handleEvent(event);
  if (event.what == evMouseWheel && containsMouse(event)) {
    scrollTo(value + event.mouse.wheel * 3 * arStep);
    clearEvent(event);
    return;
  }
  if (event.what == evMouseDown) {
    message(owner, evBroadcast, cmScrollBarClicked, this);
    TPoint p = makeLocal(event.mouse.where);
    int at = vertical() ? p.y : p.x;
    int n = length();
    if (at == thumbPos() && maxVal > minVal) {
      // Drag the thumb along the track.
      TEvent e = event;
      while (mouseEvent(e, evMouseMove | evMouseAuto)) {
        TPoint q = makeLocal(e.mouse.where);
        int pos = std::clamp((vertical() ? q.y : q.x), 1, std::max(1, n - 2));
        int track = std::max(1, n - 3);
        // Spreads the range over the thumb's cells: with n = 12, cell 1 gives minVal and cell 10
        // gives 9 * range / 9, exactly maxVal. The clamp on `pos` lets the pointer run past the
        // ends.
        scrollTo(minVal +
                 static_cast<int>(static_cast<long long>(pos - 1) * (maxVal - minVal) / track));
      }
    } else {
      auto stepFor = [&](int pos) {
        if (pos <= 0) return -arStep;
        if (pos >= n - 1) return arStep;
        return pos < thumbPos() ? -pgStep : pgStep;
      };
      int step = stepFor(at);
      scrollTo(value + step);
      TEvent e = event;
      // While the button is held the step repeats, pausing when the pointer is off the bar.
      while (mouseEvent(e, evMouseAuto)) {
        if (containsMouse(e)) scrollTo(value + step);
      }
    }
    clearEvent(event);
    return;
  }
  if (event.what == evKeyDown && getState(sfVisible) && (options & ofPostProcess)) {
    int v = value;
    uint16_t k = event.keyDown.keyCode;
    if (vertical()) {
      switch (k) {
        case kbUp:
          v -= arStep;
          break;
        case kbDown:
          v += arStep;
          break;
        case kbPgUp:
          v -= pgStep;
          break;
        case kbPgDn:
          v += pgStep;
          break;
        case kbCtrlPgUp:
          v = minVal;
          break;
        case kbCtrlPgDn:
          v = maxVal;
          break;
        default:
          // Other keys return before clearEvent(), so the event stays available to other views.
          return;
      }
    } else {
      switch (k) {
        case kbLeft:
          v -= arStep;
          break;
        case kbRight:
          v += arStep;
          break;
        case kbCtrlLeft:
          v -= pgStep;
          break;
        case kbCtrlRight:
          v += pgStep;
          break;
        case kbHome:
          v = minVal;
          break;
        case kbEnd:
          v = maxVal;
          break;
        default:
          return;
      }
    }
    scrollTo(v);
    clearEvent(event);
  }
}
