// The evaluator: environments, argument frames, function application and closures.
//
// An argument frame on the ArgStack is: link (FIXNUM, slots back to the previous frame),
// function, count (FIXNUM), then count arguments. A frame becomes current (frame_ptr) only
// when complete; popping it sets arg_sp = frame_ptr and steps frame_ptr back by the link.
// A built-in reads its arguments through arg_cursor and arg_count (see builtins/args.h).
#pragma once

#include <cstdint>

#include "eval/binding_frame.h"
#include "memory/alloc.h"
#include "memory/node.h"
#include "symbols/symbol_table.h"

// Environment registers, all collector roots.
extern Node* var_env;  // list of frames; a frame is (binding-list . outer)
extern Node* fun_env;
extern Node* dyn_env;  // (symbol . saved global value) pairs, newest first

// Built-in call registers.
extern Node** arg_cursor;
extern int arg_count;

extern int sample_counter;
extern int trace_indent;

void init_evaluator();  // registers and counters back to their start values

// The value cells of *EVALHOOK* and *TRACELIST*, read at every evaluation; a symbol's element
// array never moves, so the cells stay valid until the system symbols are set up again.
extern Node** evalhook_value;
extern Node** tracelist_value;
void locate_eval_cells();

Node* eval_polled_or_hooked(Node* form);
Node* eval_no_hook(Node* form);
Node* eval_form(Node* form);       // through the form's analysed code, if it has one
Node* eval_form_walk(Node* form);  // the walking evaluator alone

// The binding pair of sym in env, or NIL. The environments are lists that Lisp code can reach
// (a hook receives them, EVALHOOK takes one), so the walk accepts any shape: what is not a
// cons ends a list, and an entry that is not a pair binds nothing. A binding list whose car is
// an OBJECT is the frame of a method call (an OBJECT frame), whose variables message sending
// looks up; it binds nothing here.
inline Node* find_binding(Node* env, Node* sym) {
  for (Node* frame = env; frame && frame->type == CONS; frame = frame->pair.cdr) {
    for (Node* b = frame->pair.car; b && b->type == CONS; b = b->pair.cdr) {
      Node* pair = b->pair.car;
      if (pair && pair->type == CONS) {
        if (pair->pair.car == sym) return pair;
      } else if (objectp(pair)) {
        break;
      }
    }
  }
  return NIL;
}

// The instance and class variables of an OBJECT frame, whose binding list is the pair
// (object . class): found or not, and the value (objects/classes.cpp).
bool object_var_value(Node* pair, Node* sym, Node** value);
bool set_object_var_value(Node* pair, Node* sym, Node* value);

// The value of sym through the frames of env, where an OBJECT frame gives the variables of its
// object, else its global value; may be unbound. The walk is find_binding's, and a
// BINDING_FRAME stands for the frame it would have consed; where the object of an OBJECT frame
// stands first in a binding list, the rest of the search goes out of line (eval.cpp), so that the
// inlined walk of ordinary frames stays small.
Node* env_value_from_object_frame(Node* frame, Node* sym);
// OBJECTS false: the walk for a runner's fast path, which makes no call (and so needs no saved
// registers): where the variables of an OBJECT frame would be searched it gives unbound_marker,
// and the caller goes its ordinary way.
template <bool OBJECTS = true>
[[gnu::always_inline]] inline Node* env_value_walk(Node* env, Node* sym) {
  Node* frame = env;
  while (frame) {
    if (frame->type == BINDING_FRAME) {
      if (Node** slot = binding_frame_lookup(frame, sym, &frame)) return *slot;
      continue;
    }
    if (frame->type != CONS) {
      if (frame->type != FORWARDED_FRAME) break;
      frame = binding_frame_of(frame)->materialized;
      continue;
    }
    for (Node* b = frame->pair.car; b && b->type == CONS; b = b->pair.cdr) {
      Node* pair = b->pair.car;
      if (pair && pair->type == CONS) {
        if (pair->pair.car == sym) return pair->pair.cdr;
      } else if (objectp(pair)) {
        if (b != frame->pair.car) break;
        if constexpr (OBJECTS) return env_value_from_object_frame(frame, sym);
        return unbound_marker;
      }
    }
    frame = frame->pair.cdr;
  }
  return sym_value(sym);
}
inline Node* env_value_in(Node* env, Node* sym) { return env_value_walk(env, sym); }
inline Node* env_value(Node* sym) { return env_value_in(var_env, sym); }
Node* lookup_value_retry(Node* sym);  // the continuable error, then a new lookup, while unbound
inline Node* lookup_value(Node* sym) {
  Node* v = env_value(sym);
  return v == unbound_marker ? lookup_value_retry(sym) : v;
}
Node* lookup_function(Node* sym);  // retries through the continuable error while unbound

// Every 100th evaluation polls for the break keys; a non-NIL *EVALHOOK* takes every form. One
// test serves both: sample_counter counts down to the next poll, and is held at 0 while the
// hook is set and set to 0 when the hook's value changes (set_sym_value reports it).
inline Node* eval(Node* form) {
  if (--sample_counter <= 0) return eval_polled_or_hooked(form);
  if (!form) return NIL;
  if (form->type == CONS) return eval_form(form);
  if (form->type == SYMBOL) return lookup_value(form);
  return form;
}
Node* eval_body(Node* body);  // each form in turn; the last value, NIL when none

// Frame building. begin_frame pushes link, function and a count placeholder and returns the
// frame's start; finish_frame stores the count and makes the frame current. The evaluator
// builds a frame for nearly every call, so these are inline.
[[gnu::always_inline]] inline Node** begin_frame(Node* fun) {
  Node** frame = arg_sp;
  if (frame + 3 > arg_limit) arg_stack_overflow();
  frame[0] = NIL;  // link, stored when the frame is complete
  frame[1] = fun;
  frame[2] = NIL;
  arg_sp = frame + 3;
  return frame;
}
// Both numbers are shared nodes in all but frames of hundreds of slots; whatever making them
// could collect is already on the stack.
[[gnu::always_inline]] inline void finish_frame(Node** frame, int count) {
  Node* link = make_fixnum(static_cast<int32_t>(frame - frame_ptr));
  frame[0] = link;
  Node* n = make_fixnum(count);
  frame[2] = n;
  frame_ptr = frame;
}
// The same for a count known to be a shared number.
[[gnu::always_inline]] inline void finish_frame_of_few(Node** frame, int count) {
  Node* link = make_fixnum(static_cast<int32_t>(frame - frame_ptr));
  frame[0] = link;
  frame[2] = small_fixnum(count);
  frame_ptr = frame;
}
// The frame and the arguments, not yet finished: the caller finishes it, or drops it by
// setting arg_sp back to its start. An argument form may cut the list of the ones after it, so
// the rest must stay reachable while the arguments are evaluated: the frame's count slot,
// unused until the frame is finished and marked like the rest of the stack, holds the cursor
// meanwhile.
[[gnu::always_inline]] inline Node** push_eval_args_unfinished(Node* fun, Node* forms, int* count) {
  Node** frame = begin_frame(fun);
  int n = 0;
  for (; consp(forms); forms = forms->pair.cdr) {
    frame[2] = forms;
    Node* v = eval(forms->pair.car);
    arg_push(v);
    ++n;
  }
  *count = n;
  return frame;
}
int push_eval_args(Node* fun, Node* forms);
// The elements of list unevaluated, in a finished frame; returns their count.
[[gnu::always_inline]] inline int push_args(Node* fun, Node* list) {
  Node** frame = begin_frame(fun);
  Node** sp = arg_sp;  // nothing here can collect, so the stack pointer is stored at the end
  for (; consp(list); list = list->pair.cdr) {
    if (sp >= arg_limit) {
      arg_sp = sp;
      arg_stack_overflow();
    }
    *sp++ = list->pair.car;
  }
  arg_sp = sp;
  int count = static_cast<int>(sp - frame) - 3;
  finish_frame(frame, count);
  return count;
}
Node* apply_frame(int count);
// Runs the routine of a SUBR or FSUBR on the current frame's count arguments, with the
// argument registers set for it and restored afterwards.
inline Node* run_builtin(Node* fun, int count) {
  Node** saved_cursor = arg_cursor;
  int saved_count = arg_count;
  arg_cursor = frame_ptr + 3;
  arg_count = count;
  Node* value = fun->subr.handler();
  arg_cursor = saved_cursor;
  arg_count = saved_count;
  return value;
}
inline void pop_frame() {
  arg_sp = frame_ptr;
  frame_ptr -= (*frame_ptr)->int_value;
}
// pop_frame for the current frame, by a caller that read the frame outside it (frame_ptr before
// the frame was finished): the same state, without the loads of the link.
[[gnu::always_inline]] inline void pop_frame_to(Node** frame, Node** outer) {
  arg_sp = frame;
  frame_ptr = outer;
}

// Convenience callers for computed values (the calling protocol).
Node* call_function1(Node* fun, Node* a);
Node* call_function2(Node* fun, Node* a, Node* b);

// Environments.
// Assigns the innermost binding of sym, or its global value. The usual case, a binding
// in the first frame while it is a BindingFrame, is inline; the walk goes on from the frame
// after it.
void set_env_value_walk(Node* frame, Node* sym, Node* value);
[[gnu::always_inline]] inline void set_env_value(Node* sym, Node* value) {
  Node* frame = var_env;
  if (frame && frame->type == BINDING_FRAME) {
    if (Node** slot = binding_frame_lookup(frame, sym, &frame)) {
      *slot = value;
      return;
    }
  }
  set_env_value_walk(frame, sym, value);
}
// The function of sym through the local functions, else its cell; may be unbound_marker.
// Without local functions it is one test and the cell.
Node* env_function_through_locals(Node* sym);
inline Node* env_function(Node* sym) {
  return fun_env ? env_function_through_locals(sym) : sym_function(sym);
}
void set_env_function(Node* sym, Node* value);
// A new binding in the first frame (see bind_into).
inline void bind(Node* sym, Node* value) { bind_into(var_env, sym, value); }
void dyn_bind(Node* sym, Node* value);
void dyn_unbind(Node* saved);
// Continuable errors; they return when the user continues from the break loop.
void unbound_variable_error(Node* sym);
void unbound_function_error(Node* sym);

// Closures (lambda_list.cpp).
Node* make_closure(Node* name, Node* kind, Node* lambda_list, Node* body, Node* env, Node* fenv);
// Runs the body with the parameters bound in a new frame in front of env, which is the
// closure's captured environment or, for a method, that with an OBJECT frame in front.
Node* call_closure_in(Node* closure, int count, Node** first, Node* env);
inline Node* call_closure(Node* closure, int count, Node** first) {
  return call_closure_in(closure, count, first, vec_ref(closure, CLO_ENV));
}
// The same for a closure the caller keeps alive until the call returns (in its frame).
Node* call_held_closure(Node* closure, int count, Node** first);
void bind_args(Node* closure, int count, Node** first);
Node* make_arg_list(int n, Node** first);
bool macroexpand_step(Node* fun, Node* forms, Node** out);
Node* macroexpand_all(Node* form);

// Tracing (trace.cpp).
void trace_enter(Node* name, int count, Node** first);
void trace_exit(Node* name, Node* value);
bool traced(Node* name);
