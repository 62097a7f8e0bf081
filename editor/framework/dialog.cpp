// TDialog: keys and the commands that end it.
#include "dialog.h"

#include "keys.h"

// Queues Escape as cmCancel and Enter as cmDefault after TWindow has had its turn with the key,
// and ends a modal dialog on cmOK, cmCancel, cmYes or cmNo.
TDialog::TDialog(const TRect& bounds, std::string aTitle)
    : TWindow(bounds, std::move(aTitle), wnNoNumber) {
  growMode = 0;
  flags = wfMove | wfClose;
  palette = dpGrayDialog;
}

void TDialog::handleEvent(TEvent& event) {
  TWindow::handleEvent(event);
  switch (event.what) {
    case evKeyDown:
      if (event.keyDown.keyCode == kbEsc) {
        event.what = evCommand;
        event.message.command = cmCancel;
        event.message.infoPtr = nullptr;
        putEvent(event);
        clearEvent(event);
      } else if (event.keyDown.keyCode == kbEnter) {
        event.what = evBroadcast;
        event.message.command = cmDefault;
        event.message.infoPtr = nullptr;
        putEvent(event);
        clearEvent(event);
      }
      break;
    case evCommand:
      switch (event.message.command) {
        case cmOK:
        case cmCancel:
        case cmYes:
        case cmNo:
          // Outside a modal run there is nothing to end, so the command stays uncleared.
          if (getState(sfModal)) {
            endModal(event.message.command);
            clearEvent(event);
          }
          break;
      }
      break;
  }
}

bool TDialog::valid(uint16_t command) {
  // Cancel skips the group's own checks, so rejected input cannot keep the user in the dialog.
  if (command == cmCancel) return true;
  return TGroup::valid(command);
}
