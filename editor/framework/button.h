// Buttons: a green face with a shadow and a "~" title; pressing one sends its command (or
// broadcasts it). The default button is pressed by Enter anywhere in the dialog, and a focused
// button is the default while it has the focus.
#pragma once

#include <string>

#include "view.h"

enum : uint8_t {
  bfNormal = 0x00,
  bfDefault = 0x01,
  bfLeftJust = 0x02,
  bfBroadcast = 0x04,
  bfGrabFocus = 0x08,
};

class TButton : public TView {
 public:
  TButton(const TRect& bounds, std::string aTitle, uint16_t aCommand, uint8_t aFlags);
  void draw() override;
  void handleEvent(TEvent& event) override;
  void setState(uint16_t aState, bool enable) override;
  virtual void press();

  std::string title;
  uint16_t command;
  uint8_t flags;
  bool amDefault;

 private:
  void drawState(bool down);
  bool down_ = false;
};
