// TListViewer and TListBox: drawing in columns, keys, mouse, wheel and scroll bars.
#include "list_viewer.h"

#include <algorithm>

#include "group.h"
#include "keys.h"
#include "palette.h"
#include "scroll_bar.h"

// Shows numbered items in columns that fill from top to bottom, and keeps the focused item, the
// first shown item and the scroll bars in step. Moves by key, mouse, wheel or scroll bar go
// through focusItemNum, which clamps the number and calls focusItem to scroll, update the bars and
// redraw. The number of items comes from setRange, and the texts come from getText, which TListBox
// answers from its own vector.
TListViewer::TListViewer(const TRect& bounds, int aNumCols, TScrollBar* aHScrollBar,
                         TScrollBar* aVScrollBar)
    : TView(bounds),
      hScrollBar(aHScrollBar),
      vScrollBar(aVScrollBar),
      numCols(std::max(1, aNumCols)),
      listNormal(cdListNormal),
      listFocused(cdListFocused),
      listSelected(cdListSelected),
      listDivider(cdListDivider) {
  options |= ofSelectable | ofFirstClick;
  eventMask |= evBroadcast | evMouseWheel;
  updateScrollBars();
}

std::string TListViewer::getText(int) { return {}; }

// A focus beyond the new end moves to the last item (focused 9 with a range of 5 becomes 4), or to
// 0 for an empty list.
void TListViewer::setRange(int aRange) {
  range = std::max(0, aRange);
  if (focused >= range) focused = std::max(0, range - 1);
  if (topItem >= range) topItem = 0;
  updateScrollBars();
  drawView();
}

void TListViewer::updateScrollBars() {
  int page = std::max(1, size.y * numCols);
  if (vScrollBar) {
    // The bar's value is the focused item, not topItem. With one column a page step is one less
    // than the height, so a line of the old page stays in view; with more columns an arrow step is
    // a whole column.
    if (numCols == 1)
      vScrollBar->setParams(focused, 0, std::max(0, range - 1), std::max(1, size.y - 1), 1);
    else
      vScrollBar->setParams(focused, 0, std::max(0, range - 1), page, size.y);
  }
  if (hScrollBar && numCols > 1)
    hScrollBar->setParams(focused, 0, std::max(0, range - 1), page, size.y);
}

void TListViewer::changeBounds(const TRect& bounds) {
  TView::changeBounds(bounds);
  // Focusing the same item again recomputes topItem and the page steps for the new size.
  focusItem(focused);
}

void TListViewer::setState(uint16_t aState, bool enable) {
  TView::setState(aState, enable);
  if ((aState & (sfSelected | sfActive | sfVisible)) != 0) {
    if (hScrollBar) hScrollBar->setState(sfVisible, getState(sfVisible));
    if (vScrollBar) vScrollBar->setState(sfVisible, getState(sfVisible));
    drawView();
  }
}

// Does not clamp; focusItemNum does that for its callers.
void TListViewer::focusItem(int item) {
  focused = item;
  int rows = std::max(1, size.y);
  int page = rows * numCols;
  if (item < topItem) {
    topItem = numCols == 1 ? item : item - item % rows;
  } else if (item >= topItem + page) {
    // One column scrolls just far enough: 5 rows and item 7 give topItem 3. Several columns scroll
    // by whole columns: 2 columns of 5 rows and item 12 give 12 - 2 - 5 = 5, which puts the item
    // in the last column.
    topItem = numCols == 1 ? item - rows + 1 : item - item % rows - rows * (numCols - 1);
  }
  topItem = std::max(0, topItem);
  updateScrollBars();
  drawView();
}

void TListViewer::focusItemNum(int item) {
  if (range == 0) return;
  item = std::clamp(item, 0, range - 1);
  // An unchanged item is focused again only if it lies above the shown part.
  if (item != focused || item < topItem) focusItem(item);
}

void TListViewer::selectItem(int) { message(owner, evBroadcast, cmListItemSelected, this); }

void TListViewer::draw() {
  bool active =
      getState(sfSelected) && (!owner || owner->getState(sfActive) || owner->getState(sfSelected));
  uint8_t normal = getColor(static_cast<uint8_t>(listNormal));
  uint8_t focusedAttr = getColor(static_cast<uint8_t>(listFocused));
  uint8_t selectedAttr = getColor(static_cast<uint8_t>(listSelected));
  uint8_t divider = getColor(static_cast<uint8_t>(listDivider));
  // The extra 1 is the divider. At width 30 with 2 columns this is 16: 15 cells, a divider at 15,
  // then the last column takes the 14 cells left.
  int colWidth = size.x / numCols + 1;
  for (int row = 0; row < size.y; ++row) {
    TDrawBuffer b(size.x);
    b.moveChar(0, U' ', normal, size.x);
    for (int col = 0; col < numCols; ++col) {
      int item = col * size.y + row + topItem;
      int x = col * colWidth;
      int w = col == numCols - 1 ? size.x - x : colWidth - 1;
      uint8_t c = normal;
      if (item < range) {
        // By default isSelected is true for the focused item, so an inactive list still marks it,
        // in the selected colour.
        if (active && item == focused)
          c = focusedAttr;
        else if (isSelected(item))
          c = selectedAttr;
      }
      b.moveChar(x, U' ', c, w);
      if (item < range) b.moveStr(x + 1, getText(item), c, w - 1);
      if (col < numCols - 1) b.moveChar(x + w, U'│', divider, 1);
    }
    writeLine(0, row, size.x, 1, b);
  }
  int rel = focused - topItem;
  cursor = {(rel / std::max(1, size.y)) * colWidth + 1, rel % std::max(1, size.y)};
}

void TListViewer::handleEvent(TEvent& event) {
  TView::handleEvent(event);
  int rows = std::max(1, size.y);
  if (event.what == evMouseDown && containsMouse(event)) {
    // The loop overwrites this copy, so the original event keeps the doubleClick flag tested
    // afterwards.
    TEvent e = event;
    int colWidth = size.x / numCols + 1;
    do {
      TPoint p = makeLocal(e.mouse.where);
      if (getExtent().contains(p)) {
        // The inverse of the numbering in draw: with 5 rows, colWidth 16 and topItem 5, a click at
        // (20, 2) is 5 + 1 * 5 + 2 = 12.
        int item = topItem + (p.x / colWidth) * rows + p.y;
        if (item < range) focusItemNum(item);
      } else if (p.y < 0) {
        focusItemNum(focused - 1);
      } else if (p.y >= size.y) {
        focusItemNum(focused + 1);
      }
    } while (mouseEvent(e, evMouseMove | evMouseAuto));
    if (event.mouse.doubleClick && range > 0) selectItem(focused);
    clearEvent(event);
    return;
  }
  if (event.what == evMouseWheel && containsMouse(event)) {
    focusItemNum(focused + event.mouse.wheel * 3);
    clearEvent(event);
    return;
  }
  if (event.what == evKeyDown && getState(sfSelected)) {
    int next = focused;
    switch (event.keyDown.keyCode) {
      case kbUp:
        next = focused - 1;
        break;
      case kbDown:
        next = focused + 1;
        break;
      case kbLeft:
        next = numCols > 1 ? focused - rows : focused;
        break;
      case kbRight:
        next = numCols > 1 ? focused + rows : focused;
        break;
      case kbPgUp:
        next = focused - rows * numCols;
        break;
      case kbPgDn:
        next = focused + rows * numCols;
        break;
      // Home and End stay within the shown page, while Ctrl+PgUp and Ctrl+PgDn reach the ends of
      // the list. Results outside the range are clamped by focusItemNum.
      case kbHome:
        next = topItem;
        break;
      case kbEnd:
        next = topItem + rows * numCols - 1;
        break;
      case kbCtrlPgUp:
        next = 0;
        break;
      case kbCtrlPgDn:
        next = range - 1;
        break;
      case kbSpace:
        if (range > 0) selectItem(focused);
        clearEvent(event);
        return;
      default:
        return;
    }
    focusItemNum(next);
    clearEvent(event);
    return;
  }
  if (event.what == evBroadcast && event.message.command == cmScrollBarChanged &&
      event.message.infoPtr &&
      (event.message.infoPtr == vScrollBar || event.message.infoPtr == hScrollBar)) {
    auto* bar = static_cast<TScrollBar*>(event.message.infoPtr);
    // focusItem stores focused before it updates the bars, so a broadcast that only echoes the
    // list's own value stops here.
    if (bar->value != focused) focusItemNum(bar->value);
  }
}

TListBox::TListBox(const TRect& bounds, int aNumCols, TScrollBar* aScrollBar)
    : TListViewer(bounds, aNumCols, nullptr, aScrollBar) {}

std::string TListBox::getText(int item) {
  return item >= 0 && item < static_cast<int>(items_.size()) ? items_[static_cast<size_t>(item)]
                                                             : std::string();
}

void TListBox::newList(std::vector<std::string> aList) {
  items_ = std::move(aList);
  // Reset first, because setRange would keep an old position that still fits the new list.
  focused = topItem = 0;
  setRange(static_cast<int>(items_.size()));
}
