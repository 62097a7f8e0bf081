// Quoting and function-making special forms (QUOTE, FUNCTION, BACKQUOTE, LAMBDA, DEFUN,
// DEFMACRO), GET-LAMBDA-EXPRESSION, and the sublist routines the special forms share.
#include "builtins/args.h"
#include "builtins/builtins.h"
#include "eval/errors.h"
#include "eval/eval.h"
#include "eval/forms.h"
#include "memory/alloc.h"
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

Node* expand_backquote(Node* x);

// Splices the top-level conses of a copy of v at the end of the list being built in *head,
// whose last cons is *tail. Both cells are protected by the caller.
void splice_copy(Node* v, Node** head, Node** tail) {
  for (; consp(v); v = cdr(v)) {
    Node* cell = make_cons(car(v), NIL);  // v itself is protected by the caller
    if (*tail) {
      set_cdr(*tail, cell);
    } else {
      *head = cell;
    }
    *tail = cell;
  }
}

// Expands a backquote template. The walk along the top level of a list is a loop, so only the
// depth of nesting through cars costs native stack.
Node* expand_backquote(Node* x) {
  check_native_stack();
  if (!consp(x)) return x;
  if (car(x) == s_COMMA) {
    if (!consp(cdr(x))) lisp_fail("bad comma expression");
    return eval(car(cdr(x)));
  }
  Node* head;  // the expansion so far; tail is its last cons
  Node* tail = NIL;
  Node* rest;  // a macro or a spliced form may change the template while it runs
  Node* item;
  check_eval_room(3);
  protect(&head);
  protect(&rest);
  protect(&item);
  rest = x;
  while (consp(rest) && car(rest) != s_COMMA) {
    Node* e = car(rest);
    if (consp(e) && car(e) == s_COMMA_AT) {
      if (!consp(cdr(e))) lisp_fail("bad comma-at expression");
      item = eval(car(cdr(e)));
      splice_copy(item, &head, &tail);
    } else {
      item = expand_backquote(e);
      Node* cell = make_cons(item, NIL);
      if (tail) {
        set_cdr(tail, cell);
      } else {
        head = cell;
      }
      tail = cell;
    }
    rest = cdr(rest);
  }
  // What is left is an atom tail or a (COMMA form) tail of a dotted comma.
  item = expand_backquote(rest);
  Node* result;
  if (tail) {
    set_cdr(tail, item);
    result = head;
  } else {
    result = item;
  }
  unprotect(3);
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
