// Function application: argument frames on the ArgStack and the call of a frame's function.
#include "eval/errors.h"
#include "eval/eval.h"
#include "symbols/symbol_table.h"
#include "symbols/system_symbols.h"

int push_eval_args(Node* fun, Node* forms) {
  int count;
  Node** frame = push_eval_args_unfinished(fun, forms, &count);
  finish_frame(frame, count);
  return count;
}

Node* apply_frame(int count) {
  Node* fun = frame_ptr[1];
  // If unbound_function_error returns, the cell is read again, so the call goes on only once the
  // symbol has a definition.
  if (symbolp(fun)) {
    while (sym_function(fun) == unbound_marker) unbound_function_error(fun);
    fun = sym_function(fun);
    frame_ptr[1] = fun;
  }
  if (!fun) lisp_error("bad function", NIL);
  Node* value;
  switch (fun->type) {
    case SUBR:
      value = run_builtin(fun, count);
      break;
    case CONS:
      if (!consp(cdr(fun)) || car(fun) != s_LAMBDA) lisp_error("bad function", fun);
      // A bare LAMBDA expression becomes a closure over the current environments. It replaces the
      // list in the frame, because call_held_closure counts on the frame to keep it alive.
      fun = make_closure(NIL, s_LAMBDA, car(cdr(fun)), cdr(cdr(fun)), var_env, fun_env);
      frame_ptr[1] = fun;
      [[fallthrough]];
    case CLOSURE:
      if (vec_ref(fun, CLO_KIND) != s_LAMBDA) lisp_error("bad function", fun);
      value = call_held_closure(fun, count, frame_ptr + 3);  // the frame holds it
      break;
    default:
      lisp_error("bad function", fun);
  }
  // Skipped when a transfer leaves the call: jump_to then resets frame_ptr and arg_sp itself.
  pop_frame();
  return value;
}

Node* call_function1(Node* fun, Node* a) {
  Node** frame = begin_frame(fun);
  arg_push(a);
  finish_frame(frame, 1);
  return apply_frame(1);
}

// The count given to finish_frame and apply_frame must match the arguments pushed.
Node* call_function2(Node* fun, Node* a, Node* b) {
  Node** frame = begin_frame(fun);
  arg_push(a);
  arg_push(b);
  finish_frame(frame, 2);
  return apply_frame(2);
}
