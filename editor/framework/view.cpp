// TView: geometry, drawing into the screen grid, state, focus and the shared command set.
#include "view.h"

#include <algorithm>

#include "group.h"
#include "palette.h"
#include "program.h"
#include "text.h"

// Implements the behaviour that views share: placing themselves in an owner, painting cells,
// taking focus and switching commands on or off. Changes to a view do not paint at once; they ask
// the application for a redraw, and painting then goes from a line buffer through writeLine and
// putCell, which clip to drawClip, into the shared grid. Coordinates, colours and events are
// resolved by walking up the owner chain. The draw target, the command set and the queue of views
// awaiting deletion are shared by all views.
TCellGrid* TView::drawTarget = nullptr;
TCommandSet TView::curCommandSet;
bool TView::commandSetChanged = false;

namespace {
std::vector<TView*>& destroyQueue() {
  static std::vector<TView*> queue;
  return queue;
}
}  // namespace

// ---- TDrawBuffer

int TDrawBuffer::moveChar(int indent, char32_t ch, uint8_t attr, int count) {
  // Columns left of the buffer are skipped but still counted: with width 5, indent -2 and count 4,
  // cells 0 and 1 are set and 4 is returned.
  int n = 0;
  for (int i = indent; i < width() && n < count; ++i, ++n) {
    if (i < 0) continue;
    // A ch of 0 recolours the cells and leaves their characters alone.
    if (ch) cells_[static_cast<size_t>(i)].ch = ch;
    cells_[static_cast<size_t>(i)].attr = attr;
  }
  return n;
}

int TDrawBuffer::moveStr(int indent, std::string_view utf8, uint8_t attr, int maxWidth) {
  int x = indent;
  int limit = maxWidth < 0 ? width() : std::min(width(), indent + maxWidth);
  forEachChar(utf8, [&](char32_t c) {
    int w = charWidth(c);
    if (w == 0) return true;
    if (x >= limit) return false;
    if (x < 0) {  // columns left of the buffer are skipped
      x += w;
      return true;
    }
    // A wide character that does not fit becomes one blank: at x = 4 with limit 5 it would need
    // columns 4 and 5.
    if (x + w > limit) {
      cells_[static_cast<size_t>(x)] = {U' ', attr};
      x = limit;
      return false;
    }
    cells_[static_cast<size_t>(x)] = {c, attr};
    // A ch of 0 marks the right half of a wide character; writeLine and putCell rely on this mark.
    if (w == 2) cells_[static_cast<size_t>(x + 1)] = {0, attr};
    x += w;
    return true;
  });
  return x - indent;
}

int TDrawBuffer::moveCStr(int indent, std::string_view utf8, uint8_t attr, uint8_t hotAttr) {
  int x = indent;
  bool hot = false;
  size_t start = 0;
  for (size_t i = 0; i <= utf8.size(); ++i) {
    // The step past the last byte flushes the final run. "~F~ile" gives an empty run, then "F" in
    // hotAttr, then "ile" in attr; the tildes take no columns.
    if (i == utf8.size() || utf8[i] == '~') {
      x += moveStr(x, utf8.substr(start, i - start), hot ? hotAttr : attr);
      hot = !hot;
      start = i + 1;
    }
  }
  return x - indent;
}

void TDrawBuffer::putAttribute(int indent, uint8_t attr) {
  if (indent >= 0 && indent < width()) cells_[static_cast<size_t>(indent)].attr = attr;
}

void TDrawBuffer::putChar(int indent, char32_t ch) {
  if (indent >= 0 && indent < width()) cells_[static_cast<size_t>(indent)].ch = ch;
}

// ---- TView geometry

TView::TView(const TRect& bounds) { setBounds(bounds); }

TView::~TView() {
  if (owner) owner->remove(this);
}

void TView::setBounds(const TRect& bounds) {
  origin = bounds.a;
  size = bounds.b - bounds.a;
}

void TView::changeBounds(const TRect& bounds) {
  setBounds(bounds);
  drawView();
}

void TView::sizeLimits(TPoint& min, TPoint& max) {
  min = {0, 0};
  max = owner ? owner->size : TPoint{INT16_MAX, INT16_MAX};
}

void TView::locate(TRect bounds) {
  TPoint min, max;
  sizeLimits(min, max);
  // The top-left corner stays and the far corner moves. The inner max keeps the clamp's bounds in
  // order, so a minimum larger than the owner wins over the maximum.
  bounds.b.x = bounds.a.x + std::clamp(bounds.width(), min.x, std::max(min.x, max.x));
  bounds.b.y = bounds.a.y + std::clamp(bounds.height(), min.y, std::max(min.y, max.y));
  if (bounds != getBounds()) changeBounds(bounds);
}

// Works out new bounds without applying them. The owner must already have its new size, with delta
// as the change, since s - d is taken as the old size. With gfGrowRel, an edge at 40 in an owner
// going from 80 to 100 columns becomes (40 * 100 + 40) / 80 = 50.
void TView::calcBounds(TRect& bounds, TPoint delta) {
  bounds = getBounds();
  int sx = owner ? owner->size.x : 0;
  int sy = owner ? owner->size.y : 0;
  auto grow = [&](int& coord, int s, int d) {
    if (growMode & gfGrowRel)
      coord = s - d > 0 ? (coord * s + ((s - d) >> 1)) / (s - d) : coord;
    else
      coord += d;
  };
  if (growMode & gfGrowLoX) grow(bounds.a.x, sx, delta.x);
  if (growMode & gfGrowHiX) grow(bounds.b.x, sx, delta.x);
  if (growMode & gfGrowLoY) grow(bounds.a.y, sy, delta.y);
  if (growMode & gfGrowHiY) grow(bounds.b.y, sy, delta.y);
  TPoint min, max;
  sizeLimits(min, max);
  bounds.b.x = bounds.a.x + std::clamp(bounds.width(), min.x, std::max(min.x, max.x));
  bounds.b.y = bounds.a.y + std::clamp(bounds.height(), min.y, std::max(min.y, max.y));
  // A centred view (a dialog) stays centred when its owner changes size.
  if (options & ofCenterX) bounds.move((sx - bounds.width()) / 2 - bounds.a.x, 0);
  if (options & ofCenterY) bounds.move(0, (sy - bounds.height()) / 2 - bounds.a.y);
}

void TView::growTo(int x, int y) { locate({origin.x, origin.y, origin.x + x, origin.y + y}); }

void TView::moveTo(int x, int y) { locate({x, y, x + size.x, y + size.y}); }

TPoint TView::makeGlobal(TPoint p) const {
  for (const TView* v = this; v; v = v->owner) p = p + v->origin;
  return p;
}

TPoint TView::makeLocal(TPoint p) const {
  for (const TView* v = this; v; v = v->owner) p = p - v->origin;
  return p;
}

bool TView::mouseInView(TPoint screen) const { return getExtent().contains(makeLocal(screen)); }

bool TView::containsMouse(const TEvent& e) const {
  return getState(sfVisible) && mouseInView({e.mouse.where.x, e.mouse.where.y});
}

// ---- drawing

void TView::draw() {
  TDrawBuffer b(size.x);
  b.moveChar(0, U' ', getColor(1), size.x);
  writeLine(0, 0, size.x, size.y, b);
}

void TView::drawView() {
  if (TProgram::application) TProgram::application->requestRedraw();
}

// Roles count from 1 within a palette block. The nearest view up the chain, this one included,
// with a nonzero base decides: base 8 and role 3 give entry 10. If none has a base, the role is
// itself the index.
uint8_t TView::getColor(uint8_t role) const {
  int index = role;
  for (const TView* v = this; v; v = v->owner) {
    if (uint8_t base = v->paletteBase()) {
      index = base + role - 1;
      break;
    }
  }
  if (index < 1 || index > kPaletteSize) return 0xCF;  // a visible error colour
  const TPalette& p = TProgram::application ? TProgram::application->getPalette() : colorPalette();
  return p[static_cast<size_t>(index)];
}

void TView::putCell(int x, int y, TCell cell) {
  if (!drawTarget || !drawClip.contains({x, y})) return;
  TCellGrid& g = *drawTarget;
  if (x >= g.width() || y >= g.height() || x < 0 || y < 0) return;
  // Never leave half of a wide character behind.
  TCell& old = g.at(x, y);
  // Both checks read the old cell, so they must come before it is overwritten. Replacing the left
  // half blanks the right one, and replacing the right half blanks the left one.
  if (old.ch != 0 && charWidth(old.ch) == 2 && x + 1 < g.width() && cell.ch != old.ch)
    g.at(x + 1, y) = {U' ', g.at(x + 1, y).attr};
  if (old.ch == 0 && x > 0 && cell.ch != 0) g.at(x - 1, y) = {U' ', g.at(x - 1, y).attr};
  old = cell;
}

void TView::writeLine(int x, int y, int w, int h, const TDrawBuffer& b) {
  w = std::min(w, b.width());
  int ox = drawOrigin.x + x;
  // Only the columns inside the clip rectangle are visited.
  int from = std::max(0, drawClip.a.x - ox);
  int to = std::min(w, drawClip.b.x - ox);
  for (int row = 0; row < h; ++row) {
    int sy = drawOrigin.y + y + row;
    if (sy < drawClip.a.y || sy >= drawClip.b.y) continue;
    for (int i = from; i < to; ++i) {
      TCell c = b.data()[i];
      // Half a wide character at a clip edge is drawn as a blank.
      if (c.ch == 0 && i == from) c.ch = U' ';
      if (c.ch != 0 && i + 1 >= to && charWidth(c.ch) == 2) c.ch = U' ';
      putCell(ox + i, sy, c);
    }
  }
}

void TView::writeChar(int x, int y, char32_t ch, uint8_t attr, int count) {
  if (count <= 0) return;
  TDrawBuffer b(count);
  b.moveChar(0, ch, attr, count);
  writeLine(x, y, count, 1, b);
}

int TView::writeStr(int x, int y, std::string_view utf8, uint8_t attr) {
  int w = textWidth(utf8);
  if (w <= 0) return 0;
  TDrawBuffer b(w);
  b.moveStr(0, utf8, attr);
  writeLine(x, y, w, 1, b);
  // This is the full width of the text, even when the clip rectangle hid part of it.
  return w;
}

// ---- events

void TView::handleEvent(TEvent& event) {
  if (event.what == evMouseDown && !getState(sfSelected) && !getState(sfDisabled) &&
      (options & ofSelectable)) {
    select();
    // The selecting click is used up unless ofFirstClick is set, so an override that calls this
    // first must check event.what again afterwards.
    if (!(options & ofFirstClick)) clearEvent(event);
  }
}

void TView::getEvent(TEvent& event) {
  if (owner)
    owner->getEvent(event);
  else
    event.what = evNothing;
}

void TView::putEvent(const TEvent& event) {
  if (owner) owner->putEvent(event);
}

void TView::clearEvent(TEvent& event) {
  event.what = evNothing;
  // Leaves the view that handled the event as the answer that message() returns.
  event.message.infoPtr = this;
}

// Waits for an event in mask or a button release, dropping other events it reads on the way. The
// exhausted() test ends the loop when no more input will come.
bool TView::mouseEvent(TEvent& event, uint16_t mask) {
  do {
    getEvent(event);
    if (event.what == evNothing && TProgram::application && TProgram::application->exhausted())
      return false;
  } while (!(event.what & (mask | evMouseUp)));
  return event.what != evMouseUp;
}

// ---- state

void TView::setState(uint16_t aState, bool enable) {
  if (enable)
    state |= aState;
  else
    state &= static_cast<uint16_t>(~aState);
  // Without an owner the flags still change, but nobody is told and no redraw is requested.
  if (!owner) return;
  // Selection inside a focused owner brings focus with it; the nested call sends the focus
  // broadcast.
  if ((aState & sfSelected) && owner->getState(sfFocused)) setState(sfFocused, enable);
  if (aState & sfVisible) {
    // A hidden view cannot stay current, so the owner picks again; a selectable view that appears
    // when there is no current one also triggers a choice.
    if (enable == false && owner->current == this) owner->resetCurrent();
    if (enable && !owner->current && (options & ofSelectable)) owner->resetCurrent();
  }
  if (aState & sfFocused) {
    message(owner, evBroadcast, enable ? cmReceivedFocus : cmReleasedFocus, this);
  }
  drawView();
}

bool TView::valid(uint16_t) { return true; }

uint16_t TView::execute() { return cmCancel; }

// Passes the request to the modal view, which therefore needs its own override to end its loop.
void TView::endModal(uint16_t command) {
  if (TView* top = topView()) top->endModal(command);
}

uint16_t TView::getHelpCtx() {
  if (getState(sfDragging)) return hcDragging;
  return helpCtx;
}

void TView::select() {
  if (!(options & ofSelectable) || !owner) return;
  if (options & ofTopSelect) makeFirst();
  owner->setCurrent(this, normalSelect);
}

bool TView::focus() {
  bool result = true;
  if (!getState(sfSelected | sfModal) && owner) {
    // Owners take focus from the top down, and at each level the current view may refuse through
    // valid(cmReleasedFocus). After a refusal, owners higher up may already have been selected.
    result = owner->focus();
    if (result) {
      if (!owner->current || !(owner->current->options & ofSelectable) ||
          owner->current->valid(cmReleasedFocus))
        select();
      else
        return false;
    }
  }
  return result;
}

void TView::show() {
  if (!getState(sfVisible)) setState(sfVisible, true);
}

void TView::hide() {
  if (getState(sfVisible)) setState(sfVisible, false);
}

void TView::showCursor() { setState(sfCursorVis, true); }
void TView::hideCursor() { setState(sfCursorVis, false); }
void TView::blockCursor() { setState(sfCursorIns, true); }
void TView::normalCursor() { setState(sfCursorIns, false); }

void TView::setCursor(int x, int y) {
  cursor = {x, y};
  drawView();
}

void TView::makeFirst() { putInFrontOf(nullptr); }

// Children are kept back to front, so the end of the list is the front. With A, B, C, putting A in
// front of B gives B, A, C. A null target, or one that is not a sibling, puts the view frontmost.
void TView::putInFrontOf(TView* target) {
  if (!owner || target == this) return;
  TGroup* g = owner;
  auto& kids = g->children_;
  auto it = std::find(kids.begin(), kids.end(), this);
  if (it == kids.end()) return;
  kids.erase(it);
  if (!target) {
    kids.push_back(this);
  } else {
    // Directly in front of target: just after it in back-to-front order.
    auto t = std::find(kids.begin(), kids.end(), target);
    kids.insert(t == kids.end() ? kids.end() : t + 1, this);
  }
  drawView();
}

TView* TView::nextView() const {
  if (!owner) return nullptr;
  int i = owner->indexOf(this);
  const auto& kids = owner->subviews();
  // The next view is the one just in front; the frontmost has none, as the search does not wrap
  // round.
  return i + 1 < static_cast<int>(kids.size()) ? kids[static_cast<size_t>(i + 1)] : nullptr;
}

TView* TView::prevView() const {
  if (!owner) return nullptr;
  int i = owner->indexOf(this);
  return i > 0 ? owner->subviews()[static_cast<size_t>(i - 1)] : nullptr;
}

TView* TView::topView() {
  return TProgram::application ? TProgram::application->modalView() : nullptr;
}

// ---- commands

bool TView::commandEnabled(uint16_t command) { return curCommandSet.has(command); }

void TView::enableCommand(uint16_t command) {
  // Compared before the set is altered, so enabling an enabled command raises no flag; the |=
  // keeps a change noted earlier.
  commandSetChanged |= !curCommandSet.has(command);
  curCommandSet.enable(command);
}

void TView::disableCommand(uint16_t command) {
  commandSetChanged |= curCommandSet.has(command);
  curCommandSet.disable(command);
}

void TView::enableCommands(std::initializer_list<uint16_t> commands) {
  for (uint16_t c : commands) enableCommand(c);
}

void TView::disableCommands(std::initializer_list<uint16_t> commands) {
  for (uint16_t c : commands) disableCommand(c);
}

const TCommandSet& TView::getCommands() { return curCommandSet; }

void TView::setCommands(const TCommandSet& commands) {
  commandSetChanged |= !(commands == curCommandSet);
  curCommandSet = commands;
}

bool TView::takeCommandSetChanged() {
  bool changed = commandSetChanged;
  commandSetChanged = false;
  return changed;
}

void TView::destroy(TView* view) {
  if (!view) return;
  // The view leaves its owner now but is deleted later, in flushDestroyed, so its running methods
  // can finish. Queueing it once prevents a double delete.
  if (view->owner) view->owner->remove(view);
  auto& q = destroyQueue();
  if (std::find(q.begin(), q.end(), view) == q.end()) q.push_back(view);
}

void TView::flushDestroyed() {
  auto& q = destroyQueue();
  while (!q.empty()) {
    TView* v = q.back();
    // Popped before the delete, because a destructor may queue more views; the loop then deletes
    // those too.
    q.pop_back();
    delete v;
  }
}

void* message(TView* receiver, uint16_t what, uint16_t command, void* infoPtr) {
  if (!receiver) return nullptr;
  TEvent e{};
  e.what = what;
  e.message.command = command;
  e.message.infoPtr = infoPtr;
  receiver->handleEvent(e);
  // An event that nobody cleared gives nullptr, so the caller's own infoPtr is not mistaken for an
  // answer.
  return e.what == evNothing ? e.message.infoPtr : nullptr;
}
