// The evaluator: forms to values, environment lookups and dynamic bindings.
#include "eval/eval.h"

#include <algorithm>
#include <array>
#include <utility>

#include "builtins/direct.h"
#include "builtins/frame_call.h"
#include "eval/closure_call.h"
#include "eval/context.h"
#include "eval/errors.h"
#include "eval/form_code.h"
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
  reset_form_code();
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

// A new fixnum when nothing could see the frame of count arguments that would start at frame
// while it is made: the free list has a node, so that no collection comes, and the frame would
// need no node of its own. Null otherwise.
[[gnu::always_inline]] inline Node* fixnum_made_unseen(Node** frame, int count, int32_t number) {
  return direct_builtins::made_unseen(frame, count, 1) ? new_fixnum_without_collection(number)
                                                       : NIL;
}

// The end of a SUBR call whose arguments are in the unfinished frame, once the built-in's direct
// answer, if any, is known.
[[gnu::always_inline]] inline Node* finish_subr_call_after(Node* fun, Node** frame, int count,
                                                           DirectCall direct, Node* value,
                                                           int32_t number) {
  switch (direct) {
    case DIRECT_VALUE:
      arg_sp = frame;
      return value;
    case DIRECT_NEW_FIXNUM:  // the node may collect: the frame is current meanwhile
      if (Node* n = fixnum_made_unseen(frame, count, number)) {
        arg_sp = frame;
        return n;
      }
      finish_frame(frame, count);
      value = make_fixnum(number);
      pop_frame();
      return value;
    case NOT_DIRECT_CALL:
      break;
  }
  Node** outer = frame_ptr;
  finish_frame(frame, count);
  value = run_builtin(fun, count);
  pop_frame_to(frame, outer);
  return value;
}
[[gnu::always_inline]] inline Node* finish_subr_call(Node* fun, Node** frame, int count) {
  Node* value = NIL;
  int32_t number = 0;
  DirectCall direct = direct_builtin_call(fun, frame + 3, count, &value, &number);
  return finish_subr_call_after(fun, frame, count, direct, value, number);
}

[[gnu::noinline]] Node* call_subr(Node* fun, Node* args) {
  check_native_stack();
  int count;
  Node** frame = push_eval_args_unfinished(fun, args, &count);
  return finish_subr_call(fun, frame, count);
}

// A special form gets the frame of its unevaluated argument forms. The commonest are run here
// when their shape is the usual one: the routine would read the same slots and evaluate the
// same forms, and nothing but the routine reads the argument registers it would have set.
[[gnu::noinline]] Node* call_fsubr(Node* fun, Node* args) {
  check_native_stack();
  Builtin routine = fun->subr.handler;
  Node** outer = frame_ptr;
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
  pop_frame_to(frame, outer);
  return value;
}

[[gnu::noinline]] Node* call_lambda(Node* fun, Node* args) {
  check_native_stack();
  int count;
  Node** frame =
      push_eval_args_unfinished(fun, args, &count);  // the frame keeps a new closure alive
  Node** outer = frame_ptr;
  finish_frame(frame, count);
  Node* value = call_closure(frame[1], count, frame + 3);
  pop_frame_to(frame, outer);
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

// No name is traced and there are no local functions: one test of the two registers.
[[gnu::always_inline]] inline bool plain_call_state() {
  return !(reinterpret_cast<uintptr_t>(*tracelist_value) | reinterpret_cast<uintptr_t>(fun_env));
}

}  // namespace

// The usual call: a symbol naming a global SUBR, FSUBR or LAMBDA closure, with no name traced
// and no local functions. Everything else goes to the general path, which does the same for it
// after the slower checks.
Node* eval_form_walk(Node* form) {
  Node* fun = car(form);
  if (symbolp(fun) && plain_call_state()) {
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

// Running analysed code (eval/form_code.h). Each routine here does what the walking routine
// of the same name does with the form, in the same order; where a code may have been discarded
// (after an evaluation or an allocation), it goes on from the forms themselves.
namespace {

Node* run_code(const FormCode* c);

// An argument's evaluation, counted as eval counts it.
[[gnu::always_inline]] inline Node* eval_arg(const ArgCode& a) {
  if (--sample_counter <= 0) return eval_polled_or_hooked(a.form);
  switch (a.kind) {
    case ARG_VARIABLE: {
      Node* v = env_value(a.form);
      return v == unbound_marker ? lookup_value_retry(a.form) : v;
    }
    case ARG_CONSTANT:
      return a.form;
    case ARG_FORM:
      return a.code->run(a.code);
    default:
      return eval_form_walk(a.form);
  }
}

// eval_arg for an argument of kind K.
template <ArgKind K>
[[gnu::always_inline]] inline Node* eval_arg_of(const ArgCode& a) {
  if (--sample_counter <= 0) return eval_polled_or_hooked(a.form);
  if constexpr (K == ARG_VARIABLE) {
    Node* v = env_value(a.form);
    return v == unbound_marker ? lookup_value_retry(a.form) : v;
  } else {
    return a.code->run(a.code);
  }
}

// A form with a code, evaluated as eval evaluates it.
[[gnu::always_inline]] inline Node* eval_coded(const FormCode* code) {
  if (--sample_counter <= 0) return eval_polled_or_hooked(code->form);
  return code->run(code);
}

// The arguments evaluated into an unfinished frame, as push_eval_args_unfinished does: the
// cursor in the count slot, each value pushed after its evaluation. If the codes are discarded
// meanwhile, the rest of the list is read as the walking loop reads it, from the cursor on.
// ALL_FORMS: every argument is a form with a code.
template <bool ALL_FORMS = false>
[[gnu::always_inline]] inline Node** push_code_args(Node* fun, const FormCode* c, int* count) {
  Node** frame = begin_frame(fun);
  const ArgCode* args = c->args();
  int n = c->count;
  uint32_t epoch = code_epoch;
  Node* cell = c->form->pair.cdr;  // while the codes stand, the form is as it was analysed
  for (int i = 0; i < n; ++i, cell = cell->pair.cdr) {
    frame[2] = cell;
    Node* v = ALL_FORMS ? eval_arg_of<ARG_FORM>(args[i]) : eval_arg(args[i]);
    arg_push(v);
    if (code_epoch != epoch) {
      int k = i + 1;
      for (Node* forms = frame[2]->pair.cdr; consp(forms); forms = forms->pair.cdr, ++k) {
        frame[2] = forms;
        Node* w = eval(forms->pair.car);
        arg_push(w);
      }
      *count = k;
      return frame;
    }
  }
  *count = n;
  return frame;
}

// A finished frame of count values.
[[gnu::always_inline]] inline void push_frame_of(Node* fun, Node** values, int count) {
  Node** frame = begin_frame(fun);
  for (int i = 0; i < count; ++i) frame[3 + i] = values[i];
  arg_sp = frame + 3 + count;
  finish_frame(frame, count);
}

// The end of a SUBR call on values had without frames, as the walking evaluator ends it: the
// values in the unfinished frame where it would have put them, its own direct answer (which
// may make a node in the frame) or else the routine.
[[gnu::always_inline]] inline Node* finish_subr_call_of(Node* fun, Node** values, int count) {
  Node** frame = begin_frame(fun);
  for (int i = 0; i < count; ++i) frame[3 + i] = values[i];
  arg_sp = frame + 3 + count;
  return finish_subr_call(fun, frame, count);
}

// A pure argument's value (FormCode::pure).
template <ArgKind K>
[[gnu::always_inline]] inline bool pure_arg(const ArgCode& a, Node** value) {
  if constexpr (K == ARG_VARIABLE) {
    Node* v = env_value(a.form);
    if (v == unbound_marker) return false;
    *value = v;
    return true;
  } else if constexpr (K == ARG_CONSTANT) {
    *value = a.form;
    return true;
  } else {
    return a.code->pure(a.code, value);
  }
}

template <int N, ArgKind K0, ArgKind K1>
[[gnu::always_inline]] inline bool pure_args(const FormCode* c, Node** values) {
  if (!pure_arg<K0>(c->args()[0], &values[0])) return false;
  if constexpr (N == 2) return pure_arg<K1>(c->args()[1], &values[1]);
  return true;
}

// FormCode::pure of a call of a direct built-in.
template <int N, ArgKind K0, ArgKind K1>
bool pure_direct(const FormCode* c, Node** value) {
  Node* values[2];
  int32_t number;
  return pure_args<N, K0, K1>(c, values) &&
         direct_builtin_call<false>(c->fun, values, N, value, &number) == DIRECT_VALUE;
}

// Whether the evaluations of a pure form's arguments may be made without frames: no name is
// traced, no local function can shadow a head, no evaluation among them would poll or meet the
// hook, and the frames the walking evaluator would make fit.
[[gnu::always_inline]] inline bool pure_run_allowed(const FormCode* c) {
  return plain_call_state() && c->pure_evals < sample_counter &&
         arg_sp + c->pure_stack <= arg_limit;
}

// FormCode::run of a call of a direct built-in: with pure arguments, evaluated without the
// frames they would have gone into (nothing could see those frames); the call's own frame is
// made if the routine or a new number needs it. Otherwise the general code.
template <int N, ArgKind K0, ArgKind K1>
Node* run_direct(const FormCode* c) {
  Node* fun = c->fun;
  Node* values[2];
  if (c->pure_backoff > 0) {
    --c->pure_backoff;
    return run_code(c);
  }
  if (!pure_run_allowed(c)) return run_code(c);
  if (!pure_args<N, K0, K1>(c, values)) {
    c->pure_backoff = 16;
    return run_code(c);
  }
  check_native_stack();
  sample_counter -= c->pure_evals;
  Node* value;
  int32_t number;
  switch (direct_builtin_call<false>(fun, values, N, &value, &number)) {
    case DIRECT_VALUE:
      return value;
    case DIRECT_NEW_FIXNUM:
      if (Node* n = fixnum_made_unseen(arg_sp, N, number)) return n;
      push_frame_of(fun, values, N);
      value = make_fixnum(number);
      pop_frame();
      return value;
    case NOT_DIRECT_CALL:
      break;
  }
  return finish_subr_call_of(fun, values, N);
}

// The rare end of a pure call, out of line so that the usual end keeps the runner small: the
// walking evaluator's frame for the routine.
[[gnu::noinline]] Node* routine_call_of(Node* fun, Node* a, Node* b, int count) {
  Node* values[2] = {a, b};
  return finish_subr_call_of(fun, values, count);
}

[[gnu::noinline]] Node* run_backing_off(const FormCode* c) {
  --c->pure_backoff;
  return run_code(c);
}

[[gnu::noinline]] Node* run_after_failure(const FormCode* c) {
  c->pure_backoff = 16;
  return run_code(c);
}

// The values of arguments that are variables and constants, read without a call; false where a
// variable is unbound or an OBJECT frame would be searched.
template <ArgKind K>
[[gnu::always_inline]] inline bool atom_arg_without_call(const ArgCode& a, Node** value) {
  static_assert(K == ARG_VARIABLE || K == ARG_CONSTANT);
  if constexpr (K == ARG_VARIABLE) {
    Node* v = env_value_walk<false>(var_env, a.form);
    if (v == unbound_marker) return false;
    *value = v;
  } else {
    *value = a.form;
  }
  return true;
}

template <int N, ArgKind K0, ArgKind K1>
constexpr bool ATOM_ARGS = K0 != ARG_FORM && (N == 1 || K1 != ARG_FORM);
template <int N, ArgKind K0, ArgKind K1>
[[gnu::always_inline]] inline bool atom_args_without_call(const FormCode* c, Node** values) {
  return atom_arg_without_call<K0>(c->args()[0], &values[0]) &&
         (N == 1 || atom_arg_without_call<K1>(c->args()[1], &values[1]));
}

// The answer of the operation OP on the values, made in place: for run_direct and pure_direct.
// NEW: a value that is a new fixnum is made too, where nothing could see the frames it would be
// made in.
template <direct_builtins::Op OP, int N, bool NEW>
[[gnu::always_inline]] inline bool op_answer(Node** values, Node** value) {
  int32_t number;
  switch (direct_op_call<false>(OP, values, N, value, &number)) {
    case DIRECT_VALUE:
      return true;
    case DIRECT_NEW_FIXNUM:
      if constexpr (!NEW) return false;
      *value = fixnum_made_unseen(arg_sp, N, number);
      return *value != NIL;
    case NOT_DIRECT_CALL:
      break;
  }
  return false;
}

// FormCode::pure (NEW false) and pure_new (NEW true) of a call of the operation OP. On variables
// and constants it makes no call but to the whole search, where a variable may be an object's.
template <direct_builtins::Op OP, int N, ArgKind K0, ArgKind K1, bool NEW>
[[gnu::noinline]] bool pure_op_by_search(const FormCode* c, Node** value) {
  Node* values[2];
  return pure_args<N, K0, K1>(c, values) && op_answer<OP, N, NEW>(values, value);
}
template <direct_builtins::Op OP, int N, ArgKind K0, ArgKind K1, bool NEW>
bool pure_op_of(const FormCode* c, Node** value) {
  if constexpr (!ATOM_ARGS<N, K0, K1>) {
    Node* values[2];
    return pure_args<N, K0, K1>(c, values) && op_answer<OP, N, NEW>(values, value);
  } else {
    Node* values[2] = {NIL, NIL};
    if (!atom_args_without_call<N, K0, K1>(c, values))
      return pure_op_by_search<OP, N, K0, K1, NEW>(c, value);
    return op_answer<OP, N, NEW>(values, value);
  }
}
template <direct_builtins::Op OP, int N, ArgKind K0, ArgKind K1>
bool pure_op(const FormCode* c, Node** value) {
  return pure_op_of<OP, N, K0, K1, false>(c, value);
}
template <direct_builtins::Op OP, int N, ArgKind K0, ArgKind K1>
bool pure_op_new(const FormCode* c, Node** value) {
  return pure_op_of<OP, N, K0, K1, true>(c, value);
}

template <direct_builtins::Op OP, int N, ArgKind K0, ArgKind K1>
[[gnu::noinline]] Node* run_op_in_full(const FormCode* c) {
  if (c->pure_backoff > 0) return run_backing_off(c);
  if (!pure_run_allowed(c)) return run_code(c);
  Node* values[2] = {NIL, NIL};
  if (!pure_args<N, K0, K1>(c, values)) return run_after_failure(c);
  check_native_stack();
  sample_counter -= c->pure_evals;
  Node* value;
  int32_t number;
  switch (direct_op_call<false>(OP, values, N, &value, &number)) {
    case DIRECT_VALUE:
      return value;
    case DIRECT_NEW_FIXNUM:  // common in counting loops: inline
      if (Node* n = fixnum_made_unseen(arg_sp, N, number)) return n;
      push_frame_of(c->fun, values, N);
      value = make_fixnum(number);
      pop_frame();
      return value;
    case NOT_DIRECT_CALL:
      break;
  }
  return routine_call_of(c->fun, values[0], values[1], N);
}

// run_op_in_full's usual course, for arguments that are variables and constants, as a routine
// that makes no call but at its ends: it keeps no register of its caller's, and whatever it does
// not finish itself it leaves, having changed nothing, to run_op_in_full.
template <direct_builtins::Op OP, int N, ArgKind K0, ArgKind K1>
Node* run_op(const FormCode* c) {
  if constexpr (ATOM_ARGS<N, K0, K1>) {
    Node* values[2] = {NIL, NIL};
    if (c->pure_backoff <= 0 && pure_run_allowed(c) &&
        native_stack_pointer() >= native_stack_limit &&
        atom_args_without_call<N, K0, K1>(c, values)) {
      Node* value;
      int32_t number;
      switch (direct_op_call<false>(OP, values, N, &value, &number)) {
        case DIRECT_VALUE:
          sample_counter -= c->pure_evals;
          return value;
        case DIRECT_NEW_FIXNUM:
          if (Node* n = fixnum_made_unseen(arg_sp, N, number)) {
            sample_counter -= c->pure_evals;
            return n;
          }
          break;
        case NOT_DIRECT_CALL:
          sample_counter -= c->pure_evals;
          return routine_call_of(c->fun, values[0], values[1], N);
      }
    }
  }
  return run_op_in_full<OP, N, K0, K1>(c);
}

// The unfinished frame of a call whose arguments are all variables, constants and pure forms,
// their values read straight into it: nothing could see the frames the walking evaluator would
// make for the pure forms, nor the cursor it would keep in the count slot, when no evaluation
// among them would poll or meet the hook and its frames would fit. Null, having changed nothing,
// otherwise or when a value cannot be had so (the walking evaluator then finds the same values or
// meets the error); a call whose arguments fail so backs off. The caller has found that no name is
// traced and no local function exists.
[[gnu::always_inline]] inline Node** push_pure_args(Node* fun, const FormCode* c) {
  if (c->args_evals >= sample_counter || arg_sp + c->args_stack > arg_limit) return nullptr;
  if (c->pure_backoff > 0) {
    --c->pure_backoff;
    return nullptr;
  }
  Node** frame = arg_sp;
  const ArgCode* args = c->args();
  int n = c->count;
  for (int i = 0; i < n; ++i) {
    const ArgCode& a = args[i];
    Node* v;
    if (a.kind == ARG_VARIABLE) {
      v = env_value(a.form);
      if (v == unbound_marker) return nullptr;
    } else if (a.kind == ARG_CONSTANT) {
      v = a.form;
    } else if (!a.code->pure(a.code, &v)) {
      c->pure_backoff = 16;
      return nullptr;
    }
    frame[3 + i] = v;
  }
  frame[0] = NIL;
  frame[1] = fun;
  frame[2] = NIL;
  arg_sp = frame + 3 + n;
  sample_counter -= c->args_evals;
  return frame;
}

// What a call's runner knows of its arguments: nothing, that all are variables, constants and
// pure forms, or that all are forms with codes.
enum ArgsShape { ARGS_ANY, ARGS_PURE, ARGS_FORMS };

// The arguments evaluated into an unfinished frame: without frames where nothing could see them
// (for a call whose arguments are all pure), else as push_eval_args_unfinished evaluates them.
template <ArgsShape SHAPE>
[[gnu::always_inline]] inline Node** push_call_args(Node* fun, const FormCode* c, int* count) {
  if constexpr (SHAPE == ARGS_PURE) {
    if (Node** frame = push_pure_args(fun, c)) {
      *count = c->count;
      return frame;
    }
  }
  return push_code_args<SHAPE == ARGS_FORMS>(fun, c, count);
}

template <ArgsShape SHAPE = ARGS_ANY>
Node* run_subr_code(const FormCode* c, Node* fun) {
  check_native_stack();
  int count;
  Node** frame = push_call_args<SHAPE>(fun, c, &count);
  return finish_subr_call(fun, frame, count);
}

template <ArgsShape SHAPE = ARGS_ANY>
Node* run_lambda_code(const FormCode* c, Node* fun) {
  check_native_stack();
  int count;
  Node** frame = push_call_args<SHAPE>(fun, c, &count);  // the frame keeps a new closure alive
  Node** outer = frame_ptr;
  finish_frame(frame, count);
  Node* closure = frame[1];  // held by the frame until the call returns
  Node* value = closure_call<true>(closure, count, frame + 3, vec_ref(closure, CLO_ENV));
  pop_frame_to(frame, outer);
  return value;
}

// The frame of an FSUBR's argument forms, as push_args makes it; false when it would not fit,
// and the walking routine then meets the overflow.
[[gnu::always_inline]] inline bool push_code_forms(Node* fun, const FormCode* c, Node*** outer) {
  int n = c->count;
  if (arg_sp + 3 + n > arg_limit) return false;
  Node** frame = begin_frame(fun);
  const ArgCode* args = c->args();
  switch (n) {  // the usual counts unrolled
    case 3:
      frame[5] = args[2].form;
      [[fallthrough]];
    case 2:
      frame[4] = args[1].form;
      [[fallthrough]];
    case 1:
      frame[3] = args[0].form;
      [[fallthrough]];
    case 0:
      break;
    default:
      for (int i = 0; i < n; ++i) frame[3 + i] = args[i].form;
  }
  arg_sp = frame + 3 + n;
  static_assert(CODE_ARGS <= FIXNUM_CACHE_HIGH);
  *outer = frame_ptr;
  finish_frame_of_few(frame, n);  // n is at most CODE_ARGS
  return true;
}

// The evaluation of the argument form in slot i of an FSUBR's frame: through its code while
// the codes stand (epoch is code_epoch from before the frame was made, which may allocate),
// else the form in the frame, as the routine reads it.
[[gnu::always_inline]] inline Node* eval_slot(const FormCode* c, Node** frame, int i,
                                              uint32_t epoch) {
  return code_epoch == epoch ? eval_arg(c->args()[i]) : eval(frame[3 + i]);
}

Node* run_if_code(const FormCode* c, Node* fun) {
  check_native_stack();
  int count = c->count;
  uint32_t epoch = code_epoch;
  Node** outer;
  if (!push_code_forms(fun, c, &outer)) return call_fsubr(fun, c->form->pair.cdr);
  Node** frame = frame_ptr;
  Node* test = eval_slot(c, frame, 0, epoch);
  Node* value = test         ? eval_slot(c, frame, 1, epoch)
                : count == 3 ? eval_slot(c, frame, 2, epoch)
                             : eval(NIL);
  pop_frame_to(frame, outer);
  return value;
}

[[gnu::always_inline]] inline Node* run_setq_code(const FormCode* c, Node* fun) {
  check_native_stack();
  uint32_t epoch = code_epoch;
  Node** outer;
  if (!push_code_forms(fun, c, &outer)) return call_fsubr(fun, c->form->pair.cdr);
  Node** frame = frame_ptr;
  Node* value = eval_slot(c, frame, 1, epoch);
  set_env_value(frame[3], value);
  pop_frame_to(frame, outer);
  return value;
}

// eval_form_walk's dispatch, on the function the head names now.
Node* run_code(const FormCode* c) {
  Node* form = c->form;
  if (!plain_call_state()) return eval_form_general(form);
  Node* found = sym_function(c->head);
  if (found) {
    switch (found->type) {
      case SUBR:
        return run_subr_code(c, found);
      case FSUBR: {
        Builtin routine = found->subr.handler;
        int count = c->count;
        if (routine == builtin_quote && count == 1 && arg_sp + 4 <= arg_limit)
          return c->args()[0].form;
        if (routine == builtin_if && (count == 2 || count == 3)) return run_if_code(c, found);
        if (routine == builtin_setq && count == 2 && c->args()[0].kind == ARG_VARIABLE)
          return run_setq_code(c, found);
        return call_fsubr(found, form->pair.cdr);
      }
      case CLOSURE:
        if (vec_ref(found, CLO_KIND) == s_LAMBDA) return run_lambda_code(c, found);
        break;
      default:
        break;
    }
  }
  return eval_form_general(form);
}

Node* run_walk(const FormCode* c) { return eval_form_walk(c->form); }

// Runners for the function the head named when the form was analysed, which it names while the
// code stands; each goes to run_code when a name is traced or local functions exist.

Node* run_if_form(const FormCode* c) {
  if (!plain_call_state()) return run_code(c);
  return run_if_code(c, c->fun);
}

// The value of the pure form with code t in *value, evaluated without the frame of frame_slots
// slots that the walking evaluator would make first (counted as its evaluation), when nothing
// could see that frame: no poll or hook among the evaluations and the one after them, room for
// the frames, a link that is a shared number. False, having done nothing, otherwise; a pure
// evaluation that fails backs off. The caller has found that no name is traced and no local
// function exists.
[[gnu::always_inline]] inline bool pure_value_unseen(const FormCode* t, int frame_slots,
                                                     Node** value) {
  if (t->pure_backoff > 0) {
    --t->pure_backoff;
    return false;
  }
  const int32_t evals = t->pure_evals + 1;
  if (evals + 1 >= sample_counter || arg_sp + frame_slots + t->pure_stack > arg_limit ||
      arg_sp - frame_ptr > FIXNUM_CACHE_HIGH)
    return false;
  if (!t->pure(t, value)) {
    t->pure_backoff = 16;
    return false;
  }
  sample_counter -= evals;
  return true;
}

// An IF whose test is a pure form: the test needs no frame, since nothing could see the IF's frame
// while it is evaluated, and the frame is made (allocating nothing: its link is a shared number)
// only for a branch that could fail or evaluate. A branch that is a constant or a bound variable,
// or a missing else branch, needs none. The counts are those of the walking routine.

Node* run_if_pure_test(const FormCode* c) {
  if (!plain_call_state()) return run_code(c);
  int count = c->count;
  Node* test;
  if (!pure_value_unseen(c->args()[0].code, 3 + count, &test)) return run_if_code(c, c->fun);
  // No poll is due before the branch's evaluation is counted.
  if (!test && count == 2) {
    --sample_counter;  // the walking routine evaluates NIL
    return NIL;
  }
  const ArgCode& b = c->args()[test ? 1 : 2];
  if (b.kind == ARG_CONSTANT) {
    --sample_counter;
    return b.form;
  }
  if (b.kind == ARG_VARIABLE) {
    Node* v = env_value(b.form);
    if (v != unbound_marker) {
      --sample_counter;
      return v;
    }
  }
  check_native_stack();
  uint32_t epoch = code_epoch;
  Node** outer = frame_ptr;
  push_code_forms(c->fun, c, &outer);  // fits, as pure_value_unseen found
  Node** frame = frame_ptr;
  Node* value = eval_slot(c, frame, test ? 1 : 2, epoch);
  pop_frame_to(frame, outer);
  return value;
}

template <ArgsShape SHAPE>
Node* run_lambda_form(const FormCode* c) {
  if (!plain_call_state()) return run_code(c);
  return run_lambda_code<SHAPE>(c, c->fun);
}

// QUOTE, and the special forms that have no runner of their own: their routines.
Node* run_quote_form(const FormCode* c) {
  if (!plain_call_state() || arg_sp + 4 > arg_limit) return run_code(c);
  return c->args()[0].form;
}

// QUOTE as a pure form: the caller has found room for the frame it would check for.
bool pure_quote(const FormCode* c, Node** value) {
  *value = c->args()[0].form;
  return true;
}

// A pure value form's value may be had without the SETQ frame: nothing could see that frame
// while the value is computed, and the assignment cannot fail. Making the frame allocates
// nothing unless it starts too far above the one before for its link to be a shared number.
Node* run_setq_form(const FormCode* c) {
  Node* found = c->fun;
  if (!plain_call_state()) return run_code(c);
  const ArgCode& a = c->args()[1];
  if (a.kind <= ARG_CONSTANT) {  // a bound variable's value or a constant: nothing can fail
    Node* value = a.kind == ARG_CONSTANT ? a.form : env_value(a.form);
    if (value != unbound_marker && sample_counter > 2 && arg_sp + 5 <= arg_limit &&
        arg_sp - frame_ptr <= FIXNUM_CACHE_HIGH) {
      --sample_counter;
      set_env_value(c->args()[0].form, value);
      return value;
    }
  } else if (c->pure_backoff > 0) {
    --c->pure_backoff;
  } else if (a.kind == ARG_FORM && a.code->pure && a.code->pure_evals + 1 < sample_counter &&
             arg_sp + 5 + a.code->pure_stack <= arg_limit &&
             arg_sp - frame_ptr <= FIXNUM_CACHE_HIGH) {  // the frame's link would be a new node
    Node* value;
    CodePure pure = a.code->pure_new ? a.code->pure_new : a.code->pure;  // nothing fails after it
    if (pure(a.code, &value)) {
      sample_counter -= a.code->pure_evals + 1;
      set_env_value(c->args()[0].form, value);
      return value;
    }
    c->pure_backoff = 16;
  }
  return run_setq_code(c, found);
}

// A SUBR on variables and constants: their values go straight into the unfinished frame, where
// the walking evaluator would have put them, and the call ends as there.
template <int N, ArgKind K0, ArgKind K1>
Node* run_subr_atoms(const FormCode* c) {
  Node* found = c->fun;
  Node* values[2];
  if (!plain_call_state() || sample_counter <= N || arg_sp + 3 + N > arg_limit ||
      !pure_args<N, K0, K1>(c, values))
    return run_code(c);
  check_native_stack();
  sample_counter -= N;
  return finish_subr_call_of(found, values, N);
}

// The same for more arguments, all variables and constants: their values are read into the
// unfinished frame, where nothing else could see them, and the call ends as the walking
// evaluator ends it; an unbound variable leaves the call to run_code, which meets its error.
Node* run_subr_on_atoms(const FormCode* c) {
  Node* found = c->fun;
  int n = c->count;
  if (!plain_call_state() || sample_counter <= n || arg_sp + 3 + n > arg_limit) return run_code(c);
  check_native_stack();
  Node** frame = begin_frame(found);
  const ArgCode* args = c->args();
  Node* last_form = nullptr;  // a variable looked up again has the same value: nothing runs here
  Node* v = NIL;
  for (int i = 0; i < n; ++i) {
    Node* form = args[i].form;
    if (form != last_form) {
      v = args[i].kind == ARG_CONSTANT ? form : env_value(form);
      if (v == unbound_marker) {
        arg_sp = frame;
        return run_code(c);
      }
      last_form = form;
    }
    frame[3 + i] = v;
  }
  arg_sp = frame + 3 + n;
  sample_counter -= n;
  return finish_subr_call(found, frame, n);
}

// The frame of the argument forms is copied from the code, and the routine runs on it.
Node* run_fsubr_form(const FormCode* c) {
  if (!plain_call_state()) return run_code(c);
  check_native_stack();
  Node* fun = c->fun;
  Node** outer;
  if (!push_code_forms(fun, c, &outer)) return call_fsubr(fun, c->form->pair.cdr);
  Node** frame = frame_ptr;
  Node* value = run_builtin(fun, c->count);
  pop_frame_to(frame, outer);
  return value;
}

template <ArgsShape SHAPE>
Node* run_subr_form(const FormCode* c) {
  if (!plain_call_state()) return run_code(c);
  return run_subr_code<SHAPE>(c, c->fun);
}

// run_subr_form for a built-in answering with the operation OP, whose direct answer is then
// asked without finding the operation again.
template <direct_builtins::Op OP, ArgsShape SHAPE>
Node* run_subr_op_form(const FormCode* c) {
  if (!plain_call_state()) return run_code(c);
  check_native_stack();
  Node* fun = c->fun;
  int count;
  Node** frame = push_call_args<SHAPE>(fun, c, &count);
  Node* value = NIL;
  int32_t number = 0;
  DirectCall direct = direct_op_call<true>(OP, frame + 3, count, &value, &number);
  return finish_subr_call_after(fun, frame, count, direct, value, number);
}

// FUNCALL, as its routine runs on its finished frame: the function's frame of the arguments after
// it, and its call, as the routine makes them; a FUNCALL without a function goes to the routine
// for its error. The argument registers the routine would read are not set: nothing reads them
// but a built-in, which sets its own.
template <ArgsShape SHAPE>
Node* run_funcall_form(const FormCode* c) {
  if (!plain_call_state()) return run_code(c);
  check_native_stack();
  Node* funcall = c->fun;
  int count;
  Node** frame = push_call_args<SHAPE>(funcall, c, &count);
  Node** outer = frame_ptr;
  finish_frame(frame, count);
  Node* value;
  if (count > 0) {
    Node** called = begin_frame(frame[3]);
    for (int i = 1; i < count; ++i) arg_push(frame[3 + i]);
    Node** funcall_frame = frame_ptr;
    finish_frame(called, count - 1);
    value = apply_current_frame(called, count - 1, funcall_frame);
  } else {
    value = run_builtin(funcall, count);  // its error
  }
  pop_frame_to(frame, outer);
  return value;
}

// The operations that often take a call's value (so that the form is not pure), with their
// runners for each shape of arguments.
template <direct_builtins::Op OP>
constexpr std::array<CodeRun, 3> SUBR_OP_RUNNERS = {run_subr_op_form<OP, ARGS_ANY>,
                                                    run_subr_op_form<OP, ARGS_PURE>,
                                                    run_subr_op_form<OP, ARGS_FORMS>};
constexpr std::pair<direct_builtins::Op, const std::array<CodeRun, 3>*> subr_op_runners[] = {
    {direct_builtins::PLUS, &SUBR_OP_RUNNERS<direct_builtins::PLUS>},
    {direct_builtins::MINUS, &SUBR_OP_RUNNERS<direct_builtins::MINUS>},
    {direct_builtins::TIMES, &SUBR_OP_RUNNERS<direct_builtins::TIMES>},
    {direct_builtins::NEW_CONS, &SUBR_OP_RUNNERS<direct_builtins::NEW_CONS>},
    {direct_builtins::NEW_LIST, &SUBR_OP_RUNNERS<direct_builtins::NEW_LIST>},
    {direct_builtins::EQ_TEST, &SUBR_OP_RUNNERS<direct_builtins::EQ_TEST>},
    {direct_builtins::NULL_TEST, &SUBR_OP_RUNNERS<direct_builtins::NULL_TEST>},
    {direct_builtins::NUM_EQUAL, &SUBR_OP_RUNNERS<direct_builtins::NUM_EQUAL>},
    {direct_builtins::LESS, &SUBR_OP_RUNNERS<direct_builtins::LESS>},
    {direct_builtins::GREATER, &SUBR_OP_RUNNERS<direct_builtins::GREATER>},
    {direct_builtins::CAR_OF, &SUBR_OP_RUNNERS<direct_builtins::CAR_OF>},
    {direct_builtins::CDR_OF, &SUBR_OP_RUNNERS<direct_builtins::CDR_OF>},
};

// The control forms AND, OR, WHEN, UNLESS, PROGN and COND, as their routines evaluate their
// argument forms from the frame: through the codes while they stand, else the forms in the
// frame themselves.
enum ControlForm {
  CONTROL_AND,
  CONTROL_OR,
  CONTROL_WHEN,
  CONTROL_UNLESS,
  CONTROL_PROGN,
  CONTROL_COND
};

template <ControlForm K>
Node* run_control(const FormCode* c) {
  Node* fun = c->fun;
  if (!plain_call_state()) return run_code(c);
  check_native_stack();
  int n = c->count;
  if ((K == CONTROL_WHEN || K == CONTROL_UNLESS) && n == 0) return call_fsubr(fun, NIL);
  uint32_t epoch = code_epoch;
  Node** outer;
  if (!push_code_forms(fun, c, &outer)) return call_fsubr(fun, c->form->pair.cdr);
  Node** frame = frame_ptr;
  auto arg = [&](int i) { return eval_slot(c, frame, i, epoch); };
  Node* value = NIL;
  int i = 0;
  if constexpr (K == CONTROL_AND) {
    value = s_T;
    for (; i < n; ++i) {
      value = arg(i);
      if (!value) break;
    }
  } else if constexpr (K == CONTROL_OR) {
    for (; i < n && !value; ++i) value = arg(i);
  } else if constexpr (K == CONTROL_WHEN) {
    value = arg(i++);
    if (value)
      for (; i < n; ++i) value = arg(i);
  } else if constexpr (K == CONTROL_UNLESS) {
    if (!arg(i++))
      for (; i < n; ++i) value = arg(i);
  } else if constexpr (K == CONTROL_PROGN) {
    for (; i < n; ++i) value = arg(i);
  } else {
    for (; i < n; ++i) {
      Node* clause = frame[3 + i];
      if (!consp(clause)) continue;
      const FormCode* test = c->args()[i].code;  // the test's code, while the codes stand
      value = test && code_epoch == epoch ? eval_coded(test) : eval(car(clause));
      if (value) {
        // The frame holds the clause, and so the first cell of its body.
        if (consp(cdr(clause))) value = eval_held_body(cdr(clause));
        break;
      }
    }
  }
  pop_frame_to(frame, outer);
  return value;
}

// AND and OR of two arguments, each a variable or a form with a code, as run_control runs them.
template <ControlForm K, ArgKind K0, ArgKind K1>
Node* run_control2(const FormCode* c) {
  Node* fun = c->fun;
  if (!plain_call_state()) return run_code(c);
  check_native_stack();
  uint32_t epoch = code_epoch;
  Node** outer;
  if (!push_code_forms(fun, c, &outer)) return call_fsubr(fun, c->form->pair.cdr);
  Node** frame = frame_ptr;
  Node* value = code_epoch == epoch ? eval_arg_of<K0>(c->args()[0]) : eval(frame[3]);
  if (K == CONTROL_AND ? value != NIL : value == NIL)
    value = code_epoch == epoch ? eval_arg_of<K1>(c->args()[1]) : eval(frame[4]);
  pop_frame_to(frame, outer);
  return value;
}

template <ControlForm K>
constexpr CodeRun control2_runners[] = {
    run_control2<K, ARG_VARIABLE, ARG_VARIABLE>, run_control2<K, ARG_VARIABLE, ARG_FORM>,
    run_control2<K, ARG_FORM, ARG_VARIABLE>, run_control2<K, ARG_FORM, ARG_FORM>};

// The runner of AND or OR of two variables or forms with codes, or null.
CodeRun control2_runner(Builtin routine, const FormCode* c) {
  if (c->count != 2 || (routine != builtin_and && routine != builtin_or)) return nullptr;
  auto index = [](ArgKind k) { return k == ARG_VARIABLE ? 0 : k == ARG_FORM ? 1 : -1; };
  int i0 = index(c->args()[0].kind);
  int i1 = index(c->args()[1].kind);
  if (i0 < 0 || i1 < 0) return nullptr;
  return (routine == builtin_and ? control2_runners<CONTROL_AND>
                                 : control2_runners<CONTROL_OR>)[i0 * 2 + i1];
}

// The runners of a pure call by its argument count and kinds (ARG_FORM standing for a pure form).
struct Runners {
  CodeRun run;
  CodePure pure;
  CodePure pure_new;
};
template <int N, ArgKind K0, ArgKind K1>
constexpr Runners direct_runners() {
  return {run_direct<N, K0, K1>, pure_direct<N, K0, K1>, nullptr};
}
constexpr ArgKind kinds[] = {ARG_VARIABLE, ARG_CONSTANT, ARG_FORM};
template <size_t... I>
constexpr auto two_arg_table(std::index_sequence<I...>) {
  return std::array<Runners, sizeof...(I)>{direct_runners<2, kinds[I / 3], kinds[I % 3]>()...};
}
constexpr auto one_arg_runners = std::array<Runners, 3>{
    direct_runners<1, ARG_VARIABLE, ARG_VARIABLE>(),
    direct_runners<1, ARG_CONSTANT, ARG_VARIABLE>(), direct_runners<1, ARG_FORM, ARG_VARIABLE>()};
constexpr auto two_arg_runners = two_arg_table(std::make_index_sequence<9>());

// The same for the commonest operations, by operation and kinds.
template <direct_builtins::Op OP, int N, ArgKind K0, ArgKind K1>
constexpr Runners op_runners() {
  return {run_op<OP, N, K0, K1>, pure_op<OP, N, K0, K1>, pure_op_new<OP, N, K0, K1>};
}
using RunnerPair = Runners;
template <direct_builtins::Op OP, size_t... I>
constexpr std::array<RunnerPair, 3> one_arg_op_table(std::index_sequence<I...>) {
  return {op_runners<OP, 1, kinds[I], ARG_VARIABLE>()...};
}
template <direct_builtins::Op OP, size_t... I>
constexpr std::array<RunnerPair, 9> two_arg_op_table(std::index_sequence<I...>) {
  return {op_runners<OP, 2, kinds[I / 3], kinds[I % 3]>()...};
}
template <direct_builtins::Op OP>
constexpr std::array<RunnerPair, 3> one_arg_ops =
    one_arg_op_table<OP>(std::make_index_sequence<3>());
template <direct_builtins::Op OP>
constexpr std::array<RunnerPair, 9> two_arg_ops =
    two_arg_op_table<OP>(std::make_index_sequence<9>());

// The specialised runners of a pure call of op on count arguments, or null.
const RunnerPair* op_runner_table(direct_builtins::Op op, int count) {
  using namespace direct_builtins;
  if (count == 1) {
    switch (op) {
      case ONE_PLUS:
        return one_arg_ops<ONE_PLUS>.data();
      case ONE_MINUS:
        return one_arg_ops<ONE_MINUS>.data();
      case ZERO_TEST:
        return one_arg_ops<ZERO_TEST>.data();
      case NULL_TEST:
        return one_arg_ops<NULL_TEST>.data();
      case ATOM_TEST:
        return one_arg_ops<ATOM_TEST>.data();
      case CONS_TEST:
        return one_arg_ops<CONS_TEST>.data();
      case CAR_OF:
        return one_arg_ops<CAR_OF>.data();
      case CDR_OF:
        return one_arg_ops<CDR_OF>.data();
      case CADR_OF:
        return one_arg_ops<CADR_OF>.data();
      case CDDR_OF:
        return one_arg_ops<CDDR_OF>.data();
      case CADDR_OF:
        return one_arg_ops<CADDR_OF>.data();
      default:
        return nullptr;
    }
  }
  switch (op) {
    case PLUS:
      return two_arg_ops<PLUS>.data();
    case MINUS:
      return two_arg_ops<MINUS>.data();
    case TIMES:
      return two_arg_ops<TIMES>.data();
    case REMAINDER:
      return two_arg_ops<REMAINDER>.data();
    case LESS:
      return two_arg_ops<LESS>.data();
    case GREATER:
      return two_arg_ops<GREATER>.data();
    case LESS_OR_EQUAL:
      return two_arg_ops<LESS_OR_EQUAL>.data();
    case GREATER_OR_EQUAL:
      return two_arg_ops<GREATER_OR_EQUAL>.data();
    case NUM_EQUAL:
      return two_arg_ops<NUM_EQUAL>.data();
    case EQ_TEST:
      return two_arg_ops<EQ_TEST>.data();
    case EQL_TEST:
      return two_arg_ops<EQL_TEST>.data();
    case ARRAY_REF:
      return two_arg_ops<ARRAY_REF>.data();
    case PROPERTY_OF:
      return two_arg_ops<PROPERTY_OF>.data();
    default:
      return nullptr;
  }
}

// CONS of two variables, constants or pure forms: their values are had without frames, and the
// cons is made without the call's frame when no collection can come, as the direct call makes it;
// else the call ends as the walking evaluator ends it. The form's evaluation was counted.
template <ArgKind K0, ArgKind K1>
Node* run_new_cons(const FormCode* c) {
  if (!plain_call_state() || c->args_evals >= sample_counter || arg_sp + c->args_stack > arg_limit)
    return run_code(c);
  if (c->pure_backoff > 0) return run_backing_off(c);
  Node* values[2];
  if (!pure_args<2, K0, K1>(c, values)) return run_after_failure(c);
  check_native_stack();
  sample_counter -= c->args_evals;
  if (direct_builtins::made_unseen(arg_sp, 2, 1)) return make_cons(values[0], values[1]);
  return finish_subr_call_of(c->fun, values, 2);
}
template <size_t... I>
constexpr std::array<CodeRun, sizeof...(I)> new_cons_table(std::index_sequence<I...>) {
  return {run_new_cons<kinds[I / 3], kinds[I % 3]>...};
}
constexpr auto new_cons_runners = new_cons_table(std::make_index_sequence<9>());

constexpr CodeRun subr_atom_runners[] = {
    run_subr_atoms<1, ARG_VARIABLE, ARG_VARIABLE>, run_subr_atoms<1, ARG_CONSTANT, ARG_VARIABLE>,
    run_subr_atoms<2, ARG_VARIABLE, ARG_VARIABLE>, run_subr_atoms<2, ARG_VARIABLE, ARG_CONSTANT>,
    run_subr_atoms<2, ARG_CONSTANT, ARG_VARIABLE>, run_subr_atoms<2, ARG_CONSTANT, ARG_CONSTANT>};

}  // namespace

void choose_runner(FormCode* c) {
  c->run = c->head ? run_code : run_walk;
  c->pure = nullptr;
  c->pure_new = nullptr;
  if (!c->head) return;
  if (c->head == s_QUOTE && c->pure_evals != NOT_PURE) {
    c->run = run_quote_form;
    c->pure = pure_quote;
    return;
  }
  if (c->pure_evals == NOT_PURE) {
    Node* fun = sym_function(c->head);
    if (!fun) return;
    c->fun = fun;
    ArgsShape shape =
        c->args_evals != NOT_PURE ? ARGS_PURE
        : c->count > 0 && std::all_of(c->args(), c->args() + c->count,
                                      [](const ArgCode& a) { return a.kind == ARG_FORM; })
            ? ARGS_FORMS
            : ARGS_ANY;
    constexpr CodeRun subr_runners[] = {run_subr_form<ARGS_ANY>, run_subr_form<ARGS_PURE>,
                                        run_subr_form<ARGS_FORMS>};
    constexpr CodeRun lambda_runners[] = {run_lambda_form<ARGS_ANY>, run_lambda_form<ARGS_PURE>,
                                          run_lambda_form<ARGS_FORMS>};
    if (fun->type == SUBR) {
      c->run = subr_runners[shape];
      for (const auto& [op, runners] : subr_op_runners)
        if (direct_op_of(fun) == op) c->run = (*runners)[shape];

      int n = c->count;
      if (n == 1 && c->args()[0].kind <= ARG_CONSTANT)
        c->run = subr_atom_runners[c->args()[0].kind];
      else if (n == 2 && c->args()[0].kind <= ARG_CONSTANT && c->args()[1].kind <= ARG_CONSTANT)
        c->run = subr_atom_runners[2 + c->args()[0].kind * 2 + c->args()[1].kind];
      else if (n > 2 && std::all_of(c->args(), c->args() + n,
                                    [](const ArgCode& a) { return a.kind <= ARG_CONSTANT; }))
        c->run = run_subr_on_atoms;
      constexpr CodeRun funcall_runners[] = {
          run_funcall_form<ARGS_ANY>, run_funcall_form<ARGS_PURE>, run_funcall_form<ARGS_FORMS>};
      if (fun->subr.handler == builtin_funcall && n > 0) c->run = funcall_runners[shape];
      if (n == 2 && c->args_evals != NOT_PURE && direct_op_of(fun) == direct_builtins::NEW_CONS)
        c->run = new_cons_runners[c->args()[0].kind * 3 + c->args()[1].kind];
    } else if (fun->type == FSUBR && fun->subr.handler == builtin_if &&
               (c->count == 2 || c->count == 3)) {
      const ArgCode& t = c->args()[0];
      c->run = t.kind == ARG_FORM && t.code->pure ? run_if_pure_test : run_if_form;
    } else if (closurep(fun) && vec_ref(fun, CLO_KIND) == s_LAMBDA) {
      c->run = lambda_runners[shape];
    } else if (fun->type == FSUBR) {
      Builtin routine = fun->subr.handler;
      if (routine == builtin_quote && c->count == 1)
        c->run = run_quote_form;
      else if (routine == builtin_setq && c->count == 2 && c->args()[0].kind == ARG_VARIABLE)
        c->run = run_setq_form;
      else
        c->run = run_fsubr_form;
      constexpr std::pair<Builtin, CodeRun> controls[] = {
          {builtin_and, run_control<CONTROL_AND>},
          {builtin_or, run_control<CONTROL_OR>},
          {builtin_when, run_control<CONTROL_WHEN>},
          {builtin_unless, run_control<CONTROL_UNLESS>},
          {builtin_progn, run_control<CONTROL_PROGN>},
          {builtin_cond, run_control<CONTROL_COND>}};
      for (const auto& [control, run] : controls)
        if (routine == control) c->run = run;
      if (CodeRun run = control2_runner(routine, c)) c->run = run;
      if (routine == builtin_cond) {
        // Each clause's test code, found once. Should COND come to name a function, a clause is
        // an argument form the walking evaluator takes.
        for (int i = 0; i < c->count; ++i) {
          ArgCode& a = c->args()[i];
          if (!consp(a.form)) continue;
          a.kind = ARG_WALKED;
          a.code = consp(a.form->pair.car) ? code_of(a.form->pair.car) : nullptr;
        }
      }
    }
    return;
  }
  int k0 = c->args()[0].kind;
  int kinds_index = c->count == 1 ? k0 : k0 * 3 + c->args()[1].kind;
  const RunnerPair* table = op_runner_table(direct_op_of(c->fun), c->count);
  RunnerPair runners = table           ? table[kinds_index]
                       : c->count == 1 ? one_arg_runners[k0]
                                       : two_arg_runners[kinds_index];
  c->run = runners.run;
  c->pure = runners.pure;
  c->pure_new = runners.pure_new;
}

// A form with a code runs through it; any other through the walking evaluator.
Node* eval_form(Node* form) {
  if (const FormCode* c = code_of(form)) return c->run(c);
  return eval_form_walk(form);
}

Node* env_value_from_object_frame(Node* frame, Node* sym) {
  Node* value;
  if (object_var_value(frame->pair.car, sym, &value)) return value;
  return env_value_in(frame->pair.cdr, sym);
}

// The search of env_value; an OBJECT frame stores the value when the symbol is one of its
// variables.
void set_env_value_walk(Node* frame, Node* sym, Node* value) {
  while (frame) {
    if (frame->type == BINDING_FRAME) {
      if (Node** slot = binding_frame_lookup(frame, sym, &frame)) {
        *slot = value;
        return;
      }
      continue;
    }
    if (frame->type != CONS) {
      if (frame->type != FORWARDED_FRAME) break;
      frame = binding_frame_of(frame)->materialized;
      continue;
    }
    Node* bindings = frame->pair.car;
    for (Node* b = bindings; b && b->type == CONS; b = b->pair.cdr) {
      Node* pair = b->pair.car;
      if (pair && pair->type == CONS) {
        if (pair->pair.car == sym) {
          set_cdr(pair, value);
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

Node* pure_first_arg(Node* form, int frame_slots) {
  const FormCode* t = code_of(form);
  Node* value;
  if (!t || !t->pure || !plain_call_state() || !pure_value_unseen(t, frame_slots, &value))
    return unbound_marker;
  return value;
}
