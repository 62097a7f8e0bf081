// Call frames: the variables of a closure call kept outside the heap until something observes
// them.
//
// A closure with required parameters only, called with as many arguments, binds each parameter
// to its argument where the argument already lies, in the call's argument frame, instead of
// consing a frame ((pn . an) ... (p1 . a1)) in front of its environment. var_env then points at
// the CallFrame's node, of type CALL_FRAME, which the lookups walk as they would walk that
// frame: the last parameter of a name wins, as the first pair of the consed list would.
//
// Lisp code never sees a CALL_FRAME node. Everything that hands the environment to Lisp code or
// stores it in the heap (a closure or FUNCTION capturing it, the evaluation hook, a LET or loop
// frame in front of it) first calls materialize_env, which conses the frame exactly as the
// binding would have and records it in the CallFrame; from then on the CallFrame forwards to
// that list, so captured and running code share one set of bindings. An assignment to a
// parameter materializes the frame first too, so the argument frame (which BAKTRACE shows)
// keeps the values the call received.
//
// Invariants: a CallFrame lives in the native frame of the call that owns it, and is linked
// into call_frames from its start to its end (a transfer restores the list saved by its landing
// frame); no heap node ever points at its node; its node's mark flag is always set, so the
// collector passes over it, and mark_call_frames marks what it holds instead.
#pragma once

#include "memory/node.h"

struct CallFrame {
  Node node;           // type CALL_FRAME, always marked
  Node* closure;       // the closure called
  Node* params;        // its CLO_REQUIRED list
  Node** values;       // the arguments, in parameter order
  Node* outer;         // the environment the frame stands in front of (a heap list)
  Node* materialized;  // NIL until observed, then the consed frame (bindings . outer)
  CallFrame* previous;
};

extern CallFrame* call_frames;  // the innermost live frame

inline CallFrame* call_frame_of(Node* n) { return reinterpret_cast<CallFrame*>(n); }

inline void begin_call_frame(CallFrame* f, Node* closure, Node** values, Node* outer) {
  f->node.type = CALL_FRAME;
  f->node.flags = FLAG_MARKED;
  f->closure = closure;
  f->params = closure->vec.data[CLO_REQUIRED];
  f->values = values;
  f->outer = outer;
  f->materialized = NIL;
  f->previous = call_frames;
  call_frames = f;
}
inline void end_call_frame(CallFrame* f) { call_frames = f->previous; }

// The slot of sym's value in an unmaterialized frame, or null when the frame does not bind it.
inline Node** call_frame_slot(const CallFrame* f, const Node* sym) {
  Node** slot = nullptr;
  Node** value = f->values;
  for (Node* p = f->params; p; p = p->pair.cdr, ++value)
    if (p->pair.car == sym) slot = value;
  return slot;
}

// env as a list Lisp code may hold: a CALL_FRAME is consed (once) and its list returned.
Node* materialize_env(Node* env);
inline Node* heap_env(Node* env) {
  return env && env->type == CALL_FRAME ? materialize_env(env) : env;
}

void mark_call_frames();  // the collector's roots held by the live frames
