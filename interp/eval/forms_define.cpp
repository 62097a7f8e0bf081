// Quoting and function-making special forms (QUOTE, FUNCTION, BACKQUOTE, LAMBDA, DEFUN,
// DEFMACRO), GET-LAMBDA-EXPRESSION, and the sublist routines the special forms share.
#include "eval/errors.h"
#include "eval/eval.h"
#include "eval/forms.h"
#include "memory/alloc.h"
#include "symbols/args.h"
#include "symbols/builtin_list.h"
#include "symbols/system_symbols.h"

namespace {

bool matches_type(int type, const Node* e) {
  return type == ANY_LIST ? listp(e) : (e && e->type == type);
}

// Takes the front element of *rest, checking that there is one.
Node* take_element(Node** rest) {
  Node* list = *rest;
  if (!consp(list)) lisp_error("too few arguments", list);
  *rest = cdr(list);
  return car(list);
}

// Expands a backquote template. The walk along the top level of a list is a loop, so only the
// depth of nesting through cars costs native stack and, one cell a level, the EvalStack.
//
// A comma's form may cut the template being walked, so the rest of it must stay reachable:
// the one protected cell holds the template until the expansion has a cons, then the
// expansion, whose last cdr holds the rest of the template until the next cons replaces it.
Node* expand_backquote(Node* x) {
  check_native_stack();
  if (!consp(x)) return x;
  if (car(x) == s_COMMA) {
    if (!consp(cdr(x))) lisp_fail("bad comma expression");
    return eval(car(cdr(x)));
  }
  Node* keep;
  protect(&keep);
  keep = x;
  Node* head = NIL;  // the expansion so far; tail is its last cons
  Node* tail = NIL;
  auto append = [&](Node* cell) {
    if (tail)
      set_cdr(tail, cell);
    else
      head = keep = cell;
    tail = cell;
  };
  for (; consp(x) && car(x) != s_COMMA; x = cdr(x)) {
    if (tail)
      set_cdr(tail, x);
    else
      keep = x;
    Node* e = car(x);
    if (consp(e) && car(e) == s_COMMA_AT) {
      if (!consp(cdr(e))) lisp_fail("bad comma-at expression");
      Node* spliced;
      protect(&spliced);
      spliced = eval(car(cdr(e)));
      for (; consp(spliced); spliced = cdr(spliced)) append(make_cons(car(spliced), x));
      unprotect();
    } else {
      Node* value = expand_backquote(e);
      append(make_cons(value, x));
    }
  }
  // What is left is an atom tail or the (COMMA form) tail of a dotted comma.
  if (tail)
    set_cdr(tail, x);
  else
    keep = x;
  Node* last = expand_backquote(x);
  Node* result = head;
  if (tail) {
    set_cdr(tail, last);
  } else {
    result = last;
  }
  unprotect();
  return result;
}

// A fresh list of the unread arguments: the body of a LAMBDA, DEFUN or DEFMACRO.
Node* rest_as_list() { return make_arg_list(arg_count, arg_cursor); }

Node* define_function(Node* kind, bool captures_environment) {
  Node* name = next_symbol();
  Node* lambda_list = next_list();
  Node* body;
  protect(&body);
  body = rest_as_list();
  Node* closure = captures_environment
                      ? make_closure(name, kind, lambda_list, body, var_env, fun_env)
                      : make_closure(name, kind, lambda_list, body, NIL, NIL);
  set_env_function(name, closure);
  unprotect();
  return name;
}

}  // namespace

Node* form_match(int type, Node** rest) {
  Node* e = take_element(rest);
  if (!matches_type(type, e)) lisp_error("bad argument type", e);
  return e;
}

Node* form_eval_arg(Node** rest) { return eval(take_element(rest)); }

Node* form_eval_match(int type, Node** rest) {
  Node* v = eval(take_element(rest));
  if (!matches_type(type, v)) lisp_error("bad argument type", v);
  return v;
}

Node* builtin_quote() {
  Node* x = next_arg();
  last_arg();
  return x;
}

Node* builtin_function() {
  Node* x = next_arg();
  last_arg();
  if (consp(x) && car(x) == s_LAMBDA && consp(cdr(x))) {
    return make_closure(NIL, s_LAMBDA, car(cdr(x)), cdr(cdr(x)), var_env, fun_env);
  }
  if (symbolp(x)) return lookup_function(x);
  lisp_error("not a function", x);
}

Node* builtin_backquote() {
  Node* x = next_arg();
  last_arg();
  return expand_backquote(x);
}

Node* builtin_lambda() {
  Node* lambda_list = next_list();
  Node* body;
  protect(&body);
  body = rest_as_list();
  Node* closure = make_closure(NIL, s_LAMBDA, lambda_list, body, var_env, fun_env);
  unprotect();
  return closure;
}

Node* builtin_defun() { return define_function(s_LAMBDA, true); }

// A macro body sees only global variables and functions, wherever the DEFMACRO is evaluated.
Node* builtin_defmacro() { return define_function(s_MACRO, false); }

Node* builtin_get_lambda_expression() {
  Node* closure = next_arg_of_type<closurep>();
  Node* tail = make_cons(vec_ref(closure, CLO_LAMBDA_LIST), vec_ref(closure, CLO_BODY));
  return make_cons(vec_ref(closure, CLO_KIND), tail);  // make_cons keeps tail alive
}
