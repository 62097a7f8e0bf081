// The status line: key sets chosen by the help context of the focused view, each item a "~"
// text (or none: a key binding only), a key and a command; the hint of the context after the
// items. Keys of enabled commands become commands before any view sees them.
#pragma once

#include <string>
#include <vector>

#include "view.h"

struct TStatusItem {
  TStatusItem(std::string aText, uint16_t aKey, uint16_t aCommand)
      : text(std::move(aText)), keyCode(aKey), command(aCommand) {}
  std::string text;  // empty: a key binding only
  uint16_t keyCode;
  uint16_t command;
};

struct TStatusDef {
  TStatusDef(uint16_t aMin, uint16_t aMax, std::vector<TStatusItem> aItems)
      : min(aMin), max(aMax), items(std::move(aItems)) {}
  uint16_t min;
  uint16_t max;
  std::vector<TStatusItem> items;
};

class TStatusLine : public TView {
 public:
  TStatusLine(const TRect& bounds, std::vector<TStatusDef> aDefs);
  void draw() override;
  void handleEvent(TEvent& event) override;
  // The hint for a help context ("" for none).
  virtual std::string hint(uint16_t aHelpCtx);
  // Follows the current help context; redraws when it changed.
  void update();
  // The items in force for the current help context (nullptr when no set covers it).
  const std::vector<TStatusItem>* items() const;
  // Shows a row of cells in place of the status line until it next has a reason to change
  // (another help context, a change of the enabled commands, a press on it, a new size): the
  // place of progress messages. The application shows it at once.
  void showMessage(const TDrawBuffer& row);
  bool showingMessage() const { return hasMessage_; }
  void changeBounds(const TRect& bounds) override;

  std::vector<TStatusDef> defs;
  uint16_t shownCtx = 0;

 private:
  int itemAt(int x) const;  // index of the drawn item under column x, or -1
  int pressed_ = -1;
  bool hasMessage_ = false;
  TDrawBuffer message_;
};
