// TCluster: layout in columns, drawing, keys and mouse.
#include "cluster.h"

#include <algorithm>

#include "group.h"
#include "hot_key.h"
#include "keys.h"
#include "palette.h"
#include "text.h"

// Lays out labelled choices in columns and turns keys and clicks into calls of press and movedTo,
// which the subclasses use to change value. Drawing, the cursor and findSel all take positions
// from itemPos, so a click hits the item drawn there. sel is the item under the cursor and is kept
// apart from value.
TCluster::TCluster(const TRect& bounds, std::vector<std::string> aStrings)
    : TView(bounds), strings(std::move(aStrings)) {
  options |= ofSelectable | ofFirstClick | ofPreProcess | ofPostProcess;
  state |= sfCursorVis;
}

// The widest label plus five columns for the icon and one for the gap.
int TCluster::columnWidth() const {
  int w = 0;
  for (const std::string& s : strings) w = std::max(w, cstrWidth(s));
  return w + 6;
}

// With three rows, item 4 goes to the second column, second row. The minimum of one row avoids a
// division by zero in a view of no height.
TPoint TCluster::itemPos(int item) const {
  int rows = std::max(1, size.y);
  return {(item / rows) * columnWidth(), item % rows};
}

int TCluster::findSel(TPoint local) const {
  for (int i = 0; i < static_cast<int>(strings.size()); ++i) {
    TPoint p = itemPos(i);
    if (local.y == p.y && local.x >= p.x && local.x < p.x + columnWidth()) return i;
  }
  return -1;
}

void TCluster::draw() {
  uint8_t normal = getColor(cdClusterNormal);
  uint8_t selected = getColor(cdClusterSelected);
  uint8_t hot = getColor(cdClusterShortcut);
  for (int row = 0; row < size.y; ++row) {
    TDrawBuffer b(size.x);
    b.moveChar(0, U' ', normal, size.x);
    for (int i = 0; i < static_cast<int>(strings.size()); ++i) {
      TPoint p = itemPos(i);
      if (p.y != row) continue;
      uint8_t c = (i == sel && getState(sfFocused)) ? selected : normal;
      b.moveChar(p.x, U' ', c, columnWidth());
      b.moveStr(p.x, icon(), c);
      if (mark(i)) b.putChar(p.x + 2, marker());
      b.moveCStr(p.x + 5, strings[static_cast<size_t>(i)], c, hot);
    }
    writeLine(0, row, size.x, 1, b);
  }
  TPoint p = itemPos(sel);
  // Puts the cursor on the mark inside the brackets, the icon's third column.
  cursor = {p.x + 2, p.y};
}

void TCluster::handleEvent(TEvent& event) {
  TView::handleEvent(event);
  int n = static_cast<int>(strings.size());
  if (n == 0) return;
  if (event.what == evMouseDown && containsMouse(event)) {
    int i = findSel(makeLocal(event.mouse.where));
    if (i >= 0) {
      sel = i;
      press(i);
      drawView();
    }
    clearEvent(event);
    return;
  }
  if (event.what != evKeyDown) return;
  bool focused = getState(sfFocused);
  if (focused) {
    int rows = std::max(1, size.y);
    int next = -1;
    switch (event.keyDown.keyCode) {
      case kbUp:
        // Adding n keeps the remainder from going negative: from item 0 of 5, Up goes to 4.
        next = (sel + n - 1) % n;
        break;
      case kbDown:
        next = (sel + 1) % n;
        break;
      case kbLeft:
        // Left and Right jump a whole column, rows items at a time; where no item lies there, sel
        // stays but the key is still consumed.
        next = sel - rows >= 0 ? sel - rows : sel;
        break;
      case kbRight:
        next = sel + rows < n ? sel + rows : sel;
        break;
      case kbSpace:
        press(sel);
        drawView();
        clearEvent(event);
        return;
    }
    if (next >= 0) {
      sel = next;
      movedTo(sel);
      drawView();
      clearEvent(event);
      return;
    }
  }
  // A bare letter counts only when the cluster has the focus or in the post-process phase, so a
  // focused input line gets its letters first.
  bool plain = focused || (owner && owner->phase == phPostProcess);
  for (int i = 0; i < n; ++i) {
    if (hotKeyMatches(event, strings[static_cast<size_t>(i)], plain)) {
      // The focus change can fail; then nothing is pressed, but the key is still used up.
      if (focus()) {
        sel = i;
        press(i);
        drawView();
      }
      clearEvent(event);
      return;
    }
  }
}
