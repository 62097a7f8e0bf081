// The desktop: the shaded background and the windows over it, with tiling, cascading and
// switching to the next or previous window.
#pragma once

#include "group.h"

class TBackground : public TView {
 public:
  explicit TBackground(const TRect& bounds, char32_t aPattern = U'░');
  void draw() override;
  char32_t pattern;
};

class TDesktop : public TGroup {
 public:
  explicit TDesktop(const TRect& bounds);
  void handleEvent(TEvent& event) override;
  void tile(const TRect& r);
  void cascade(const TRect& r);
  // The visible tileable windows, back to front.
  std::vector<TView*> tileable() const;
  // The windows (selectable views other than the background), back to front.
  std::vector<TView*> windows() const;
  TBackground* background = nullptr;
};
