// Menu item constructors.
#include "menu.h"

#include "view.h"

// Builds menu entries and tells whether one can be chosen; a submenu can be opened whatever its
// command, which stays 0.
bool TMenuItem::enabled() const {
  if (subMenu) return true;
  return !isSeparator() && TView::commandEnabled(command);
}

TMenuItem menuItem(std::string name, uint16_t command, uint16_t keyCode, uint16_t helpCtx,
                   std::string param) {
  TMenuItem i;
  i.name = std::move(name);
  i.command = command;
  i.keyCode = keyCode;
  i.helpCtx = helpCtx;
  i.param = std::move(param);
  return i;
}

TMenuItem subMenu(std::string name, uint16_t helpCtx, std::vector<TMenuItem> items) {
  TMenuItem i;
  i.name = std::move(name);
  i.helpCtx = helpCtx;
  i.subMenu = std::make_shared<TMenu>(TMenu{std::move(items)});
  return i;
}

// An empty name without a submenu is what isSeparator tests for.
TMenuItem menuLine() { return TMenuItem{}; }
