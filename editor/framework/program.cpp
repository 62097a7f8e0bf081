// TProgram and TApplication: the event loop, idle work, modal stack and screen.
#include "program.h"

#include <algorithm>

#include "desktop.h"
#include "keys.h"
#include "menu_view.h"
#include "message_box.h"
#include "shell.h"
#include "status_line.h"

// Owns the screen, the root of the view tree and the source of events, and runs the loop that ties
// them together. getEvent serves a put-back event first; otherwise it does idle work, redraws and
// waits, then lays out a resize or offers a key to the status line before the caller sees it. The
// stack of modal views decides whose help context and cursor count, so a push needs its matching
// pop. TApplication adds the tile, cascade and shell commands after the program's own handling.
TProgram* TProgram::application = nullptr;

TProgram::TProgram(TEventSource& source)
    : TGroup(TRect(0, 0, source.size().x, source.size().y)), source_(source) {
  application = this;
  state = sfVisible | sfSelected | sfFocused;
  options = 0;
  screen_.resize(size.x, size.y);
}

TProgram::~TProgram() {
  shutDown();
  // A program constructed later may have taken the pointer over; it is then left alone.
  if (application == this) application = nullptr;
}

void TProgram::shutDown() {
  TView::flushDestroyed();
  // Subviews go first, while `application` still answers their colour and redraw requests.
  while (!subviews().empty()) delete subviews().back();
  TView::flushDestroyed();
  desktop = nullptr;
  statusLine = nullptr;
  menuBar = nullptr;
}

TStatusLine* TProgram::initStatusLine(const TRect& r) {
  TRect b = r;
  b.a.y = b.b.y - 1;
  return new TStatusLine(b,
                         {TStatusDef(0, 0xFFFF, {TStatusItem("~Alt+X~ Выход", kbAltX, cmQuit)})});
}

TMenuBar* TProgram::initMenuBar(const TRect& r) {
  TRect b = r;
  b.b.y = b.a.y + 1;
  return new TMenuBar(b, TMenu{});
}

TDesktop* TProgram::initDesktop(const TRect& r) {
  TRect b = r;
  b.a.y++;
  b.b.y--;
  return new TDesktop(b);
}

void TProgram::initViews() {
  if (viewsMade_) return;
  // Set before the makers run, so a redraw they cause does not enter here again.
  viewsMade_ = true;
  TRect r = getExtent();
  if ((desktop = initDesktop(r))) insert(desktop);
  if ((statusLine = initStatusLine(r))) insert(statusLine);
  if ((menuBar = initMenuBar(r))) insert(menuBar);
  if (desktop) setCurrent(desktop, normalSelect);
}

void TProgram::run() {
  initViews();
  pushModal(this);
  setState(sfModal, true);
  execute();
  setState(sfModal, false);
  popModal(this);
}

void TProgram::popModal(TView* p) {
  auto it = std::find(modal_.rbegin(), modal_.rend(), p);
  // The innermost entry for p is removed, wherever it stands; a view not on the stack is ignored.
  // A reverse iterator's base lies one past its element, hence the step with next.
  if (it != modal_.rend()) modal_.erase(std::next(it).base());
}

uint16_t TProgram::currentHelpCtx() {
  TView* top = modalView();
  return top ? top->getHelpCtx() : getHelpCtx();
}

// There is a single slot: a second event put back before the first is fetched replaces it.
void TProgram::putEvent(const TEvent& event) { pending_ = event; }

void TProgram::getEvent(TEvent& event) {
  if (pending_.what != evNothing) {
    event = pending_;
    pending_ = TEvent{};
  } else {
    // Idle work comes before drawing, so what it changes in the status line is visible during the
    // wait.
    idle();
    redraw();
    if (!source_.waitEvent(event, idleTimeoutMs)) {
      event = TEvent{};
      return;
    }
    // A put-back event skips this step, so the prefix is not applied to it twice.
    if (event.what & evKeyboard) keyPrefix_.apply(event, source_.nowMs());
  }
  if (event.what == evResize) {
    setScreenSize(source_.size());
    clearEvent(event);
    return;
  }
  // The status line gets a mouse press only if it is the first view found under the mouse, so a
  // view covering it keeps its clicks.
  if (statusLine && (event.what == evKeyDown ||
                     (event.what == evMouseDown &&
                      firstThat([&](TView* p) { return p->containsMouse(event); }) == statusLine)))
    statusLine->handleEvent(event);
}

void TProgram::handleEvent(TEvent& event) {
  if (event.what == evKeyDown) {
    uint16_t k = event.keyDown.keyCode;
    if (k >= kbAlt1 && k <= kbAlt9 && desktop) {
      // Alt+digit codes lie 0x100 apart, so kbAlt3 gives 0x200 / 0x100 + 1 = 3. If nobody answers
      // the broadcast, the key goes on to the views.
      if (message(desktop, evBroadcast, cmSelectWindowNum,
                  reinterpret_cast<void*>(static_cast<intptr_t>((k - kbAlt1) / 0x100 + 1))))
        clearEvent(event);
    }
  }
  // Views see the event first and may take cmQuit before it ends the loop.
  TGroup::handleEvent(event);
  if (event.what == evCommand && event.message.command == cmQuit) {
    endModal(cmQuit);
    clearEvent(event);
  }
}

void TProgram::eventError(TEvent& event) {
  // An Escape that no view took arms the Escape prefix for the next key.
  if (event.what == evKeyDown && event.keyDown.keyCode == kbEsc)
    keyPrefix_.escape_unhandled(source_.nowMs());
}

void TProgram::idle() {
  if (statusLine) statusLine->update();
  if (takeCommandSetChanged()) message(this, evBroadcast, cmCommandSetChanged, nullptr);
}

uint16_t TProgram::executeDialog(TView* dialog) {
  uint16_t result = cmCancel;
  // An invalid dialog has already been destroyed by validView, and the caller gets cmCancel. After
  // a run the dialog is gone too, so its data must be fetched before this returns.
  if (validView(dialog)) {
    result = desktop ? desktop->execView(dialog) : execView(dialog);
    destroy(dialog);
    flushDestroyed();
  }
  return result;
}

void TProgram::outOfMemory() {
  messageBox("Не достаточно памяти для этой операции.", mfError | mfOKButton);
}

TView* TProgram::validView(TView* p) {
  if (!p) return nullptr;
  if (!p->valid(cmValid)) {
    destroy(p);
    return nullptr;
  }
  return p;
}

void TProgram::redraw() {
  // Makes the views if a redraw comes before run().
  initViews();
  redrawRequested_ = false;
  if (screen_.width() != size.x || screen_.height() != size.y) screen_.resize(size.x, size.y);
  drawTarget = &screen_;
  drawOrigin = {0, 0};
  drawClip = getExtent();
  draw();
  drawTarget = nullptr;
  presentNow();
}

void TProgram::presentNow() {
  // The cursor belongs to the focused view at the end of the current chain.
  TView* v = modalView() ? modalView() : this;
  while (auto* g = dynamic_cast<TGroup*>(v)) {
    if (!g->current) break;
    v = g->current;
  }
  TPoint where = v->makeGlobal(v->cursor);
  // The cursor shows only if that view wants it, has the focus and the point lies inside its clip.
  bool visible = v->getState(sfCursorVis) && v->getState(sfFocused) && v->drawClip.contains(where);
  source_.present(screen_, where, visible, v->getState(sfCursorIns));
}

void TProgram::setScreenSize(TPoint s) {
  // An empty size is ignored and the old layout stays.
  if (s.x <= 0 || s.y <= 0) return;
  screen_.resize(s.x, s.y);
  changeBounds(TRect(0, 0, s.x, s.y));
}

// ---- TApplication

TRect TApplication::getTileRect() { return desktop ? desktop->getExtent() : TRect(); }

void TApplication::tile() {
  if (desktop) desktop->tile(getTileRect());
}

void TApplication::cascade() {
  if (desktop) desktop->cascade(getTileRect());
}

void TApplication::dosShell() {
  std::string text = shellMessage;
  source().runChild([&] { return runUserShell(text); });
  // The shell has used the screen, so the whole tree is drawn again at once.
  redraw();
}

void TApplication::handleEvent(TEvent& event) {
  TProgram::handleEvent(event);
  if (event.what != evCommand) return;
  switch (event.message.command) {
    case cmTile:
      tile();
      break;
    case cmCascade:
      cascade();
      break;
    case cmDosShell:
      dosShell();
      break;
    default:
      // Other commands leave here uncleared, so a derived application can still handle them after
      // calling this.
      return;
  }
  clearEvent(event);
}
