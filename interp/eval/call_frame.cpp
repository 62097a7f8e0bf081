// Call frames: consing one when it is observed, and marking what the live ones hold.
#include "eval/call_frame.h"

#include "memory/alloc.h"
#include "memory/gc.h"

CallFrame* call_frames = nullptr;

// The frame consed as binding the parameters one by one in front of the list would have made
// it: the last parameter's pair first. The parameters and the arguments stay reachable through
// the frame's closure and the argument stack; the list grows in a protected cell.
Node* materialize_env(Node* env) {
  CallFrame* f = call_frame_of(env);
  if (f->materialized) return f->materialized;
  Node* bindings;
  protect(&bindings);
  Node** value = f->values;
  for (Node* p = f->params; p; p = p->pair.cdr, ++value) {
    Node* pair = make_cons(p->pair.car, *value);
    bindings = make_cons(pair, bindings);
  }
  f->materialized = make_cons(bindings, f->outer);
  unprotect();
  return f->materialized;
}

void mark_call_frames() {
  for (CallFrame* f = call_frames; f; f = f->previous) {
    mark_node(f->closure);
    mark_node(f->outer);
    mark_node(f->materialized);
  }
}
