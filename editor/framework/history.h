// Input histories: numbered lists of earlier entries shared by every input line with the same
// number (so two dialogs that use list 10 see the same texts), the small arrow button after an
// input line, and the window that lists them.
#pragma once

#include <string>
#include <vector>

#include "view.h"
#include "window.h"

class TInputLine;
class TListViewer;

// The shared store: newest first, no duplicates, no empty texts, at most kHistoryMax entries
// per list.
constexpr int kHistoryMax = 30;
void historyAdd(uint8_t id, const std::string& text);
const std::vector<std::string>& historyList(uint8_t id);
void historyClear();

class THistory : public TView {
 public:
  THistory(const TRect& bounds, TInputLine* aLink, uint8_t aHistoryId);
  void draw() override;
  void handleEvent(TEvent& event) override;
  // Opens the list under the input line; a chosen entry replaces the line's text.
  void open();
  TInputLine* link;
  uint8_t historyId;
};

class THistoryWindow : public TWindow {
 public:
  THistoryWindow(const TRect& bounds, uint8_t historyId);
  void handleEvent(TEvent& event) override;
  uint8_t paletteBase() const override { return 0; }  // the colours of the dialog around it
  std::string selection();
  TListViewer* viewer;
};
