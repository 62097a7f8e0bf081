// Menu descriptions: items with a "~" text, command, key, help context and key text; submenus;
// separators. A menu bar is a menu whose items are submenus.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct TMenu;

struct TMenuItem {
  std::string name;  // "~О~ткрыть..."; empty for a separator
  uint16_t command = 0;
  uint16_t keyCode = 0;
  uint16_t helpCtx = 0;
  std::string param;  // the key text shown at the right ("F3"), or empty
  std::shared_ptr<TMenu> subMenu;

  bool isSeparator() const { return name.empty() && !subMenu; }
  bool enabled() const;  // a submenu always; an item while its command is
};

struct TMenu {
  std::vector<TMenuItem> items;
};

TMenuItem menuItem(std::string name, uint16_t command, uint16_t keyCode, uint16_t helpCtx,
                   std::string param = {});
TMenuItem subMenu(std::string name, uint16_t helpCtx, std::vector<TMenuItem> items);
TMenuItem menuLine();
