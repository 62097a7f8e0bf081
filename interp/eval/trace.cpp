// Tracing and hooks: the trace lines of traced calls, TRACE, UNTRACE, EVALHOOK and BAKTRACE.
#include "eval/errors.h"
#include "eval/eval.h"
#include "memory/alloc.h"
#include "memory/cycle_guard.h"
#include "streams/stream.h"
#include "symbols/args.h"
#include "symbols/builtin_list.h"
#include "symbols/system_symbols.h"

namespace {

void write_indent(int n) {
  static const char spaces[] = "                                ";  // 32 spaces
  constexpr int chunk = sizeof spaces - 1;
  for (; n >= chunk; n -= chunk) text_to_trace(spaces);
  if (n > 0) text_to_trace(spaces + (chunk - n));
}

// *TRACELIST* is consulted at every evaluation of a call, so a list the program has made
// circular must not stop evaluation for good: the walk ends when it comes round.
bool member_eq(Node* x, Node* list) {
  CycleGuard guard;
  for (; consp(list) && !guard.seen(list); list = cdr(list)) {
    if (car(list) == x) return true;
  }
  return false;
}

}  // namespace

void trace_enter(Node* name, int count, Node** first) {
  write_indent(trace_indent);
  ++trace_indent;
  text_to_trace("Entering: ");
  text_to_trace(sym_name(name));
  text_to_trace(", Argument list: (");
  for (int i = 0; i < count; ++i) {
    if (i > 0) text_to_trace(" ");
    print_to_trace(first[i]);
  }
  text_to_trace(")\n");
}

void trace_exit(Node* name, Node* value) {
  protect_keep(&value);  // a string stream as *TRACE-OUTPUT* allocates while printing
  --trace_indent;
  write_indent(trace_indent);
  text_to_trace("Exiting: ");
  text_to_trace(sym_name(name));
  text_to_trace(", Value: ");
  print_to_trace(value);
  text_to_trace("\n");
  unprotect();
}

bool traced(Node* name) { return member_eq(name, sym_value(s_TRACELIST)); }

Node* builtin_trace() {
  while (more_args()) {
    Node* sym = next_symbol();
    Node* list = sym_value(s_TRACELIST);
    if (!member_eq(sym, list)) set_sym_value(s_TRACELIST, make_cons(sym, list));
  }
  return sym_value(s_TRACELIST);
}

Node* builtin_untrace() {
  while (more_args()) {
    Node* sym = next_symbol();
    Node* previous = NIL;
    CycleGuard guard;
    for (Node* list = sym_value(s_TRACELIST); consp(list) && !guard.seen(list); list = cdr(list)) {
      if (car(list) != sym) {
        previous = list;
        continue;
      }
      if (previous) {
        set_cdr(previous, cdr(list));
      } else {
        set_sym_value(s_TRACELIST, cdr(list));
      }
      break;
    }
  }
  return sym_value(s_TRACELIST);
}

namespace {

// Environments reach the program through the evaluation hook and come back through EVALHOOK.
// Variable lookup, the evaluator's hottest path, walks them without looking at the break keys,
// so a frame list or binding list the program has made circular is refused where it enters.
void check_finite_environment(Node* env) {
  CycleGuard frames;
  for (Node* frame = env; consp(frame); frame = cdr(frame)) {
    if (frames.seen(frame)) lisp_fail("circular environment");
    CycleGuard bindings;
    for (Node* b = car(frame); consp(b); b = cdr(b))
      if (bindings.seen(b)) lisp_fail("circular environment");
  }
}

}  // namespace

// Evaluates a form, itself unhooked, with the given hooks bound for everything inside it and,
// when an environment pair (var_env . fun_env) is given, in that environment.
Node* builtin_evalhook() {
  Node* form = next_arg();
  Node* eval_hook = next_arg();
  Node* apply_hook = next_arg();
  Node* env = more_args() ? next_list() : NIL;
  last_arg();
  if (env) {
    check_finite_environment(car(env));
    check_finite_environment(cdr(env));
  }
  Node* saved_var_env = var_env;
  Node* saved_fun_env = fun_env;
  check_eval_room(2);
  protect_keep(&saved_var_env);  // while env is in force nothing else may hold them
  protect_keep(&saved_fun_env);
  Node* saved_dyn_env = dyn_env;
  dyn_bind(s_EVALHOOK, eval_hook);
  dyn_bind(s_APPLYHOOK, apply_hook);
  if (env) {
    var_env = car(env);
    fun_env = cdr(env);
  }
  Node* value = eval_no_hook(form);
  dyn_unbind(saved_dyn_env);
  var_env = saved_var_env;
  fun_env = saved_fun_env;
  unprotect(2);
  return value;
}

Node* builtin_baktrace() {
  int count = more_args() ? fixval(next_fixnum()) : -1;  // a whole 32-bit count
  last_arg();
  backtrace(count);
  return NIL;
}
