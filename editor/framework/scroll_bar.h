// Scroll bars: arrows at both ends, a shaded track and a thumb; they tell their owner of every
// change by the broadcast cmScrollBarChanged.
#pragma once

#include "view.h"

enum : uint16_t {
  sbHorizontal = 0x000,
  sbVertical = 0x001,
  sbHandleKeyboard = 0x002,
};

class TScrollBar : public TView {
 public:
  explicit TScrollBar(const TRect& bounds);
  void draw() override;
  void handleEvent(TEvent& event) override;
  void setParams(int aValue, int aMin, int aMax, int aPgStep, int aArStep);
  void setRange(int aMin, int aMax) { setParams(value, aMin, aMax, pgStep, arStep); }
  void setStep(int aPgStep, int aArStep) { setParams(value, minVal, maxVal, aPgStep, aArStep); }
  void setValue(int aValue) { setParams(aValue, minVal, maxVal, pgStep, arStep); }
  bool vertical() const { return size.x == 1; }

  int value = 0;
  int minVal = 0;
  int maxVal = 0;
  int pgStep = 1;
  int arStep = 1;

 private:
  int length() const { return vertical() ? size.y : size.x; }
  int thumbPos() const;  // cell of the thumb along the bar
  void scrollTo(int v);
};
