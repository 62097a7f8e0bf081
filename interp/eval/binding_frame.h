// Binding frames: the variables of a call or a binding form, kept outside the heap until
// something observes them.
//
// A closure call, LET, LET*, PROG, PROG*, DO, DO*, DOLIST and DOTIMES bind their variables in a
// BindingFrame on the native stack instead of consing a frame ((symbolN . valueN) ... (symbol1 .
// value1)) in front of the environment. var_env then points at the frame's node, of type
// BINDING_FRAME, which the lookups walk as they would walk the consed frame: the newest binding
// first. Once consed, the node's type is FORWARDED_FRAME, so that a lookup tells a frame to search
// from one to pass by with one test.
//
// Lisp code never sees a BINDING_FRAME node. Whatever hands the environment to Lisp code or
// stores it in the heap (a closure or FUNCTION capturing it, the evaluation hook receiving it)
// calls heap_env first, which conses the frame (and the frames outside it) exactly as binding one
// by one would have made it and records the list in the frame. From then on the frame forwards to
// that list: lookups, assignments and further bindings go to it, so captured and running code share
// one set of bindings. A frame also forwards once it has no slot left for a new binding.
//
// Invariants: the node's type is BINDING_FRAME while materialized is NIL and FORWARDED_FRAME once
// it is set; a BindingFrame lives in the native frame of the routine that begins and ends it, and
// is linked into binding_frames meanwhile (a transfer restores the list its landing frame saved);
// no heap node ever points at its node; the node's mark flag is always set, so the collector passes
// over it, and mark_binding_frames marks what the frames hold instead.
#pragma once

#include <cstdint>

#include "memory/node.h"

constexpr int BINDING_FRAME_SLOTS = 8;

struct BindingFrame {
  Node node;           // type BINDING_FRAME, always marked
  int32_t count;       // bindings held in the slots, oldest first
  Node* outer;         // the environment the frame stands in front of
  Node* materialized;  // NIL until observed, then the consed frame (bindings . outer)
  Node* first_pair;    // once consed, the pair of the oldest binding (DOLIST and DOTIMES set it)
  BindingFrame* previous;
  // A named closure call's block while it is lazy (eval/closure_call.h), else null.
  struct ContextFrame* block;
  BindingFrame* next_to_cons;  // while frames are consed: the one inside this one
  // A closure call's frame: the environments of the caller, restored when the call ends, which
  // the frame keeps alive meanwhile; NIL in other frames.
  Node* caller_env;
  Node* caller_fenv;
  Node* symbols[BINDING_FRAME_SLOTS];
  Node* values[BINDING_FRAME_SLOTS];
};

extern BindingFrame* binding_frames;  // the innermost live frame

inline BindingFrame* binding_frame_of(Node* n) { return reinterpret_cast<BindingFrame*>(n); }
// Whether a node of an environment is a BindingFrame's, consed or not.
inline bool binding_frame_node(const Node* n) {
  return n && (n->type == BINDING_FRAME || n->type == FORWARDED_FRAME);
}

inline void begin_binding_frame(BindingFrame* f, Node* outer) {
  f->node.type = BINDING_FRAME;
  f->node.flags = FLAG_MARKED;
  f->count = 0;
  f->outer = outer;
  f->materialized = NIL;
  f->first_pair = NIL;
  f->caller_env = NIL;
  f->caller_fenv = NIL;
  f->block = nullptr;
  f->previous = binding_frames;
  binding_frames = f;
}
inline void end_binding_frame(BindingFrame* f) { binding_frames = f->previous; }

// The slot of sym's newest binding in a frame that is not forwarding, or null.
inline Node** binding_frame_slot(BindingFrame* f, const Node* sym) {
  for (int32_t i = f->count; --i >= 0;)
    if (f->symbols[i] == sym) return &f->values[i];
  return nullptr;
}

// A walk's step through a BINDING_FRAME (not a FORWARDED_FRAME): the slot of sym's binding there,
// or null with *next set to the frame outside.
inline Node** binding_frame_lookup(Node* frame, const Node* sym, Node** next) {
  BindingFrame* f = binding_frame_of(frame);
  if (Node** slot = binding_frame_slot(f, sym)) return slot;
  *next = f->outer;
  return nullptr;
}

// env as a list Lisp code may hold: a BINDING_FRAME is consed (once) and its list returned.
Node* materialize_env(Node* env);
inline Node* heap_env(Node* env) { return binding_frame_node(env) ? materialize_env(env) : env; }

// A new binding at the front of frame, a BINDING_FRAME or a consed frame that is reachable.
void bind_slow(Node* frame, Node* sym, Node* value);
inline void bind_into(Node* frame, Node* sym, Node* value) {
  if (frame->type == BINDING_FRAME) {
    BindingFrame* f = binding_frame_of(frame);
    if (f->count < BINDING_FRAME_SLOTS) {
      f->symbols[f->count] = sym;
      f->values[f->count] = value;
      ++f->count;
      return;
    }
  }
  bind_slow(frame, sym, value);
}

// Assigns the oldest binding, the variable of DOLIST and DOTIMES, wherever it is now.
inline void set_first_binding(BindingFrame* f, Node* value) {
  if (f->materialized)
    set_cdr(f->first_pair, value);
  else
    f->values[0] = value;
}

void mark_binding_frames();  // the collector's roots held by the live frames
