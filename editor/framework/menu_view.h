// Menu views: the menu bar on the top line and the drop-down boxes it opens, with hot letters,
// key texts, separators, the keyboard (F10, cursor keys, Enter, Escape, letters) and the mouse.
//
// An open menu runs modally; its help context is that of the highlighted item (or, when that
// has none, of the submenu), so the status line follows the highlight. A command event that
// arrives while a menu is open closes the menus and is delivered afterwards.
#pragma once

#include <memory>

#include "menu.h"
#include "view.h"

class TMenuView : public TView {
 public:
  TMenuView(const TRect& bounds, std::shared_ptr<TMenu> aMenu, TMenuView* parent);
  uint16_t execute() override;
  uint16_t getHelpCtx() override;
  void handleEvent(TEvent& event) override;

  // The item bound to `keyCode` in this menu and its submenus (nullptr if none).
  const TMenuItem* hotKey(uint16_t keyCode) const;
  virtual TRect itemRect(int index) const = 0;  // local bounds of an item
  int itemAt(TPoint local) const;
  int findHot(char32_t ch) const;  // index of the item with hot letter `ch`, or -1
  bool isBar() const { return parentMenu == nullptr; }

  std::shared_ptr<TMenu> menu;
  TMenuView* parentMenu;
  int current = -1;

 protected:
  enum Exit { meNone, meCommand, meEscape, meLeft, meRight, meCloseAll, meToBar, meRepost };
  TRect subMenuRect(int index) const;  // global bounds of the box for item `index`
  // Runs the box of item `index`; returns the command chosen, and the way the box ended.
  uint16_t runSubMenu(int index, Exit& exit, TPoint& mouse);
  int step(int from, int delta) const;  // next selectable item, wrapping
  uint8_t itemColor(const TMenuItem& item, bool selected, bool hot) const;

  bool openOnStart_ = false;
  Exit exit_ = meNone;
  TPoint exitMouse_;
  TEvent repost_;
};

class TMenuBar : public TMenuView {
 public:
  TMenuBar(const TRect& bounds, TMenu aMenu);
  void draw() override;
  TRect itemRect(int index) const override;
  void handleEvent(TEvent& event) override;
};

class TMenuBox : public TMenuView {
 public:
  TMenuBox(const TRect& bounds, std::shared_ptr<TMenu> aMenu, TMenuView* parent);
  void draw() override;
  TRect itemRect(int index) const override;
  // The size a box needs for a menu.
  static TPoint sizeFor(const TMenu& m);
};
