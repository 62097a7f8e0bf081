// TScroller: the delta follows the scroll bars, and the bars the limit and the size.
#include "scroller.h"

#include <algorithm>

#include "group.h"
#include "scroll_bar.h"

// Shows part of a larger area and keeps its offset in step with up to two scroll bars. Changes
// from the program go from scrollTo() through updateBars() to the bars; changes made on a bar come
// back as a broadcast that leads to scrollDraw(). Either bar may be null.
TScroller::TScroller(const TRect& bounds, TScrollBar* aHScrollBar, TScrollBar* aVScrollBar)
    : TView(bounds), hScrollBar(aHScrollBar), vScrollBar(aVScrollBar) {
  options |= ofSelectable;
  eventMask |= evBroadcast | evMouseWheel;
  growMode = gfGrowHiX | gfGrowHiY;
}

void TScroller::updateBars() {
  // Moving one bar tells us at once (scrollDraw), so the wanted delta is kept apart until both
  // bars stand on it.
  TPoint want = delta;
  if (hScrollBar)
    hScrollBar->setParams(want.x, 0, std::max(0, limit.x - size.x), std::max(1, size.x - 1), 1);
  if (vScrollBar)
    vScrollBar->setParams(want.y, 0, std::max(0, limit.y - size.y), std::max(1, size.y - 1), 1);
  delta = want;
}

void TScroller::scrollDraw() {
  TPoint d{hScrollBar ? hScrollBar->value : 0, vScrollBar ? vScrollBar->value : 0};
  // Broadcasts that bring no new offset end here, without a redraw.
  if (d != delta) {
    delta = d;
    drawView();
  }
}

void TScroller::scrollTo(int x, int y) {
  delta = {std::clamp(x, 0, std::max(0, limit.x - size.x)),
           std::clamp(y, 0, std::max(0, limit.y - size.y))};
  updateBars();
  drawView();
}

void TScroller::setLimit(int x, int y) {
  limit = {std::max(0, x), std::max(0, y)};
  // Scrolling to the present offset pulls it back within the new limit and refreshes the bars'
  // ranges.
  scrollTo(delta.x, delta.y);
}

void TScroller::changeBounds(const TRect& bounds) {
  TView::changeBounds(bounds);
  scrollTo(delta.x, delta.y);
}

void TScroller::setState(uint16_t aState, bool enable) {
  TView::setState(aState, enable);
  if (aState & (sfActive | sfSelected)) drawView();
}

void TScroller::handleEvent(TEvent& event) {
  TView::handleEvent(event);
  if (event.what == evBroadcast && event.message.command == cmScrollBarChanged &&
      event.message.infoPtr &&
      (event.message.infoPtr == hScrollBar || event.message.infoPtr == vScrollBar)) {
    scrollDraw();
  } else if (event.what == evMouseWheel && containsMouse(event) && vScrollBar) {
    vScrollBar->setValue(vScrollBar->value + 3 * event.mouse.wheel);
    clearEvent(event);
  }
}
