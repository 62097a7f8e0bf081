// TDesktop: background, window switching, tile and cascade.
#include "desktop.h"

#include <algorithm>
#include <cmath>

#include "palette.h"

TBackground::TBackground(const TRect& bounds, char32_t aPattern)
    : TView(bounds), pattern(aPattern) {
  growMode = gfGrowHiX | gfGrowHiY;
}

void TBackground::draw() {
  TDrawBuffer b(size.x);
  b.moveChar(0, pattern, getColor(cpBackground), size.x);
  writeLine(0, 0, size.x, size.y, b);
}

TDesktop::TDesktop(const TRect& bounds) : TGroup(bounds) {
  growMode = gfGrowHiX | gfGrowHiY;
  background = new TBackground(getExtent());
  insert(background);
}

std::vector<TView*> TDesktop::windows() const {
  std::vector<TView*> out;
  for (TView* v : subviews())
    if (v != background && (v->options & ofSelectable)) out.push_back(v);
  return out;
}

std::vector<TView*> TDesktop::tileable() const {
  std::vector<TView*> out;
  for (TView* v : windows())
    if ((v->options & ofTileable) && v->getState(sfVisible)) out.push_back(v);
  return out;
}

void TDesktop::handleEvent(TEvent& event) {
  TGroup::handleEvent(event);
  if (event.what != evCommand) return;
  std::vector<TView*> ws;
  for (TView* v : windows())
    if (v->getState(sfVisible)) ws.push_back(v);
  switch (event.message.command) {
    case cmNext:
      // The current window goes to the back; the one behind it comes forward.
      if (ws.size() > 1 && current && valid(cmReleasedFocus)) {
        TView* old = current;
        TView* next = ws[ws.size() - 2];
        next->select();
        old->putInFrontOf(background);
      }
      break;
    case cmPrev:
      // The window at the back comes forward.
      if (ws.size() > 1 && valid(cmReleasedFocus)) ws.front()->select();
      break;
    default:
      return;
  }
  clearEvent(event);
}

void TDesktop::cascade(const TRect& r) {
  std::vector<TView*> ws = tileable();
  int n = static_cast<int>(ws.size());
  if (n == 0) return;
  // The window at the back keeps the top-left corner; each one in front of it sits one column
  // right and one line down, all reaching the bottom-right corner.
  for (int i = 0; i < n; ++i) {
    int off = std::min(i, std::max(0, std::min(r.width(), r.height()) - 6));
    ws[static_cast<size_t>(i)]->locate(TRect(r.a.x + off, r.a.y + off, r.b.x, r.b.y));
  }
}

void TDesktop::tile(const TRect& r) {
  std::vector<TView*> ws = tileable();
  int n = static_cast<int>(ws.size());
  if (n == 0) return;
  // As many columns as the square root (rounded up); the last columns take one more row when
  // the count does not divide evenly. Windows fill columns from the left, front window first.
  int cols = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
  while ((cols - 1) * (cols - 1) >= n && cols > 1) --cols;
  int base = n / cols, extra = n % cols;
  int k = 0;
  for (int c = 0; c < cols; ++c) {
    int rows = base + (c >= cols - extra ? 1 : 0);
    int x1 = r.a.x + c * r.width() / cols, x2 = r.a.x + (c + 1) * r.width() / cols;
    for (int row = 0; row < rows && k < n; ++row, ++k) {
      int y1 = r.a.y + row * r.height() / rows, y2 = r.a.y + (row + 1) * r.height() / rows;
      ws[static_cast<size_t>(n - 1 - k)]->locate(TRect(x1, y1, x2, y2));
    }
  }
}
