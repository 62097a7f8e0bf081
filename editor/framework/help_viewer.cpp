// Drawing and navigating help topics, and the help window.
#include "help_viewer.h"

#include <algorithm>

#include "code_page.h"
#include "desktop.h"
#include "keys.h"
#include "message_box.h"
#include "palette.h"
#include "program.h"
#include "scroll_bar.h"
#include "text.h"
#include "utf8.h"

// Shows one help topic at a time and lets the user scroll it and follow its cross-references.
// Keys, mouse and scroll bars reach THelpViewer::handleEvent(), which changes the scroll position,
// the selection or the topic and redraws; switchToTopic() replaces the topic but leaves
// topicHistory to its callers. The viewer holds the THelpFile by reference, so the file must
// outlive it. showHelp() ties this together by opening the file and running a THelpWindow modally.
std::string THelpWindow::title = "Помощь";

namespace {

// The code page 866 byte of a character, as the letter search compares them; 256 for a
// character that code page lacks (above every byte).
int codePageValue(char32_t ch) {
  uint8_t byte;
  return unicode_to_cp866(ch, byte) ? byte : 256;
}

char32_t firstChar(std::string_view utf8) {
  TUtf8Char c = utf8_decode(utf8);
  return c.length ? c.ch : 0;
}

}  // namespace

THelpViewer::THelpViewer(const TRect& bounds, TScrollBar* h, TScrollBar* v, const THelpFile& file,
                         uint16_t context)
    : TView(bounds), file_(file), hScrollBar_(h), vScrollBar_(v) {
  options |= ofSelectable;
  growMode = gfGrowHiX | gfGrowHiY;
  eventMask = evMouseDown | evMouseWheel | evKeyDown | evCommand | evBroadcast;
  topicHistory[0] = context;
  switchToTopic(context);
}

void THelpViewer::switchToTopic(uint16_t context) {
  std::optional<THelpTopic> t = file_.topic(context);
  topic_ = t ? std::move(*t) : THelpTopic::missing();
  // A fresh topic has no lines until this call, so it must come before updateScrollBars() reads
  // line_count().
  topic_.set_width(static_cast<size_t>(std::max(size.x, 1)));
  delta_ = {0, 0};
  selected_ = 0;
  updateScrollBars();
  drawView();
}

void THelpViewer::changeBounds(const TRect& bounds) {
  TView::changeBounds(bounds);
  topic_.set_width(static_cast<size_t>(std::max(size.x, 1)));
  // Wrapping to a new width changes the number of lines, so the old position is clamped again. The
  // selected index stays valid, as only the spans change.
  scrollTo(delta_.x, delta_.y);
}

void THelpViewer::updateScrollBars() {
  // While this is set, handleEvent() ignores cmScrollBarChanged. Otherwise a broadcast from
  // setting the first bar could copy the second bar's old value into delta_.
  updating_ = true;
  int lines = static_cast<int>(topic_.line_count());
  if (vScrollBar_) {
    // The maximum is the last position that still fills the view: 50 lines in 21 rows scroll from
    // 0 to 29, by pages of 20.
    vScrollBar_->setParams(delta_.y, 0, std::max(0, lines - size.y), std::max(1, size.y - 1), 1);
  }
  if (hScrollBar_) {
    hScrollBar_->setParams(delta_.x, 0, std::max(0, kWidthLimit - size.x), std::max(1, size.x / 2),
                           1);
  }
  updating_ = false;
}

// Clamps to the topic, so callers may pass positions beyond either end.
void THelpViewer::scrollTo(int x, int y) {
  int maxY = std::max(0, static_cast<int>(topic_.line_count()) - size.y);
  int maxX = std::max(0, kWidthLimit - size.x);
  delta_ = {std::clamp(x, 0, maxX), std::clamp(y, 0, maxY)};
  updateScrollBars();
  drawView();
}

void THelpViewer::draw() {
  uint8_t normal = getColor(chHelpText);
  uint8_t ref = getColor(chHelpCrossRef);
  uint8_t sel = getColor(chHelpSelectedRef);
  for (int y = 0; y < size.y; ++y) {
    TDrawBuffer b(size.x);
    b.moveChar(0, U' ', normal, size.x);
    size_t line = static_cast<size_t>(delta_.y + y);
    if (line < topic_.line_count()) {
      // The line's characters from column delta_.x on.
      int column = 0;
      forEachChar(topic_.line(line), [&](char32_t ch) {
        int w = std::max(1, charWidth(ch));
        // Negative for characters scrolled off to the left, which are measured but not drawn. With
        // delta_.x = 2, column 5 lands in cell 3.
        int x = column - delta_.x;
        if (x >= size.x) return false;
        if (x >= 0) b.moveChar(x, display_glyph(ch), normal, 1);
        column += w;
        return true;
      });
      // Runs after the text is in the buffer and changes attributes only, so the characters stay
      // as drawn.
      for (size_t r = 0; r < topic_.cross_refs().size(); ++r) {
        for (const THelpTopic::Span& s : topic_.spans(r)) {
          if (s.line != line) continue;
          for (size_t i = 0; i < s.width; ++i) {
            int x = static_cast<int>(s.column + i) - delta_.x;
            if (x >= 0 && x < size.x) b.putAttribute(x, r == selected_ ? sel : ref);
          }
        }
      }
    }
    writeLine(0, y, size.x, 1, b);
  }
}

void THelpViewer::selectRef(size_t index) {
  selected_ = index;
  makeSelectVisible();
  drawView();
}

void THelpViewer::makeSelectVisible() {
  if (selected_ >= topic_.cross_refs().size() || topic_.spans(selected_).empty()) return;
  const THelpTopic::Span& s = topic_.spans(selected_).front();
  int x = delta_.x, y = delta_.y;
  int line = static_cast<int>(s.line), col = static_cast<int>(s.column);
  if (line < y) y = line;
  if (line >= y + size.y) y = line - size.y + 1;
  if (col < x) x = col;
  if (col >= x + size.x) x = col - size.x + 1;
  scrollTo(x, y);
}

// Selects the first reference whose initial is not below the typed letter in code page order, or
// the last one if all are below, so it expects references in alphabetical order. With initials А,
// Б, Г, typing В selects Г. Only Latin letters are raised to capitals.
void THelpViewer::letterSearch(char32_t ch) {
  size_t n = topic_.cross_refs().size();
  if (n == 0) return;
  if (ch >= 'a' && ch <= 'z') ch = ch - 'a' + 'A';
  int c = codePageValue(ch);
  // With 25 or more references the search starts at index 5, so a letter never selects the first
  // five.
  size_t i = n >= 25 ? 5 : 0;
  while (codePageValue(firstChar(topic_.ref_text(i))) < c && i + 1 < n) ++i;
  selectRef(i);
}

void THelpViewer::followSelected() {
  if (selected_ >= topic_.cross_refs().size()) return;
  // Copied out first, because switchToTopic() replaces the topic that holds the reference.
  uint16_t target = topic_.cross_refs()[selected_].target;
  // Shifts every entry one place towards the end, dropping the oldest: {5, 3, 0, ...} followed to
  // 9 becomes {9, 5, 3, ...}.
  std::move_backward(topicHistory.begin(), topicHistory.end() - 1, topicHistory.end());
  topicHistory[0] = target;
  switchToTopic(target);
}

// Undoes the shift of followSelected() and fills the end with 0. Once the history is used up it
// switches to context 0, which shows the missing-topic text if the file has no such topic.
void THelpViewer::goBack() {
  std::move(topicHistory.begin() + 1, topicHistory.end(), topicHistory.begin());
  topicHistory.back() = 0;
  switchToTopic(topicHistory[0]);
}

long THelpViewer::refAt(TPoint local) const {
  size_t line = static_cast<size_t>(local.y + delta_.y);
  size_t column = static_cast<size_t>(local.x + delta_.x);
  for (size_t r = 0; r < topic_.cross_refs().size(); ++r) {
    for (const THelpTopic::Span& s : topic_.spans(r)) {
      if (s.line == line && column >= s.column && column < s.column + s.width) {
        return static_cast<long>(r);
      }
    }
  }
  return -1;
}

void THelpViewer::handleEvent(TEvent& event) {
  TView::handleEvent(event);
  size_t n = topic_.cross_refs().size();
  switch (event.what) {
    case evKeyDown:
      switch (event.keyDown.keyCode) {
        case kbTab:
          if (n > 0) selectRef((selected_ + 1) % n);
          drawView();
          clearEvent(event);
          return;
        case kbShiftTab:
          // Adding n before subtracting keeps the unsigned value from wrapping: from 0 of 4 it
          // goes to 3.
          if (n > 0) selectRef((selected_ + n - 1) % n);
          drawView();
          clearEvent(event);
          return;
        case kbEnter:
          followSelected();
          drawView();
          clearEvent(event);
          return;
        case kbEsc: {
          drawView();
          clearEvent(event);
          // Closing is queued as a command instead of done here, so the window handles it after
          // this call has returned.
          TEvent close;
          close.what = evCommand;
          close.message.command = cmClose;
          putEvent(close);
          return;
        }
        case kbAltF1:
          goBack();
          drawView();
          clearEvent(event);
          return;
        default:
          break;
      }
      if (event.keyDown.charCode >= 32 && codePageValue(event.keyDown.charCode) <= 255 &&
          !(event.keyDown.shiftState & (kbCtrlShift | kbAltShift))) {
        letterSearch(event.keyDown.charCode);  // the key goes on unhandled
      }
      return;
    case evMouseDown: {
      long r = refAt(makeLocal(event.mouse.where));
      if (r >= 0) {
        selectRef(static_cast<size_t>(r));
        if (event.mouse.doubleClick) followSelected();
      }
      clearEvent(event);
      return;
    }
    case evMouseWheel:
      scrollTo(delta_.x, delta_.y + 3 * event.mouse.wheel);
      clearEvent(event);
      return;
    case evBroadcast:
      // Reacts only to its own two bars, and not while updateScrollBars() is setting them.
      if (event.message.command == cmScrollBarChanged && !updating_ &&
          (event.message.infoPtr == hScrollBar_ || event.message.infoPtr == vScrollBar_)) {
        delta_ = {hScrollBar_ ? hScrollBar_->value : delta_.x,
                  vScrollBar_ ? vScrollBar_->value : delta_.y};
        drawView();
      }
      return;
    default:
      return;
  }
}

THelpWindow::THelpWindow(const THelpFile& file, uint16_t context)
    : TWindow(TRect(0, 0, 80, 23), title, wnNoNumber) {
  options |= ofCentered;
  state &= static_cast<uint16_t>(~sfShadow);
  palette = wpHelpWindow;
  TScrollBar* v = standardScrollBar(sbVertical | sbHandleKeyboard);
  TScrollBar* h = standardScrollBar(sbHorizontal | sbHandleKeyboard);
  TRect r = getExtent();
  // Leaves the viewer 76 by 21 cells, so the text scrolls sideways by at most 78 - 76 = 2 columns.
  r.grow(-2, -1);
  viewer = new THelpViewer(r, h, v, file, context);
  insert(viewer);
}

void THelpWindow::close() {
  if (getState(sfModal)) {
    endModal(cmClose);
  } else {
    TWindow::close();
  }
}

void THelpWindow::handleEvent(TEvent& event) {
  // Must come before the base class, so that a modal window ends its loop instead of being closed.
  // A command that names another window is passed on.
  if (event.what == evCommand && getState(sfModal) &&
      (event.message.command == cmClose || event.message.command == cmCancel) &&
      (!event.message.infoPtr || event.message.infoPtr == this)) {
    endModal(cmClose);
    clearEvent(event);
    return;
  }
  TWindow::handleEvent(event);
}

bool showHelp(const std::string& path, const std::string& shownName, uint16_t context) {
  // The viewer refers to this local object, which works because the modal run is over before the
  // function returns.
  THelpFile file(path);
  if (!file.ok()) {
    messageBox("Нельзя открыть файл контекстной помощи %s", mfError | mfOKButton, shownName);
    return false;
  }
  TProgram* app = TProgram::application;
  if (!app) return false;
  app->executeDialog(new THelpWindow(file, context));
  return true;
}
