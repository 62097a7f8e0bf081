// The call of the current frame's function from a built-in (FUNCALL, APPLY, the mapping
// functions): a LAMBDA closure, or a symbol naming one, is called without apply_frame's dispatch.
#pragma once

#include "eval/eval.h"
#include "memory/node.h"
#include "symbols/system_symbols.h"

// Calls the function of the current frame, frame, on its count arguments and pops the frame,
// exactly as apply_frame does; outer is the frame that was current before it.
inline Node* apply_current_frame(Node** frame, int count, Node** outer) {
  Node* f = frame[1];
  if (symbolp(f)) f = sym_function(f);
  if (!closurep(f) || vec_ref(f, CLO_KIND) != s_LAMBDA) return apply_frame(count);
  frame[1] = f;                                          // as apply_frame stores it
  Node* value = call_held_closure(f, count, frame + 3);  // the frame holds it
  pop_frame_to(frame, outer);
  return value;
}
