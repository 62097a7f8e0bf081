// A view onto a larger area, scrolled by its scroll bars: `delta` is the top-left cell of the
// area shown, `limit` the area's size. The bars drive the delta; keys and the wheel reach the
// bars (a bar made with sbHandleKeyboard takes the cursor keys).
#pragma once

#include "view.h"

class TScrollBar;

class TScroller : public TView {
 public:
  TScroller(const TRect& bounds, TScrollBar* aHScrollBar, TScrollBar* aVScrollBar);
  void handleEvent(TEvent& event) override;
  void changeBounds(const TRect& bounds) override;
  void setState(uint16_t aState, bool enable) override;
  void scrollTo(int x, int y);
  void setLimit(int x, int y);
  // Called when the delta changed (after a bar moved); redraws.
  virtual void scrollDraw();

  TScrollBar* hScrollBar;
  TScrollBar* vScrollBar;
  TPoint delta;
  TPoint limit;

 private:
  void updateBars();
};
