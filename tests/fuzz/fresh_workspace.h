// The start of every fuzz target: the interpreter initialised and a fresh workspace built.
#pragma once

#include "eval/context.h"
#include "symbols/system_symbols.h"
#include "symbols/toplevel.h"

inline void start_fresh_workspace() {
  init_interpreter();
  static ContextFrame init;
  begin_context(&init, CTX_TOP_LEVEL, NIL);
  if (RESUME_POINT(init)) __builtin_trap();  // building the workspace must not fail
  build_fresh_workspace();
  end_context(&init);
}
