// The evaluator: forms to values, environment lookups and dynamic bindings.
#include "eval/eval.h"

#include "builtins/direct.h"
#include "eval/context.h"
#include "eval/errors.h"
#include "host/console.h"
#include "memory/gc.h"
#include "symbols/builtin_list.h"
#include "symbols/symbol_table.h"
#include "symbols/system_symbols.h"

Node* var_env = NIL;
Node* fun_env = NIL;
Node* dyn_env = NIL;
Node** arg_cursor = nullptr;
int arg_count = 0;
int sample_counter = 0;
int trace_indent = 0;

namespace {
Node* no_hook = NIL;  // stands for both cells until the system symbols exist
}  // namespace
Node** evalhook_value = &no_hook;
Node** tracelist_value = &no_hook;
Node* watched_symbol = NIL;

namespace {
int hooked_to_poll = 0;  // while the hook is set: hooked evaluations until the next poll
}  // namespace

void watched_symbol_set() { sample_counter = 0; }

void locate_eval_cells() {
  evalhook_value = &s_EVALHOOK->vec.data[SYM_VALUE];
  tracelist_value = &s_TRACELIST->vec.data[SYM_VALUE];
  watched_symbol = s_EVALHOOK;
  sample_counter = 0;  // a restored hook takes effect at once
}

void init_evaluator() {
  add_global_root(&jump_value);  // read by the routine a transfer lands in
  var_env = fun_env = dyn_env = NIL;
  binding_frames = nullptr;
  arg_cursor = nullptr;
  arg_count = 0;
  sample_counter = 0;
  hooked_to_poll = 0;
  trace_indent = 0;
}

namespace {

// The hook function receives the form and a fresh (var_env . fun_env) pair, with both hooks
// bound to NIL while it runs.
Node* call_eval_hook(Node* form) {
  Node** frame = begin_frame(sym_value(s_EVALHOOK));
  arg_push(form);
  Node* envs = make_cons(heap_env(var_env), fun_env);
  arg_push(envs);
  finish_frame(frame, 2);
  Node* saved = dyn_env;
  dyn_bind(s_EVALHOOK, NIL);
  dyn_bind(s_APPLYHOOK, NIL);
  Node* value = apply_frame(2);
  dyn_unbind(saved);
  return value;
}

}  // namespace

// Reached when sample_counter has run out: the poll is due, or the hook is set or has just
// changed. While the hook is set the counter stays at 0 and hooked evaluations count the polls.
Node* eval_polled_or_hooked(Node* form) {
  if (*evalhook_value) {
    sample_counter = 0;
    if (--hooked_to_poll <= 0) {
      hooked_to_poll = 100;
      host_interrupt_check();
    }
    return call_eval_hook(form);
  }
  sample_counter = 100;
  host_interrupt_check();
  return eval_no_hook(form);
}

Node* eval_no_hook(Node* form) {
  if (!form) return NIL;
  if (form->type == CONS) return eval_form(form);
  if (form->type == SYMBOL) return lookup_value(form);
  return form;
}

// The cursor is protected: a form may cut the list it belongs to, and the rest must then stay
// reachable until it has been walked. Even a body of one form is walked so: the form may add
// forms after itself, and they run.
Node* eval_body(Node* body) {
  Node* value = NIL;
  protect_keep(&body);
  for (; consp(body); body = cdr(body)) value = eval(car(body));
  unprotect();
  return value;
}

namespace {

// A traced call of a SUBR or a LAMBDA closure. The name may be a symbol that nothing else
// holds once the call has begun (an uninterned symbol that the arguments or the call cut out
// of the form and of *TRACELIST*), so it is protected from before the arguments are evaluated
// until the exit line is written.
Node* eval_traced(Node* fun, Node* args, Node* name) {
  protect_keep(&name);
  int count = push_eval_args(fun, args);  // the frame keeps fun alive
  trace_enter(name, count, frame_ptr + 3);
  Node* value = fun->type == SUBR ? run_builtin(fun, count)
                                  : call_closure(frame_ptr[1], count, frame_ptr + 3);
  trace_exit(name, value);
  pop_frame();
  unprotect();
  return value;
}

}  // namespace

namespace {

[[gnu::noinline]] Node* call_subr(Node* fun, Node* args) {
  check_native_stack();
  int count;
  Node** frame = push_eval_args_unfinished(fun, args, &count);
  Node* value;
  int32_t number;
  switch (direct_builtin_call(fun, frame + 3, count, &value, &number)) {
    case DIRECT_VALUE:
      arg_sp = frame;
      return value;
    case DIRECT_NEW_FIXNUM:  // the node may collect: the frame is current meanwhile
      finish_frame(frame, count);
      value = make_fixnum(number);
      pop_frame();
      return value;
    case NOT_DIRECT_CALL:
      break;
  }
  finish_frame(frame, count);
  value = run_builtin(fun, count);
  pop_frame();
  return value;
}

// A special form gets the frame of its unevaluated argument forms. The commonest are run here
// when their shape is the usual one: the routine would read the same slots and evaluate the
// same forms, and nothing but the routine reads the argument registers it would have set.
[[gnu::noinline]] Node* call_fsubr(Node* fun, Node* args) {
  check_native_stack();
  Builtin routine = fun->subr.handler;
  int count = push_args(fun, args);
  Node** frame = frame_ptr;
  Node* value;
  if (routine == builtin_if && (count == 2 || count == 3)) {
    Node* test = eval(frame[3]);
    value = eval(test ? frame[4] : count == 3 ? frame[5] : NIL);
  } else if (routine == builtin_setq && count == 2 && symbolp(frame[3])) {
    value = eval(frame[4]);
    set_env_value(frame[3], value);
  } else {
    value = run_builtin(fun, count);
  }
  pop_frame();
  return value;
}

[[gnu::noinline]] Node* call_lambda(Node* fun, Node* args) {
  check_native_stack();
  int count;
  Node** frame =
      push_eval_args_unfinished(fun, args, &count);  // the frame keeps a new closure alive
  finish_frame(frame, count);
  Node* value = call_closure(frame[1], count, frame + 3);
  pop_frame();
  return value;
}

// Every case the fast path of eval_form leaves: a traced name, local functions, an unbound or
// unusual function, a lambda expression, a macro.
[[gnu::noinline]] Node* eval_form_general(Node* form) {
  check_native_stack();
  Node* fun = car(form);
  Node* args = cdr(form);
  Node* traced_name = NIL;
  if (symbolp(fun)) {
    if (*tracelist_value && traced(fun)) traced_name = fun;
    Node* found = env_function(fun);
    if (found == unbound_marker) {
      // The break loop of the unbound-function error may change the form: its arguments and
      // the traced name stay alive until the retry has found a function.
      check_eval_room(2);
      protect_keep(&args);
      protect_keep(&traced_name);
      found = lookup_function(fun);
      unprotect(2);
    }
    fun = found;
  }
  if (!fun) lisp_error("bad function", NIL);
  switch (fun->type) {
    case SUBR:
      if (traced_name) return eval_traced(fun, args, traced_name);
      return call_subr(fun, args);
    case FSUBR:
      return call_fsubr(fun, args);
    case CONS:
      if (!consp(cdr(fun)) || car(fun) != s_LAMBDA) lisp_error("bad function", fun);
      fun = make_closure(NIL, s_LAMBDA, car(cdr(fun)), cdr(cdr(fun)), var_env, fun_env);
      [[fallthrough]];
    case CLOSURE: {
      if (vec_ref(fun, CLO_KIND) != s_LAMBDA) {
        Node* expansion;
        protect(&expansion);
        macroexpand_step(fun, args, &expansion);
        Node* value = eval(expansion);
        unprotect();
        return value;
      }
      if (traced_name) return eval_traced(fun, args, traced_name);
      return call_lambda(fun, args);
    }
    default:
      lisp_error("bad function", fun);
  }
}

}  // namespace

// The usual call: a symbol naming a global SUBR, FSUBR or LAMBDA closure, with no name traced
// and no local functions. One test of the two registers sends everything else to the general
// path, which does the same for it after the slower checks.
Node* eval_form(Node* form) {
  Node* fun = car(form);
  if (symbolp(fun) &&
      !(reinterpret_cast<uintptr_t>(*tracelist_value) | reinterpret_cast<uintptr_t>(fun_env))) {
    Node* found = sym_function(fun);
    if (found) {
      switch (found->type) {
        case SUBR:
          return call_subr(found, cdr(form));
        case FSUBR: {
          // QUOTE of one form evaluates nothing and cannot fail, so nothing could ever see its
          // frame, and only the room for it is checked.
          Node* args = cdr(form);
          if (found->subr.handler == builtin_quote && consp(args) && !args->pair.cdr &&
              arg_sp + 4 <= arg_limit)
            return args->pair.car;
          return call_fsubr(found, args);
        }
        case CLOSURE:
          if (vec_ref(found, CLO_KIND) == s_LAMBDA) return call_lambda(found, cdr(form));
          break;
        default:
          break;
      }
    }
  }
  return eval_form_general(form);
}

Node* env_value_from_object_frame(Node* frame, Node* sym) {
  Node* value;
  if (object_var_value(frame->pair.car, sym, &value)) return value;
  return env_value_in(frame->pair.cdr, sym);
}

// The search of env_value; an OBJECT frame stores the value when the symbol is one of its
// variables.
void set_env_value_walk(Node* sym, Node* value) {
  Node* frame = var_env;
  while (frame) {
    if (frame->type == BINDING_FRAME) {
      if (Node** slot = binding_frame_lookup(frame, sym, &frame)) {
        *slot = value;
        return;
      }
      continue;
    }
    if (frame->type != CONS) break;
    Node* bindings = frame->pair.car;
    for (Node* b = bindings; b && b->type == CONS; b = b->pair.cdr) {
      Node* pair = b->pair.car;
      if (pair && pair->type == CONS) {
        if (pair->pair.car == sym) {
          pair->pair.cdr = value;
          return;
        }
      } else if (objectp(pair)) {
        if (b == bindings && set_object_var_value(bindings, sym, value)) return;
        break;
      }
    }
    frame = frame->pair.cdr;
  }
  set_sym_value(sym, value);
}

Node* env_function_through_locals(Node* sym) {
  Node* pair = find_binding(fun_env, sym);
  return pair ? cdr(pair) : sym_function(sym);
}

void set_env_function(Node* sym, Node* value) {
  if (Node* pair = find_binding(fun_env, sym))
    set_cdr(pair, value);
  else
    set_sym_function(sym, value);
}

// The error keeps the symbol protected while its break loop runs, and nothing allocates
// between its return and the new lookup.
Node* lookup_value_retry(Node* sym) {
  Node* v = unbound_marker;
  while (v == unbound_marker) {
    unbound_variable_error(sym);
    v = env_value(sym);
  }
  return v;
}

Node* lookup_function(Node* sym) {
  Node* f = env_function(sym);
  while (f == unbound_marker) {
    unbound_function_error(sym);
    f = env_function(sym);
  }
  return f;
}

void dyn_bind(Node* sym, Node* value) {
  protect_keep(&value);
  Node* pair = make_cons(sym, sym_value(sym));
  dyn_env = make_cons(pair, dyn_env);
  set_sym_value(sym, value);
  unprotect();
}

void dyn_unbind(Node* saved) {
  while (dyn_env && dyn_env != saved) {
    Node* pair = car(dyn_env);
    set_sym_value(car(pair), cdr(pair));
    dyn_env = cdr(dyn_env);
  }
}
