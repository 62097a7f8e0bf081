// TInputLine: drawing, keys, mouse and paste.
#include "input_line.h"

#include <algorithm>

#include "keys.h"
#include "palette.h"
#include "text.h"

TInputLine::TInputLine(const TRect& bounds, int aMaxLen) : TView(bounds), maxLen(aMaxLen) {
  state |= sfCursorVis;
  options |= ofSelectable | ofFirstClick;
  eventMask |= evPaste;
}

std::string TInputLine::getData() const { return toUtf8(data); }

// The limit counts characters, not UTF-8 bytes, so the cut cannot fall inside an encoded
// character.
void TInputLine::setData(std::string_view utf8) {
  data = toU32(utf8);
  if (static_cast<int>(data.size()) > maxLen) data.resize(static_cast<size_t>(maxLen));
  selectAll(true);
}

// The cursor goes to the end of the selection, so adjustFirst scrolls a long text to show its end;
// with enable false, cursor and view return to the start.
void TInputLine::selectAll(bool enable) {
  selStart = 0;
  selEnd = enable ? static_cast<int>(data.size()) : 0;
  curPos = selEnd;
  firstPos = 0;
  adjustFirst();
  drawView();
}

int TInputLine::columnOf(int pos) const {
  int w = 0;
  for (int i = firstPos; i < pos && i < static_cast<int>(data.size()); ++i)
    w += charWidth(data[static_cast<size_t>(i)]);
  return w;
}

// A column in either half of a wide character gives that character's position; a negative column
// gives firstPos, one past the text gives its length.
int TInputLine::posAtColumn(int col) const {
  int w = 0, i = firstPos;
  while (i < static_cast<int>(data.size()) && w + charWidth(data[static_cast<size_t>(i)]) <= col) {
    w += charWidth(data[static_cast<size_t>(i)]);
    ++i;
  }
  return i;
}

// Keeps the cursor between the two arrow cells. With size.x 10, room is 8: a cursor after 8 narrow
// characters is at column 8, so firstPos becomes 1 and the cursor is drawn in cell 8.
void TInputLine::adjustFirst() {
  int room = std::max(1, size.x - 2);
  if (curPos < firstPos) firstPos = curPos;
  while (firstPos < curPos && columnOf(curPos) >= room) ++firstPos;
  firstPos = std::max(0, firstPos);
}

void TInputLine::draw() {
  if (size.x <= 0 || size.y <= 0) return;
  uint8_t normal = getColor(cdInputNormal);
  uint8_t selected = getColor(cdInputSelected);
  uint8_t arrow = getColor(cdInputArrow);
  TDrawBuffer b(size.x);
  b.moveChar(0, U' ', normal, size.x);
  int x = 1;
  for (int i = firstPos; i < static_cast<int>(data.size()) && x < size.x - 1; ++i) {
    char32_t c = data[static_cast<size_t>(i)];
    int w = charWidth(c);
    // Zero-width characters get no cell but still count as positions in data.
    if (w == 0) continue;
    if (x + w > size.x - 1) break;
    bool sel = getState(sfFocused) && i >= selStart && i < selEnd;
    b[x] = {c, sel ? selected : normal};
    if (w == 2) b[x + 1] = {0, sel ? selected : normal};
    x += w;
  }
  if (firstPos > 0) b[0] = {U'◄', arrow};
  if (columnOf(static_cast<int>(data.size())) > size.x - 2) b[size.x - 1] = {U'►', arrow};
  writeLine(0, 0, size.x, size.y, b);
  cursor = {columnOf(curPos) + 1, 0};
}

void TInputLine::setState(uint16_t aState, bool enable) {
  TView::setState(aState, enable);
  // Gaining focus selects everything, so the next typed character replaces the text; losing it
  // drops the selection.
  if (aState & sfFocused) selectAll(enable);
}

void TInputLine::deleteSelection() {
  if (selStart < selEnd) {
    data.erase(static_cast<size_t>(selStart), static_cast<size_t>(selEnd - selStart));
    curPos = selStart;
  }
  selStart = selEnd = 0;
}

// Overwriting erases before the length check, so a full line can still be typed over. With maxLen
// 3, "abc" and the cursor at 1, inserting "xy" gives "axy" when overwriting and changes nothing
// otherwise.
void TInputLine::insertText(std::u32string_view text) {
  deleteSelection();
  bool overwrite = getState(sfCursorIns);
  for (char32_t c : text) {
    if (c < 0x20) continue;
    if (overwrite && curPos < static_cast<int>(data.size()))
      data.erase(static_cast<size_t>(curPos), 1);
    if (static_cast<int>(data.size()) >= maxLen) break;
    data.insert(static_cast<size_t>(curPos), 1, c);
    ++curPos;
  }
}

void TInputLine::handleEvent(TEvent& event) {
  TView::handleEvent(event);
  if (!getState(sfSelected)) return;
  int len = static_cast<int>(data.size());
  if (event.what == evMouseDown && containsMouse(event)) {
    if (event.mouse.doubleClick) {
      selectAll(true);
    } else {
      // Subtracting 1 skips the left arrow cell, matching the offset used in draw.
      curPos = std::clamp(posAtColumn(makeLocal(event.mouse.where).x - 1), 0, len);
      selStart = selEnd = 0;
      adjustFirst();
    }
    drawView();
    clearEvent(event);
    return;
  }
  if (event.what == evPaste) {
    std::u32string text = toU32(event.paste);
    // Only the first line of a paste is taken; without a line end, nl is npos and substr keeps
    // everything.
    size_t nl = text.find(U'\n');
    insertText(std::u32string_view(text).substr(0, nl));
    adjustFirst();
    drawView();
    clearEvent(event);
    return;
  }
  if (event.what != evKeyDown) return;
  const TKeyEvent& k = event.keyDown;
  bool shift = k.shiftState & kbShift;
  int anchor = curPos;
  // The anchor is the selection end away from the cursor, so Shift+movement grows or shrinks it.
  // With 2 to 5 selected and the cursor at 5, Shift+Left leaves 2 to 4.
  if (selStart < selEnd) anchor = curPos == selStart ? selEnd : selStart;
  auto moveTo = [&](int pos) {
    pos = std::clamp(pos, 0, len);
    if (shift) {
      selStart = std::min(anchor, pos);
      selEnd = std::max(anchor, pos);
    } else {
      selStart = selEnd = 0;
    }
    curPos = pos;
  };
  switch (k.keyCode) {
    case kbLeft:
      moveTo(curPos - 1);
      break;
    case kbRight:
      moveTo(curPos + 1);
      break;
    case kbHome:
      moveTo(0);
      break;
    case kbEnd:
      moveTo(len);
      break;
    case kbBack:
      if (selStart < selEnd) {
        deleteSelection();
      } else if (curPos > 0) {
        data.erase(static_cast<size_t>(--curPos), 1);
      }
      break;
    case kbDel:
      if (selStart < selEnd)
        deleteSelection();
      else if (curPos < len)
        data.erase(static_cast<size_t>(curPos), 1);
      break;
    case kbIns:
      setState(sfCursorIns, !getState(sfCursorIns));
      break;
    case kbCtrlY:
      data.clear();
      curPos = selStart = selEnd = 0;
      break;
    default:
      if (k.charCode >= 0x20 && k.charCode != 0x7F &&
          !(k.shiftState & (kbCtrlShift | kbAltShift))) {
        char32_t c = k.charCode;
        insertText(std::u32string_view(&c, 1));
      } else {
        // Returning before clearEvent leaves Enter, Tab and Alt+letter unconsumed for other views.
        return;
      }
  }
  adjustFirst();
  drawView();
  clearEvent(event);
}
