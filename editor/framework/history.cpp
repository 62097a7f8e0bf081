// History lists, THistory and THistoryWindow.
#include "history.h"

#include <algorithm>
#include <map>

#include "group.h"
#include "input_line.h"
#include "keys.h"
#include "list_viewer.h"
#include "palette.h"
#include "scroll_bar.h"

namespace {
// Remembers texts typed into input lines, newest first, in lists keyed by a one-byte id, and lets
// the user pick one again. THistory records its linked line's text on focus loss, on
// cmRecordHistory and just before it opens; open() then runs a THistoryWindow modally and copies
// the choice back. The lists live in memory for the whole run and are shared by all links using
// the same id.
std::map<uint8_t, std::vector<std::string>>& store() {
  static std::map<uint8_t, std::vector<std::string>> lists;
  return lists;
}
}  // namespace

void historyAdd(uint8_t id, const std::string& text) {
  if (text.empty()) return;
  auto& list = store()[id];
  // Removing an equal entry first means a repeated text moves to the front: adding c to {a, b, c}
  // gives {c, a, b}.
  list.erase(std::remove(list.begin(), list.end(), text), list.end());
  list.insert(list.begin(), text);
  if (static_cast<int>(list.size()) > kHistoryMax) list.resize(kHistoryMax);
}

// An unknown id gets an empty list here, so the reference is always usable; historyClear()
// invalidates it.
const std::vector<std::string>& historyList(uint8_t id) { return store()[id]; }

void historyClear() { store().clear(); }

THistory::THistory(const TRect& bounds, TInputLine* aLink, uint8_t aHistoryId)
    : TView(bounds), link(aLink), historyId(aHistoryId) {
  // Lets this view see the Down key after the focused input line has passed it up.
  options |= ofPostProcess;
  eventMask |= evBroadcast;
}

void THistory::draw() {
  TDrawBuffer b(size.x);
  uint8_t sides = getColor(cdHistorySides);
  b.moveChar(0, U'▐', sides, 1);
  b.moveChar(1, U'↓', getColor(cdHistoryButton), 1);
  b.moveChar(2, U'▌', sides, 1);
  writeLine(0, 0, size.x, 1, b);
}

void THistory::open() {
  if (!link || !owner) return;
  // The line may refuse focus, and then nothing is recorded or opened.
  if (!link->focus()) return;
  historyAdd(historyId, link->getData());
  TRect r = link->getBounds();
  r.a.x--;
  r.b.x++;
  r.b.y += 7;
  r.a.y--;
  TRect p = owner->getExtent();
  r.intersect(p);
  // A line at row 5 gives rows 4 to 11, a frame around six entries. Shrinking after the
  // intersection keeps the owner's bottom row uncovered.
  r.b.y--;
  if (r.height() < 3) return;
  auto* w = new THistoryWindow(r, historyId);
  uint16_t c = owner->execView(w);
  if (c == cmOK) {
    // Must be read before the window is deleted; an empty choice leaves the line's text alone.
    std::string chosen = w->selection();
    if (!chosen.empty()) link->setData(chosen);
    link->selectAll(true);
    link->drawView();
  }
  delete w;
}

void THistory::handleEvent(TEvent& event) {
  TView::handleEvent(event);
  if ((event.what == evMouseDown && containsMouse(event)) ||
      (event.what == evKeyDown && event.keyDown.keyCode == kbDown && link &&
       link->getState(sfFocused))) {
    clearEvent(event);
    open();
  } else if (event.what == evBroadcast && link &&
             ((event.message.command == cmReleasedFocus && event.message.infoPtr == link) ||
              event.message.command == cmRecordHistory)) {
    // The broadcast is not cleared, so other history views can record theirs too.
    historyAdd(historyId, link->getData());
  }
}

namespace {

class THistoryViewer : public TListViewer {
 public:
  THistoryViewer(const TRect& r, TScrollBar* v, uint8_t id)
      : TListViewer(r, 1, nullptr, v), id_(id) {
    setRange(static_cast<int>(historyList(id_).size()));
    // If the line held text, open() has just put it at item 0, so item 1 is the newest different
    // one.
    if (range > 1) focusItem(1);
  }
  std::string getText(int item) override {
    const auto& l = historyList(id_);
    return item >= 0 && item < static_cast<int>(l.size()) ? l[static_cast<size_t>(item)] : "";
  }
  void handleEvent(TEvent& event) override {
    if ((event.what == evMouseDown && event.mouse.doubleClick && containsMouse(event)) ||
        (event.what == evKeyDown && event.keyDown.keyCode == kbEnter)) {
      endModal(cmOK);
      clearEvent(event);
      return;
    }
    if (event.what == evKeyDown && event.keyDown.keyCode == kbEsc) {
      endModal(cmCancel);
      clearEvent(event);
      return;
    }
    TListViewer::handleEvent(event);
  }

 private:
  uint8_t id_;
};

}  // namespace

THistoryWindow::THistoryWindow(const TRect& bounds, uint8_t historyId)
    : TWindow(bounds, "", wnNoNumber) {
  flags = wfClose;
  state &= static_cast<uint16_t>(~sfShadow);
  TRect r = getExtent();
  r.grow(-1, -1);
  TScrollBar* bar = standardScrollBar(sbVertical | sbHandleKeyboard);
  viewer = new THistoryViewer(r, bar, historyId);
  insert(viewer);
  viewer->select();
}

void THistoryWindow::handleEvent(TEvent& event) {
  // A click outside cancels the list, and has to be caught before the base class handles the
  // event.
  if (event.what == evMouseDown && !containsMouse(event)) {
    endModal(cmCancel);
    clearEvent(event);
    return;
  }
  TWindow::handleEvent(event);
  if (event.what == evCommand && event.message.command == cmCancel) {
    endModal(cmCancel);
    clearEvent(event);
  }
}

std::string THistoryWindow::selection() { return viewer->getText(viewer->focused); }
