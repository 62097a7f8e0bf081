// The clock in the last 8 columns of the menu line: hours, minutes and seconds of the local
// time, redrawn only when the second changes.
#pragma once

#include <ctime>
#include <functional>
#include <string>

#include "view.h"

class TClockView : public TView {
 public:
  // `now` gives the time of day to show (the local time when empty; tests give their own).
  explicit TClockView(const TRect& bounds, std::function<std::tm()> now = {});
  void draw() override;
  // Reads the time; redraws when its seconds differ from those last shown.
  void update();
  const std::string& text() const { return text_; }
  // Milliseconds from now to the next whole second of the steady clock, for the idle wait.
  static int msToNextSecond();

 private:
  std::function<std::tm()> now_;
  int lastSecond_ = -1;  // no time shows second -1, so the first update always draws
  std::string text_;
};
