// Binding frames: consing one when it is observed, binding past its slots, and marking what the
// live ones hold.
#include "eval/binding_frame.h"

#include "memory/alloc.h"
#include "memory/gc.h"

BindingFrame* binding_frames = nullptr;

namespace {

// Each binding is pushed in front of the list in the order it was made, as binding one by one
// does; the list grows in a protected cell, and the slots stay reachable through the frame.
// The frame outside is a list already.
void cons_frame(BindingFrame* f) {
  Node* outer = f->outer;
  if (binding_frame_node(outer)) outer = binding_frame_of(outer)->materialized;
  Node* bindings;
  protect(&bindings);
  for (int32_t i = 0; i < f->count; ++i) {
    Node* pair = make_cons(f->symbols[i], f->values[i]);
    if (i == 0) f->first_pair = pair;
    bindings = make_cons(pair, bindings);
  }
  f->materialized = make_cons(bindings, outer);  // outer is held by its frame or by f
  f->node.type = FORWARDED_FRAME;
  unprotect();
}

}  // namespace

// The frames outside come first, so that each list ends in the one outside it. They are
// found by a walk outward that links each back to the one inside it, and consed by a walk
// inward, so that nested binding forms however deep use no native stack for it.
Node* materialize_env(Node* env) {
  BindingFrame* f = binding_frame_of(env);
  if (f->materialized) return f->materialized;
  BindingFrame* inside = nullptr;
  BindingFrame* outermost = f;
  for (;;) {
    outermost->next_to_cons = inside;
    inside = outermost;
    Node* outer = outermost->outer;
    if (!outer || outer->type != BINDING_FRAME) break;  // consed already, or a list
    outermost = binding_frame_of(outer);
  }
  for (BindingFrame* g = outermost; g; g = g->next_to_cons) cons_frame(g);
  return f->materialized;
}

void bind_slow(Node* frame, Node* sym, Node* value) {
  if (binding_frame_node(frame)) {
    check_eval_room(2);
    protect_keep(&sym);
    protect_keep(&value);
    frame = materialize_env(frame);
    unprotect(2);
  }
  Node* pair = make_cons(sym, value);
  Node* bindings = make_cons(pair, frame->pair.car);  // make_cons keeps pair alive
  set_car(frame, bindings);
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
    mark_node(f->caller_env);
    mark_node(f->caller_fenv);
  }
}
