// Static text: wrapped to the view's width; "\n" ends a line and a line that starts with
// character 3 is centred.
#pragma once

#include <string>

#include "view.h"

class TStaticText : public TView {
 public:
  TStaticText(const TRect& bounds, std::string aText);
  void draw() override;
  std::string text;
};
