// Dialogs: grey windows with a double frame and a shadow, no number, that end with the command
// of the button pressed (Escape is Cancel, Enter presses the default button).
#pragma once

#include "window.h"

class TDialog : public TWindow {
 public:
  TDialog(const TRect& bounds, std::string aTitle);
  void handleEvent(TEvent& event) override;
  bool valid(uint16_t command) override;
};
