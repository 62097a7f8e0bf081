// TLabel: drawing and focusing its control.
#include "label.h"

#include "group.h"
#include "hot_key.h"
#include "palette.h"

// Draws a caption and hands the focus to the linked control on a click or hot key. Focus
// broadcasts make it look at the link's state again and redraw.
TLabel::TLabel(const TRect& bounds, std::string aText, TView* aLink)
    : TView(bounds), text(std::move(aText)), link(aLink) {
  options |= ofPreProcess | ofPostProcess;
  eventMask |= evBroadcast;
}

void TLabel::draw() {
  uint8_t c = getColor(light ? cdLabelSelected : cdLabelNormal);
  TDrawBuffer b(size.x);
  b.moveChar(0, U' ', c, size.x);
  b.moveCStr(1, text, c, getColor(cdLabelShortcut));
  writeLine(0, 0, size.x, 1, b);
}

void TLabel::handleEvent(TEvent& event) {
  TView::handleEvent(event);
  // True only in the owner's post-process pass, after the focused view has had its turn with the
  // key.
  bool plain = owner && owner->phase == phPostProcess;
  if ((event.what == evMouseDown && containsMouse(event)) ||
      (event.what == evKeyDown && hotKeyMatches(event, text, plain))) {
    if (link && (link->options & ofSelectable) && !link->getState(sfDisabled)) link->focus();
    // The event is consumed even when the link is null or disabled.
    clearEvent(event);
  } else if (event.what == evBroadcast && (event.message.command == cmReceivedFocus ||
                                           event.message.command == cmReleasedFocus)) {
    light = link && link->getState(sfFocused);
    drawView();
  }
}
