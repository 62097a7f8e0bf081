// A label: a "~" text before a control; its hot letter or a click focuses the control, and it
// lights up while the control has the focus.
#pragma once

#include <string>

#include "view.h"

class TLabel : public TView {
 public:
  TLabel(const TRect& bounds, std::string aText, TView* aLink);
  void draw() override;
  void handleEvent(TEvent& event) override;

  std::string text;
  TView* link;
  bool light = false;
};
