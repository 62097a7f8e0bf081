// Closures: making them from lambda lists, calling them, and expanding macros.
#include "eval/closure_call.h"
#include "eval/context.h"
#include "eval/errors.h"
#include "eval/eval.h"
#include "eval/form_code.h"
#include "memory/cycle_guard.h"
#include "symbols/symbol_table.h"
#include "symbols/system_symbols.h"

namespace {

bool lambda_keyword(Node* x) {
  return x == s_OPTIONAL || x == s_REST || x == s_KEY || x == s_ALLOW_OTHER_KEYS || x == s_AUX;
}

[[noreturn]] void bad_formals() { lisp_fail("bad formal argument list"); }

// A section continues while the rest is a cons whose car is neither NIL nor a keyword.
bool section_continues(Node* rest) {
  return consp(rest) && car(rest) && !lambda_keyword(car(rest));
}

// Appends x to the list held in element slot of the closure, keeping the last cons in *tail.
void append_entry(Node* closure, int slot, Node** tail, Node* x) {
  Node* cell = make_cons(x, NIL);
  if (*tail)
    set_cdr(*tail, cell);
  else
    vec_set(closure, slot, cell);
  *tail = cell;
}

// Rule P: (var [default [supplied-var]]) or var. Returns the variable part.
Node* parse_parameter(Node* e, Node** def, Node** supplied) {
  *def = NIL;
  *supplied = NIL;
  if (!consp(e)) return e;
  Node* r = cdr(e);
  if (r) {
    if (!consp(r)) bad_formals();
    Node* s = cdr(r);
    if (s) {
      if (!consp(s) || !symbolp(car(s))) bad_formals();
      *supplied = car(s);
    }
    *def = car(r);
  }
  return car(e);
}

// The parts may be reachable only through a lambda list that a collection's hook can cut.
Node* list3(Node* a, Node* b, Node* c) {
  Node* result;
  check_eval_room(3);
  protect_keep(&a);
  protect_keep(&b);
  protect(&result);
  result = make_cons(c, NIL);
  result = make_cons(b, result);
  result = make_cons(a, result);
  unprotect(3);
  return result;
}

Node* keyword_for(Node* var) {
  const char* name = sym_name(var);
  size_t n = 0;
  while (name[n]) ++n;
  char small[128];
  char* text = small;
  Node* buffer = NIL;
  protect(&buffer);
  if (n + 2 > sizeof small) {  // long names go through a string node
    buffer = new_string(static_cast<int32_t>(n + 2));
    text = str_bytes(buffer);
    name = sym_name(var);
  }
  text[0] = ':';
  for (size_t i = 0; i <= n; ++i) text[i + 1] = name[i];
  Node* key = intern(text);
  unprotect();
  return key;
}

}  // namespace

Node* make_closure(Node* name, Node* kind, Node* lambda_list, Node* body, Node* env, Node* fenv) {
  Node* closure;
  Node* tail;
  Node* entry;
  check_eval_room(6);
  protect_keep(&name);
  protect_keep(&lambda_list);
  protect_keep(&body);
  protect_keep(&env);
  protect_keep(&fenv);
  protect(&closure);
  env = heap_env(env);  // the closure keeps the environment: it must be a list from now on
  closure = new_closure(name, kind, env, fenv);
  vec_set(closure, CLO_LAMBDA_LIST, lambda_list);
  vec_set(closure, CLO_BODY, body);
  protect(&tail);
  protect(&entry);
  Node* rest = lambda_list;
  protect_keep(&rest);  // a collection may run a hook that cuts the list being parsed
  CycleGuard guard;     // or makes it circular: what is left after one round is refused

  tail = NIL;
  while (section_continues(rest) && !guard.seen(rest)) {
    if (!symbolp(car(rest))) bad_formals();
    append_entry(closure, CLO_REQUIRED, &tail, car(rest));
    rest = cdr(rest);
  }
  if (consp(rest) && car(rest) == s_OPTIONAL) {
    rest = cdr(rest);
    tail = NIL;
    while (section_continues(rest) && !guard.seen(rest)) {
      Node *def, *supplied;
      Node* var = parse_parameter(car(rest), &def, &supplied);
      if (!symbolp(var)) bad_formals();
      entry = list3(var, def, supplied);
      append_entry(closure, CLO_OPTIONAL, &tail, entry);
      rest = cdr(rest);
    }
  }
  if (consp(rest) && car(rest) == s_REST) {
    rest = cdr(rest);
    if (!consp(rest) || !symbolp(car(rest)) || lambda_keyword(car(rest))) bad_formals();
    vec_set(closure, CLO_REST, car(rest));
    rest = cdr(rest);
  }
  if (consp(rest) && car(rest) == s_KEY) {
    rest = cdr(rest);
    tail = NIL;
    while (section_continues(rest) && !guard.seen(rest)) {
      Node *def, *supplied;
      Node* var = parse_parameter(car(rest), &def, &supplied);
      Node* key = NIL;
      if (consp(var)) {
        key = car(var);
        if (!symbolp(key) || !consp(cdr(var))) bad_formals();
        var = car(cdr(var));
      }
      if (!symbolp(var)) bad_formals();
      entry = list3(var, def, supplied);  // made first: entry keeps the parts alive
      if (!key) key = keyword_for(car(entry));
      entry = make_cons(key, entry);
      append_entry(closure, CLO_KEYS, &tail, entry);
      rest = cdr(rest);
    }
  }
  if (consp(rest) && car(rest) == s_ALLOW_OTHER_KEYS) rest = cdr(rest);
  if (consp(rest) && car(rest) == s_AUX) {
    rest = cdr(rest);
    tail = NIL;
    while (section_continues(rest) && !guard.seen(rest)) {
      Node* e = car(rest);
      Node* var = e;
      Node* def = NIL;
      if (consp(e)) {
        var = car(e);
        if (cdr(e)) {
          if (!consp(cdr(e))) bad_formals();
          def = car(cdr(e));
        }
      }
      if (!symbolp(var)) bad_formals();
      entry = make_cons(def, NIL);
      entry = make_cons(var, entry);
      append_entry(closure, CLO_AUX, &tail, entry);
      rest = cdr(rest);
    }
  }
  if (rest) bad_formals();
  unprotect(9);
  return closure;
}

Node* make_arg_list(int n, Node** first) {
  Node* result;
  Node* tail = NIL;
  protect(&result);
  for (int i = 0; i < n; ++i) {
    Node* cell = make_cons(first[i], NIL);
    if (tail)
      set_cdr(tail, cell);
    else
      result = cell;
    tail = cell;
  }
  unprotect();
  return result;
}

namespace {

// Required parameters only, when the slots could not take them all (a wrong count or more
// parameters than slots): each argument bound in turn into the first frame as the general path
// binds it, with the same errors at the same points.
void bind_required_args(Node* required, int count, Node** arg) {
  Node* frame = var_env;  // a root, unchanged while the parameters are bound
  for (Node* p = required; p; p = cdr(p)) {
    if (--count < 0) lisp_fail("too few arguments");
    bind_into(frame, car(p), *arg++);
  }
  if (count > 0) lisp_fail("too many arguments");
}

}  // namespace

void bind_args(Node* closure, int count, Node** first) {
  if (!vec_ref(closure, CLO_OPTIONAL) && !vec_ref(closure, CLO_REST) &&
      !vec_ref(closure, CLO_KEYS) && !vec_ref(closure, CLO_AUX)) {
    bind_required_args(vec_ref(closure, CLO_REQUIRED), count, first);
    return;
  }
  Node* value;
  protect(&value);
  Node** arg = first;
  for (Node* p = vec_ref(closure, CLO_REQUIRED); p; p = cdr(p)) {
    if (--count < 0) lisp_fail("too few arguments");
    bind(car(p), *arg++);
  }
  for (Node* p = vec_ref(closure, CLO_OPTIONAL); p; p = cdr(p)) {
    Node* entry = car(p);
    Node* var = car(entry);
    Node* supplied = car(cdr(cdr(entry)));
    if (--count >= 0) {
      bind(var, *arg++);
      if (supplied) bind(supplied, s_T);
    } else {
      Node* def = car(cdr(entry));
      value = def ? eval(def) : NIL;
      bind(var, value);
      if (supplied) bind(supplied, NIL);
    }
  }
  int remaining = count;
  if (Node* rest_var = vec_ref(closure, CLO_REST)) {
    value = make_arg_list(remaining, arg);
    bind(rest_var, value);
    count = 0;
  }
  if (Node* keys = vec_ref(closure, CLO_KEYS)) {
    for (; keys; keys = cdr(keys)) {
      Node* entry = car(keys);
      Node* key = car(entry);
      Node* var = car(cdr(entry));
      Node* supplied = car(cdr(cdr(cdr(entry))));
      bool found = false;
      for (int i = 0; i + 1 < remaining; i += 2) {
        if (arg[i] == key) {
          bind(var, arg[i + 1]);
          found = true;
          break;
        }
      }
      if (!found) {
        Node* def = car(cdr(cdr(entry)));
        value = def ? eval(def) : NIL;
        bind(var, value);
      }
      if (supplied) bind(supplied, found ? s_T : NIL);
    }
    count = 0;
  }
  for (Node* p = vec_ref(closure, CLO_AUX); p; p = cdr(p)) {
    Node* def = car(cdr(car(p)));
    value = def ? eval(def) : NIL;
    bind(car(car(p)), value);
  }
  if (count > 0) lisp_fail("too many arguments");
  unprotect();
}

uint32_t simple_parameters(Node* closure) {
  Node** slots = closure->vec.data;
  if (slots[CLO_OPTIONAL] || slots[CLO_REST] || slots[CLO_KEYS] || slots[CLO_AUX])
    return PARAMETERS_NOT_SIMPLE;
  uint32_t n = 0;
  for (Node* p = slots[CLO_REQUIRED]; p; p = p->pair.cdr) ++n;
  return n <= BINDING_FRAME_SLOTS ? n + 1 : PARAMETERS_NOT_SIMPLE;
}

Node* call_closure_in(Node* closure, int count, Node** first, Node* env) {
  return closure_call<false>(closure, count, first, env);
}

Node* call_held_closure(Node* closure, int count, Node** first) {
  return closure_call<true>(closure, count, first, vec_ref(closure, CLO_ENV));
}

bool macroexpand_step(Node* fun, Node* forms, Node** out) {
  if (!closurep(fun) || vec_ref(fun, CLO_KIND) != s_MACRO) return false;
  int count = push_args(fun, forms);
  Node* value = call_closure(fun, count, frame_ptr + 3);
  pop_frame();
  *out = value;
  return true;
}

Node* macroexpand_all(Node* form) {
  protect_keep(&form);
  while (consp(form) && symbolp(car(form)) && sym_function(car(form)) != unbound_marker) {
    Node* fun = lookup_function(car(form));
    if (!macroexpand_step(fun, cdr(form), &form)) break;
  }
  unprotect();
  return form;
}
