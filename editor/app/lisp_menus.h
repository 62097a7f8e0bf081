// lispedit's menu bar and status line: every item with its text, key, command and help context,
// the two status-line key sets, and the hint of every context.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "menu.h"
#include "status_line.h"

TMenu lispMenu();
std::vector<TStatusDef> lispStatusDefs();
// The hint the status line shows for a help context ("" for most contexts).
std::string lispHint(uint16_t helpCtx);

class TLispStatusLine : public TStatusLine {
 public:
  explicit TLispStatusLine(const TRect& bounds) : TStatusLine(bounds, lispStatusDefs()) {}
  std::string hint(uint16_t aHelpCtx) override { return lispHint(aHelpCtx); }
};
