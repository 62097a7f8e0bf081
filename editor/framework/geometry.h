// Rectangles in screen cells: the bounds every view is placed by.
#pragma once

#include <algorithm>

#include "point.h"

// A half-open rectangle: `a` is the top-left cell, `b` is one past the bottom-right cell, so
// an empty rectangle has a.x >= b.x or a.y >= b.y.
struct TRect {
  TPoint a;
  TPoint b;

  TRect() = default;
  TRect(int ax, int ay, int bx, int by) : a{ax, ay}, b{bx, by} {}
  TRect(TPoint pa, TPoint pb) : a(pa), b(pb) {}

  friend bool operator==(const TRect&, const TRect&) = default;
  int width() const { return b.x - a.x; }
  int height() const { return b.y - a.y; }
  bool empty() const { return a.x >= b.x || a.y >= b.y; }
  bool contains(TPoint p) const { return p.x >= a.x && p.x < b.x && p.y >= a.y && p.y < b.y; }
  TRect& move(int dx, int dy) {
    a.x += dx;
    b.x += dx;
    a.y += dy;
    b.y += dy;
    return *this;
  }
  TRect& grow(int dx, int dy) {
    a.x -= dx;
    b.x += dx;
    a.y -= dy;
    b.y += dy;
    return *this;
  }
  TRect& intersect(const TRect& r) {
    a.x = std::max(a.x, r.a.x);
    a.y = std::max(a.y, r.a.y);
    b.x = std::min(b.x, r.b.x);
    b.y = std::min(b.y, r.b.y);
    return *this;
  }
};
