// The call of a closure: its parameters bound in a BindingFrame, its block for RETURN-FROM when
// it has a name, its body evaluated. Inline, so that the evaluator's call of a closure named by a
// form runs without a routine of its own in between.
#pragma once

#include "eval/context.h"
#include "eval/eval.h"
#include "eval/form_code.h"

// Whether a closure has required parameters only, and how many: its node's code field (which
// only conses use otherwise) keeps 1 + the count, or PARAMETERS_NOT_SIMPLE, once found; a
// closure's parameter lists never change.
constexpr uint32_t PARAMETERS_NOT_SIMPLE = 0xFFFFFFFF;
uint32_t simple_parameters(Node* closure);

// The usual call: required parameters only, as many as there are arguments and no more than
// the frame has slots, each bound straight into its slot. Otherwise nothing is bound, and the
// general binding (with its errors) follows.
[[gnu::always_inline]] inline bool bind_into_slots(BindingFrame* f, Node* closure, int count,
                                                   Node** first) {
  uint32_t known = closure->code;
  if (known == 0) closure->code = known = simple_parameters(closure);
  if (known != static_cast<uint32_t>(count) + 1) return false;
  int i = 0;
  for (Node* p = closure->vec.data[CLO_REQUIRED]; p; p = p->pair.cdr, ++i) {
    f->symbols[i] = p->pair.car;
    f->values[i] = first[i];
  }
  f->count = count;
  return true;
}

// The body of a closure that the caller keeps alive for the whole call (in its frame): the first
// cell of the body is then held too, and needs no protection of its own while its form runs.
inline Node* eval_held_body(Node* body) {
  if (!consp(body)) return NIL;
  Node* value = eval(body->pair.car);
  Node* rest = body->pair.cdr;  // read after the form, which may have added forms after itself
  return consp(rest) ? eval_body(rest) : value;
}

// The body run in the block of a named closure, where a RETURN-FROM of the name lands. A routine
// of its own: the resumption point cannot be set in a routine that is inlined.
template <bool HELD>
[[gnu::noinline]] Node* run_body_in_block(Node* body, Node* name) {
  ContextFrame block;
  begin_context(&block, CTX_RETURN, name);
  Node* value;
  if (RESUME_POINT(block)) {
    value = jump_value;
  } else {
    value = HELD ? eval_held_body(body) : eval_body(body);
  }
  end_context(&block);
  return value;
}

// The parameters are bound in a BindingFrame in front of env, kept alive by the frame, as are
// the caller's environments. HELD: the caller keeps the closure alive until the call returns.
template <bool HELD>
[[gnu::always_inline]] inline Node* closure_call(Node* closure, int count, Node** first,
                                                 Node* env) {
  BindingFrame frame;
  begin_binding_frame(&frame, env);
  frame.caller_env = var_env;
  frame.caller_fenv = fun_env;
  var_env = &frame.node;
  fun_env = vec_ref(closure, CLO_FENV);
  if (!bind_into_slots(&frame, closure, count, first)) bind_args(closure, count, first);
  Node* body = vec_ref(closure, CLO_BODY);
  analyse_body(body);
  Node* name = vec_ref(closure, CLO_NAME);
  Node* value;
  if (!name) {
    value = HELD ? eval_held_body(body) : eval_body(body);
  } else if (name->block_used) {
    value = run_body_in_block<HELD>(body, name);
  } else {
    // The block stays lazy until a RETURN-FROM needs it: no resumption point is set, and a
    // transfer to it comes as BlockLanding.
    ContextFrame block;
    begin_lazy_block(&block, name);
    frame.block = &block;
    try {
      value = HELD ? eval_held_body(body) : eval_body(body);
    } catch (const BlockLanding& landing) {
      if (landing.target != &block) throw;
      value = jump_value;
    }
  }
  end_binding_frame(&frame);
  var_env = frame.caller_env;
  fun_env = frame.caller_fenv;
  return value;
}
