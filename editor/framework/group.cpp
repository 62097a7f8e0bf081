// TGroup: subviews, Z-order, current view, drawing and the routing of events.
#include "group.h"

#include <algorithm>
#include <new>

#include "palette.h"
#include "program.h"

// Runs a set of subviews as one view. Drawing walks children_ from its start and the mouse search
// from its end, so the view painted last is the first to be hit; keyboard and command events pass
// through three phases around `current`. Inserting and removing keep `owner` and `current` in step
// with the list. execView makes a view modal and calls its execute, which loops until endModal
// sets endState and valid accepts it.
TGroup::TGroup(const TRect& bounds) : TView(bounds) {
  options |= ofSelectable;
  eventMask = 0xFFFF;
}

// Each child leaves the list and loses its owner before it is deleted, so its destructor cannot
// reach this half-destroyed group through `owner`.
TGroup::~TGroup() {
  current = nullptr;
  while (!children_.empty()) {
    TView* v = children_.back();
    children_.pop_back();
    v->owner = nullptr;
    delete v;
  }
}

int TGroup::indexOf(const TView* p) const {
  auto it = std::find(children_.begin(), children_.end(), p);
  return it == children_.end() ? -1 : static_cast<int>(it - children_.begin());
}

void TGroup::insert(TView* p) { insertBefore(p, first()); }

// A null view or one that already has an owner is ignored. With children A, B, C, inserting before
// A gives A, p, B, C, because a higher index is nearer the front. A target that is not a child
// puts p in front of all.
void TGroup::insertBefore(TView* p, TView* target) {
  if (!p || p->owner) return;
  if (p->options & ofCenterX) p->origin.x = (size.x - p->size.x) / 2;
  if (p->options & ofCenterY) p->origin.y = (size.y - p->size.y) / 2;
  // "Before" target in front-to-back order: directly in front of it.
  int i = target ? indexOf(target) : -1;
  if (target && i >= 0)
    children_.insert(children_.begin() + i + 1, p);
  else if (target)
    children_.push_back(p);
  else
    children_.insert(children_.begin(), p);
  p->owner = this;
  // A new view becomes current when nothing is (so a dialog starts on its first control), or
  // when it comes to the top on selection (a new window).
  if (p->getState(sfVisible) && (p->options & ofSelectable) && !p->getState(sfDisabled) &&
      (!current || (p->options & ofTopSelect)))
    setCurrent(p, normalSelect);
  if (getState(sfActive)) p->setState(sfActive, true);
  drawView();
}

// The view is deselected while it still has its owner, and erased before resetCurrent runs, so it
// cannot be chosen again. It is not deleted; the caller owns it afterwards.
void TGroup::remove(TView* p) {
  int i = indexOf(p);
  if (i < 0) return;
  bool wasCurrent = current == p;
  if (wasCurrent) {
    p->setState(sfSelected, false);
    current = nullptr;
  }
  children_.erase(children_.begin() + i);
  p->owner = nullptr;
  p->state &= static_cast<uint16_t>(~(sfFocused | sfSelected | sfActive));
  if (wasCurrent) resetCurrent();
  drawView();
}

TView* TGroup::firstThat(const std::function<bool(TView*)>& test) const {
  for (auto it = children_.rbegin(); it != children_.rend(); ++it)
    if (test(*it)) return *it;
  return nullptr;
}

// Each pointer is looked up again before the call, so a view removed by an earlier action is
// skipped without being dereferenced. Views added meanwhile are not visited.
void TGroup::forEach(const std::function<void(TView*)>& action) const {
  std::vector<TView*> copy = children_;  // the action may reorder or remove
  for (TView* v : copy)
    if (indexOf(v) >= 0) action(v);
}

// Turns the subview's position into target coordinates: with drawOrigin (10,5), a subview at (3,2)
// draws from (13,7). Its clip is cut by the group's own, so nested views stay inside every
// enclosing one.
void TGroup::drawSubView(TView* p) {
  p->drawOrigin = drawOrigin + p->origin;
  p->drawClip = p->getBounds().move(drawOrigin.x, drawOrigin.y);
  p->drawClip.intersect(drawClip);
  if (!p->drawClip.empty()) p->draw();
  // Tested apart from the clip, since a view that is itself clipped away can still cast a shadow
  // into the visible area.
  if (!p->getState(sfShadow) || !drawTarget) return;
  // The shadow: two columns to the right and one row below, offset by one row and two
  // columns, darkening what is already there.
  TRect r = p->getBounds().move(drawOrigin.x, drawOrigin.y);
  // For a view covering (0,0) to (10,5), `right` is (10,1) to (12,6) and `below` is (2,5) to
  // (10,6). They meet without overlapping, and the corner belongs to `right`.
  TRect right(r.b.x, r.a.y + 1, r.b.x + 2, r.b.y + 1);
  TRect below(r.a.x + 2, r.b.y, r.b.x, r.b.y + 1);
  for (TRect s : {right, below}) {
    s.intersect(drawClip);
    for (int y = s.a.y; y < s.b.y; ++y)
      for (int x = s.a.x; x < s.b.x; ++x)
        if (drawTarget->contains(x, y)) drawTarget->at(x, y).attr = kShadowAttr;
  }
}

void TGroup::draw() {
  for (TView* v : std::vector<TView*>(children_))
    if (v->getState(sfVisible)) drawSubView(v);
}

void TGroup::handleEvent(TEvent& event) {
  TView::handleEvent(event);
  if (event.what == evNothing) return;
  // Checks the event again on each call, because a handler that consumes it sets `what` to
  // evNothing and the remaining views must then be passed over.
  auto deliver = [&](TView* p) {
    if (!p || event.what == evNothing) return;
    if (p->getState(sfDisabled) && (event.what & (evMouse | evKeyboard | evCommand))) return;
    if (!(p->eventMask & event.what) && !(event.what & evBroadcast)) return;
    p->handleEvent(event);
  };
  // A current view that also has ofPreProcess or ofPostProcess is offered the event once per
  // matching phase until somebody consumes it.
  if (event.what & (evKeyboard | evCommand)) {
    phase = phPreProcess;
    forEach([&](TView* p) {
      if (p->options & ofPreProcess) deliver(p);
    });
    phase = phFocused;
    deliver(current);
    phase = phPostProcess;
    forEach([&](TView* p) {
      if (p->options & ofPostProcess) deliver(p);
    });
    phase = phFocused;
  } else if (event.what & evMouse) {
    // Only the frontmost view under the mouse is tried. If it is disabled the event goes no
    // further, so clicks do not fall through to views behind it.
    TView* target = firstThat([&](TView* p) { return p->containsMouse(event); });
    deliver(target);
  } else if (event.what & evBroadcast) {
    forEach([&](TView* p) {
      if (event.what != evNothing) p->handleEvent(event);
    });
  }
}

void TGroup::changeBounds(const TRect& bounds) {
  // Has to be taken before setBounds replaces the old size. Growing from 80x25 to 100x30 gives
  // (20,5); a plain move gives (0,0), and the subviews, placed relative to the group, need no new
  // bounds.
  TPoint delta = (bounds.b - bounds.a) - size;
  setBounds(bounds);
  if (delta.x == 0 && delta.y == 0) {
    drawView();
    return;
  }
  forEach([&](TView* p) {
    TRect r;
    p->calcBounds(r, delta);
    p->changeBounds(r);
  });
  drawView();
}

// Active and dragging states spread to all subviews, but focus goes down only to the current one.
void TGroup::setState(uint16_t aState, bool enable) {
  TView::setState(aState, enable);
  if (aState & (sfActive | sfDragging)) {
    forEach([&](TView* p) { p->setState(aState & (sfActive | sfDragging), enable); });
  }
  if ((aState & sfFocused) && current) current->setState(sfFocused, enable);
}

// Giving up focus concerns only the current view; any other command needs the consent of every
// subview, and the first refusal ends the search.
bool TGroup::valid(uint16_t command) {
  if (command == cmReleasedFocus)
    return !current || !(current->options & ofSelectable) || current->valid(command);
  for (TView* p : std::vector<TView*>(children_))
    if (!p->valid(command)) return false;
  return true;
}

// The inner loop handles events until endState is set; the outer one starts again with endState 0
// if valid refuses. Once the application's input is exhausted, the loop ends even against a
// refusal, since no further event could change the answer.
uint16_t TGroup::execute() {
  TProgram* app = TProgram::application;
  do {
    endState = 0;
    do {
      TEvent e;
      getEvent(e);
      if (e.what == evNothing && app && app->exhausted()) {
        endState = cmCancel;
        break;
      }
      try {
        handleEvent(e);
      } catch (const std::bad_alloc&) {
        // Memory ran out in the middle of a command: the command is dropped, the user told.
        e.what = evNothing;
        if (app) app->outOfMemory();
      }
      if (e.what != evNothing) eventError(e);
      // Called after handleEvent has returned, so no handler started by this loop is still
      // running.
      TView::flushDestroyed();
    } while (endState == 0);
  } while (!valid(endState) && !(app && app->exhausted()));
  return endState;
}

uint16_t TGroup::execView(TView* p) {
  if (!p) return cmCancel;
  uint16_t saveOptions = p->options;
  TGroup* saveOwner = p->owner;
  TView* saveCurrent = current;
  TCommandSet saveCommands = getCommands();
  // Without ofSelectable, insert does not make p current by itself; the explicit setCurrent below
  // does it.
  p->options &= static_cast<uint16_t>(~ofSelectable);
  p->setState(sfModal, true);
  if (!saveOwner) insert(p);
  setCurrent(p, enterSelect);
  if (p->getState(sfVisible) && !p->getState(sfSelected)) p->setState(sfSelected, true);
  TProgram* app = TProgram::application;
  if (app) app->pushModal(p);
  uint16_t result = p->execute();
  if (app) app->popModal(p);
  if (!saveOwner) remove(p);
  p->setState(sfModal, false);
  p->options = saveOptions;
  // The saved view may have been removed during the modal run, so its pointer is only compared
  // with the children before use.
  if (saveCurrent && indexOf(saveCurrent) >= 0) setCurrent(saveCurrent, leaveSelect);
  setCommands(saveCommands);
  return result;
}

void TGroup::endModal(uint16_t command) {
  if (getState(sfModal))
    endState = command;
  else
    TView::endModal(command);
}

uint16_t TGroup::getHelpCtx() {
  uint16_t h = current ? current->getHelpCtx() : hcNoContext;
  return h == hcNoContext ? TView::getHelpCtx() : h;
}

void TGroup::eventError(TEvent& event) {
  if (owner) owner->eventError(event);
}

void TGroup::setCurrent(TView* p, TSelectMode mode) {
  if (current == p) return;
  (void)mode;
  if (current) {
    TView* old = current;
    // `current` is null while the old view is deselected, so code run by that setState does not
    // find it still current.
    current = nullptr;
    old->setState(sfSelected, false);
  }
  current = p;
  if (p) p->setState(sfSelected, true);
  drawView();
}

TView* TGroup::findNext(bool forwards) const {
  if (children_.empty()) return nullptr;
  int n = static_cast<int>(children_.size());
  // With no current view the start is chosen so that the first step lands on an end: for three
  // children, forwards goes from 2 to 0 and backwards from 0 to 2. The start itself is tested
  // last, so a lone selectable view finds itself.
  int start = current ? indexOf(current) : (forwards ? n - 1 : 0);
  int i = start;
  do {
    i = forwards ? (i + 1) % n : (i + n - 1) % n;
    TView* p = children_[static_cast<size_t>(i)];
    if (p->getState(sfVisible) && !p->getState(sfDisabled) && (p->options & ofSelectable)) return p;
  } while (i != start);
  return nullptr;
}

void TGroup::selectNext(bool forwards) {
  if (TView* p = findNext(forwards)) p->select();
}

bool TGroup::focusNext(bool forwards) {
  TView* p = findNext(forwards);
  return p ? p->focus() : true;
}

void TGroup::resetCurrent() {
  // The frontmost selectable view.
  TView* p = firstThat([](TView* v) {
    return v->getState(sfVisible) && !v->getState(sfDisabled) && (v->options & ofSelectable);
  });
  setCurrent(p, normalSelect);
}
