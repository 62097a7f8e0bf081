// TMenuView, TMenuBar and TMenuBox: drawing, the modal menu loop, hot letters and key bindings.
#include "menu_view.h"

#include <algorithm>

#include "group.h"
#include "keys.h"
#include "palette.h"
#include "program.h"
#include "text.h"

// Runs menus as nested modal loops, one execute call for each open level. TMenuBar starts the
// first from its event handler, and runSubMenu opens a TMenuBox whose own execute runs one level
// deeper. Each level ends with an exit code, and with a mouse position or an event where the code
// needs one; the parent's loop then takes the command, moves to a neighbour or closes too. A
// chosen command travels back as the return value to TMenuBar::handleEvent, which posts it once
// the menus are closed.
TMenuView::TMenuView(const TRect& bounds, std::shared_ptr<TMenu> aMenu, TMenuView* parent)
    : TView(bounds), menu(std::move(aMenu)), parentMenu(parent) {
  eventMask |= evBroadcast | evMouseMove | evMouseUp;
}

// The current item's own context wins, then that of each parent in turn; the outermost menu's
// helpCtx is the last resort.
uint16_t TMenuView::getHelpCtx() {
  if (current >= 0 && current < static_cast<int>(menu->items.size())) {
    uint16_t h = menu->items[static_cast<size_t>(current)].helpCtx;
    if (h != hcNoContext) return h;
  }
  if (parentMenu) return parentMenu->getHelpCtx();
  return helpCtx;
}

const TMenuItem* TMenuView::hotKey(uint16_t keyCode) const {
  // Items without a key hold 0, which equals kbNoKey, so without this test an unknown key would
  // match one of them.
  if (keyCode == kbNoKey) return nullptr;
  // Walks the tree with a stack of menus still to search. Disabled items are returned as well, so
  // callers test enabled() themselves. The result points into the menu and lasts only as long as
  // its items stay in place.
  std::vector<const TMenu*> stack{menu.get()};
  while (!stack.empty()) {
    const TMenu* m = stack.back();
    stack.pop_back();
    for (const TMenuItem& i : m->items) {
      if (i.subMenu)
        stack.push_back(i.subMenu.get());
      else if (!i.isSeparator() && i.keyCode == keyCode)
        return &i;
    }
  }
  return nullptr;
}

int TMenuView::itemAt(TPoint local) const {
  for (int i = 0; i < static_cast<int>(menu->items.size()); ++i)
    if (itemRect(i).contains(local) && !menu->items[static_cast<size_t>(i)].isSeparator()) return i;
  return -1;
}

// Ignores case, and the first match wins. A disabled item can be found; choose then refuses it.
int TMenuView::findHot(char32_t ch) const {
  if (!ch) return -1;
  for (int i = 0; i < static_cast<int>(menu->items.size()); ++i) {
    char32_t h = hotChar(menu->items[static_cast<size_t>(i)].name);
    if (h && foldCase(h) == foldCase(ch)) return i;
  }
  return -1;
}

int TMenuView::step(int from, int delta) const {
  int n = static_cast<int>(menu->items.size());
  if (n == 0) return -1;
  int i = from;
  for (int tries = 0; tries < n; ++tries) {
    // Adding n before the second remainder keeps the index positive: with 5 items, 0 and delta -1
    // give (-1 + 5) % 5 = 4. Starting from -1 or n reaches the first or last item that is no
    // separator.
    i = ((i + delta) % n + n) % n;
    if (!menu->items[static_cast<size_t>(i)].isSeparator()) return i;
  }
  return from;
}

uint8_t TMenuView::itemColor(const TMenuItem& item, bool selected, bool hot) const {
  bool on = item.enabled();
  if (selected)
    return getColor(!on ? cpMenuSelectedDisabled : hot ? cpMenuSelectedShortcut : cpMenuSelected);
  return getColor(!on ? cpMenuDisabled : hot ? cpMenuShortcut : cpMenuNormal);
}

TRect TMenuView::subMenuRect(int index) const {
  const TMenuItem& item = menu->items[static_cast<size_t>(index)];
  TPoint s = TMenuBox::sizeFor(*item.subMenu);
  TRect ir = itemRect(index);
  // A bar drops the box right under the item; a box opens the next one over its own right edge,
  // one row below the item.
  TPoint a = isBar() ? makeGlobal({ir.a.x, ir.b.y}) : makeGlobal({size.x - 3, ir.a.y + 1});
  TPoint limit = owner ? owner->size : TPoint{80, 25};
  // Moves the box left to fit: at 70 with width 20 and a limit of 80 it starts at 60. The outer
  // max keeps the left edge on screen when the box is wider than the limit.
  a.x = std::max(0, std::min(a.x, limit.x - s.x));
  a.y = std::max(0, std::min(a.y, limit.y - s.y));
  return TRect(a, a + s);
}

uint16_t TMenuView::runSubMenu(int index, Exit& exit, TPoint& mouse) {
  auto* box =
      new TMenuBox(subMenuRect(index), menu->items[static_cast<size_t>(index)].subMenu, this);
  uint16_t r = owner ? owner->execView(box) : box->execute();
  // The outcome must be copied before the box is deleted. The box belongs to this method from new
  // to delete.
  exit = box->exit_;
  mouse = box->exitMouse_;
  if (exit == meRepost) repost_ = box->repost_;
  delete box;
  return r;
}

uint16_t TMenuView::execute() {
  exit_ = meNone;
  int n = static_cast<int>(menu->items.size());
  if (n == 0) return 0;
  // An idle bar has current at -1 and a new box may start on a separator; the loop below indexes
  // items by current, so a real item is picked first.
  if (current < 0 || current >= n || menu->items[static_cast<size_t>(current)].isSeparator())
    current = step(-1, 1);
  // A one-time request from TMenuBar: cleared here so that the next run starts closed unless it
  // asks again.
  bool open = openOnStart_;
  openOnStart_ = false;
  drawView();
  auto finish = [&](Exit e, uint16_t cmd) {
    exit_ = e;
    if (isBar()) current = -1;
    drawView();
    return cmd;
  };
  // Opens the current item: a submenu runs; a command item is chosen if enabled. Returns
  // true when this menu is done (the result is in `result`).
  uint16_t result = 0;
  auto choose = [&]() -> bool {
    const TMenuItem& item = menu->items[static_cast<size_t>(current)];
    if (!item.subMenu) {
      // False keeps the menu open, so choosing a disabled item does nothing.
      if (!item.enabled()) return false;
      result = finish(meCommand, item.command);
      return true;
    }
    // Repeats while the bar moves from one submenu to the next, with current changed between
    // rounds.
    while (true) {
      Exit ex;
      TPoint m;
      uint16_t r = runSubMenu(current, ex, m);
      switch (ex) {
        case meCommand:
          result = finish(meCommand, r);
          return true;
        case meEscape:
          // Escape closes one level: the bar stays active with its submenu shut, and an outer box
          // goes on with its own loop.
          if (isBar()) open = false;
          return false;
        case meLeft:
        case meRight:
          if (!isBar()) {  // a box inside a box: Left just closes the inner one
            if (ex == meLeft) return false;
            // Right passes outward through each box until the bar steps to its next item.
            result = finish(meRight, 0);
            return true;
          }
          // Wraps around, so Left from the first item of the bar goes to the last.
          current = step(current, ex == meLeft ? -1 : 1);
          if (!menu->items[static_cast<size_t>(current)].subMenu) return false;
          continue;
        case meToBar:
          if (isBar()) {
            int i = itemAt(makeLocal(m));
            // If the pointer is on no item of the bar, current stays and its submenu opens again.
            if (i >= 0) current = i;
            if (!menu->items[static_cast<size_t>(current)].subMenu) return false;
            continue;
          }
          exitMouse_ = m;
          result = finish(meToBar, 0);
          return true;
        case meRepost:
          if (isBar()) {
            // Boxes hand the event outward one level at a time; only the bar puts it back in the
            // queue, after the boxes are gone.
            putEvent(repost_);
            result = finish(meCloseAll, 0);
          } else {
            result = finish(meRepost, 0);
          }
          return true;
        case meCloseAll:
        case meNone:
          result = finish(meCloseAll, 0);
          return true;
      }
    }
  };
  while (true) {
    if (isBar() && open) {
      // A submenu drops down; a command item on the bar itself is chosen.
      if (!menu->items[static_cast<size_t>(current)].subMenu) open = false;
      if (choose()) return result;
      continue;
    }
    TEvent e;
    getEvent(e);
    if (e.what == evNothing) {
      // With no more input to come nothing else could end this loop, so the menu closes.
      if (TProgram::application && TProgram::application->exhausted()) return finish(meCloseAll, 0);
      continue;
    }
    if (e.what & (evMouseDown | evMouseMove | evMouseUp)) {
      TPoint where = e.mouse.where;
      if (mouseInView(where)) {
        int i = itemAt(makeLocal(where));
        if (i >= 0) {
          if (i != current) drawView();
          current = i;
        }
        // The bar reacts to the press and a box to the release, so one drag can open a menu and
        // choose from it.
        if (isBar() && e.what == evMouseDown && i >= 0) open = true;
        if (!isBar() && e.what == evMouseUp && i >= 0 && choose()) return result;
      } else if (parentMenu && parentMenu->mouseInView(where) && e.what != evMouseUp) {
        int i = parentMenu->itemAt(parentMenu->makeLocal(where));
        // The parent's current item is the one this box hangs from, so the pointer may rest on it
        // without closing the box.
        if (i >= 0 && i != parentMenu->current) {
          exitMouse_ = where;
          return finish(meToBar, 0);
        }
      } else if (e.what == evMouseDown) {
        // Only a press outside both this menu and its parent closes everything; moves and releases
        // there are ignored.
        return finish(meCloseAll, 0);
      }
      continue;
    }
    if (e.what == evCommand) {
      // The menu command given while a menu is open closes it.
      if (e.message.command == cmMenu) return finish(meCloseAll, 0);
      if (isBar()) {
        putEvent(e);
        return finish(meCloseAll, 0);
      }
      // A box cannot queue the event itself: the outer loops still run and would read it as a new
      // command.
      repost_ = e;
      return finish(meRepost, 0);
    }
    if (e.what != evKeyDown) continue;
    uint16_t k = e.keyDown.keyCode;
    switch (k) {
      case kbEsc:
        return finish(meEscape, 0);
      case kbLeft:
        if (isBar()) {
          current = step(current, -1);
          drawView();
          continue;
        }
        // Directly under the bar, Left moves on to the neighbouring menu; deeper down it only
        // closes this box.
        return finish(parentMenu && parentMenu->isBar() ? meLeft : meEscape, 0);
      case kbRight:
        if (isBar()) {
          current = step(current, 1);
          drawView();
          continue;
        }
        if (menu->items[static_cast<size_t>(current)].subMenu) {
          if (choose()) return result;
          continue;
        }
        return finish(meRight, 0);
      case kbUp:
      case kbDown:
        if (isBar()) {
          if (k == kbDown) open = true;
        } else {
          current = step(current, k == kbUp ? -1 : 1);
          drawView();
        }
        continue;
      case kbHome:
      case kbEnd:
        if (!isBar()) {
          // Starting just outside the list lets step skip separators at either end.
          current = k == kbHome ? step(-1, 1) : step(n, -1);
          drawView();
        }
        continue;
      case kbEnter:
        if (isBar()) {
          open = true;
          continue;
        }
        if (choose()) return result;
        continue;
      default:
        break;
    }
    // A hot letter: typed plainly, or with Alt (Latin letters only, from the key code).
    char32_t ch = 0;
    if (char a = alt_code_letter(k))
      ch = static_cast<char32_t>(a);
    else if (!(e.keyDown.shiftState & (kbAltShift | kbCtrlShift)) && e.keyDown.charCode >= 0x20)
      ch = e.keyDown.charCode;
    // ch is 0 when the key types no usable character, and findHot then returns -1.
    int i = findHot(ch);
    if (i >= 0) {
      current = i;
      drawView();
      if (isBar()) {
        open = true;
        continue;
      }
      if (choose()) return result;
      continue;
    }
    // A key bound to an item anywhere in the menus.
    const TMenuView* root = this;
    while (root->parentMenu) root = root->parentMenu;
    // The search starts at the outermost menu, so a key bound in a neighbouring submenu works
    // while this box is open.
    if (const TMenuItem* item = root->hotKey(k); item && item->enabled())
      return finish(meCommand, item->command);
  }
}

void TMenuView::handleEvent(TEvent& event) { TView::handleEvent(event); }

// ---- TMenuBar

TMenuBar::TMenuBar(const TRect& bounds, TMenu aMenu)
    : TMenuView(bounds, std::make_shared<TMenu>(std::move(aMenu)), nullptr) {
  growMode = gfGrowHiX;
  // The bar gets keys before the focused view, which lets menu keys work from anywhere in the
  // owner.
  options |= ofPreProcess;
}

TRect TMenuBar::itemRect(int index) const {
  int x = 1;
  // Each item takes its text plus a blank on either side. With texts 4 and 6 wide, item 1 starts
  // at 1 + 6 = 7 and covers 8 cells.
  for (int i = 0; i < index; ++i) x += cstrWidth(menu->items[static_cast<size_t>(i)].name) + 2;
  int w = cstrWidth(menu->items[static_cast<size_t>(index)].name) + 2;
  return TRect(x, 0, x + w, 1);
}

void TMenuBar::draw() {
  TDrawBuffer b(size.x);
  b.moveChar(0, U' ', getColor(cpMenuNormal), size.x);
  for (int i = 0; i < static_cast<int>(menu->items.size()); ++i) {
    const TMenuItem& item = menu->items[static_cast<size_t>(i)];
    TRect r = itemRect(i);
    // Items are laid out left to right, so once one starts past the edge the rest do too.
    if (r.a.x >= size.x) break;
    bool sel = i == current;
    b.moveChar(r.a.x, U' ', itemColor(item, sel, false), r.width());
    b.moveCStr(r.a.x + 1, item.name, itemColor(item, sel, false), itemColor(item, sel, true));
  }
  writeLine(0, 0, size.x, 1, b);
}

void TMenuBar::handleEvent(TEvent& event) {
  TMenuView::handleEvent(event);
  auto run = [&](int start, bool open) {
    current = start;
    openOnStart_ = open;
    uint16_t cmd = owner ? owner->execView(this) : execute();
    current = -1;
    drawView();
    clearEvent(event);
    // 0 means that no command was chosen. The command goes out as a new event because the one that
    // opened the menu has been cleared.
    if (cmd != 0 && commandEnabled(cmd)) {
      TEvent e;
      e.what = evCommand;
      e.message.command = cmd;
      putEvent(e);
    }
  };
  switch (event.what) {
    case evMouseDown:
      if (containsMouse(event)) {
        int i = itemAt(makeLocal(event.mouse.where));
        if (i >= 0) run(i, true);
      }
      break;
    case evCommand:
      // Highlights the first item without opening it, ready for the arrow keys.
      if (event.message.command == cmMenu) run(0, false);
      break;
    case evKeyDown: {
      uint16_t k = event.keyDown.keyCode;
      // Hot letters of the bar come before bound keys, so an item bound to the same Alt code is
      // not reached.
      if (char a = alt_code_letter(k)) {
        int i = findHot(static_cast<char32_t>(a));
        if (i >= 0) {
          run(i, true);
          break;
        }
      }
      if (const TMenuItem* item = hotKey(k); item && item->enabled()) {
        // Rewritten in place and not cleared, so whatever handles the event next sees a command
        // instead of a key.
        event.what = evCommand;
        event.message.command = item->command;
        event.message.infoPtr = nullptr;
      }
      break;
    }
    default:
      break;
  }
}

// ---- TMenuBox

TPoint TMenuBox::sizeFor(const TMenu& m) {
  int name = 0, param = 0;
  for (const TMenuItem& i : m.items) {
    name = std::max(name, cstrWidth(i.name));
    param = std::max(param, i.subMenu ? 1 : cstrWidth(i.param));
  }
  // The 4 covers the two borders and a blank on either side of the name; a key text or arrow adds
  // its width and a gap of 2. A name of 10 and a key text of 2 need 10 + 4 + 4 = 18 columns.
  int w = name + 4 + (param ? param + 2 : 0);
  return {w, static_cast<int>(m.items.size()) + 2};
}

TMenuBox::TMenuBox(const TRect& bounds, std::shared_ptr<TMenu> aMenu, TMenuView* parent)
    : TMenuView(bounds, std::move(aMenu), parent) {
  state |= sfShadow;
  options |= ofPreProcess;
}

// Leaves out the frame, so a click on the border hits no item.
TRect TMenuBox::itemRect(int index) const { return TRect(1, index + 1, size.x - 1, index + 2); }

void TMenuBox::draw() {
  uint8_t normal = getColor(cpMenuNormal);
  TDrawBuffer b(size.x);
  b.moveChar(0, U'─', normal, size.x);
  b.moveChar(0, U'┌', normal, 1);
  b.moveChar(size.x - 1, U'┐', normal, 1);
  writeLine(0, 0, size.x, 1, b);
  for (int i = 0; i < static_cast<int>(menu->items.size()); ++i) {
    const TMenuItem& item = menu->items[static_cast<size_t>(i)];
    TDrawBuffer line(size.x);
    if (item.isSeparator()) {
      // The line runs over the side borders, and the tees join it to the frame.
      line.moveChar(0, U'─', normal, size.x);
      line.moveChar(0, U'├', normal, 1);
      line.moveChar(size.x - 1, U'┤', normal, 1);
    } else {
      bool sel = i == current;
      uint8_t c = itemColor(item, sel, false);
      line.moveChar(0, U'│', normal, 1);
      line.moveChar(size.x - 1, U'│', normal, 1);
      line.moveChar(1, U' ', c, size.x - 2);
      line.moveCStr(2, item.name, c, itemColor(item, sel, true));
      std::string right = item.subMenu ? "►" : item.param;
      // Ends one blank before the border: at width 18 a text of 2 starts at 14, leaving 16 empty
      // and the border at 17.
      if (!right.empty()) line.moveStr(size.x - 2 - textWidth(right), right, c);
    }
    writeLine(0, i + 1, size.x, 1, line);
  }
  b.moveChar(0, U'─', normal, size.x);
  b.moveChar(0, U'└', normal, 1);
  b.moveChar(size.x - 1, U'┘', normal, 1);
  writeLine(0, size.y - 1, size.x, 1, b);
}
