// Binding frames: consing one when it is observed, binding past its slots, and marking what the
// live ones hold.
#include "eval/binding_frame.h"

#include "memory/alloc.h"
#include "memory/gc.h"

BindingFrame* binding_frames = nullptr;

// The frames outside come first, so that this frame's list ends in theirs. Each binding is
// pushed in front of the list in the order it was made, as binding one by one does; the list
// grows in a protected cell, and the slots stay reachable through the frame.
Node* materialize_env(Node* env) {
  BindingFrame* f = binding_frame_of(env);
  if (f->materialized) return f->materialized;
  Node* outer = heap_env(f->outer);  // held by the outer frame or by f->outer itself
  Node* bindings;
  protect(&bindings);  // the pairs made so far are reachable only through it
  for (int32_t i = 0; i < f->count; ++i) {
    Node* pair = make_cons(f->symbols[i], f->values[i]);
    if (i == 0) f->first_pair = pair;
    bindings = make_cons(pair, bindings);
  }
  f->materialized = make_cons(bindings, outer);
  unprotect();
  return f->materialized;
}

void bind_slow(Node* frame, Node* sym, Node* value) {
  if (frame->type == BINDING_FRAME) {
    check_eval_room(2);
    protect_keep(&sym);
    protect_keep(&value);
    frame = materialize_env(frame);
    unprotect(2);
  }
  Node* pair = make_cons(sym, value);
  Node* bindings = make_cons(pair, frame->pair.car);  // make_cons keeps pair alive
  frame->pair.car = bindings;
}

void mark_binding_frames() {
  for (BindingFrame* f = binding_frames; f; f = f->previous) {
    if (f->materialized) {
      mark_node(f->materialized);
      mark_node(f->first_pair);  // Lisp code may have cut it out of the list
    } else {
      for (int32_t i = 0; i < f->count; ++i) {
        mark_node(f->symbols[i]);
        mark_node(f->values[i]);
      }
    }
    mark_node(f->outer);
  }
}
