// Conditional and sequencing special forms: COND, CASE, AND, OR, IF, WHEN, UNLESS, PROGN,
// PROG1 and PROG2.
#include "eval/errors.h"
#include "eval/eval.h"
#include "eval/forms.h"
#include "memory/alloc.h"
#include "symbols/args.h"
#include "symbols/builtin_list.h"
#include "symbols/system_symbols.h"

namespace {

// A clause's keys match when they are T, a list with an element EQL to the key, or an atom
// EQL to the key, tried in that order: so the key list NIL matches a NIL key.
bool case_keys_match(Node* keys, Node* key) {
  if (keys == s_T) return true;
  if (listp(keys)) {
    for (Node* k = keys; consp(k); k = cdr(k)) {
      if (eql(car(k), key)) return true;
    }
  }
  return eql(keys, key);
}

// The value of the n-th form (the last one when there are fewer), evaluating all of them.
Node* prog_n(int n) {
  Node* value;
  protect(&value);
  for (int i = 0; more_args(); ++i) {
    Node* v = eval(next_arg());
    if (i < n) value = v;
  }
  unprotect();
  return value;
}

}  // namespace

// Evaluates the unread arguments in order, the last in tail position: the value of the last,
// if_none when there are none. The forms are a frame's, which nothing can change, so the last is
// known before it runs; under it this routine keeps no native frame, and under the others none
// but the return, since the argument registers hold the place.
inline Node* eval_rest_tail(Node* if_none) {
  if (arg_count <= 0) return if_none;
  while (arg_count > 1) {
    --arg_count;
    eval(*arg_cursor++);
  }
  arg_count = 0;
  return eval(*arg_cursor++);
}

Node* eval_rest_args() {
  if (arg_count == 1) {  // the usual body, which needs no loop
    arg_count = 0;
    return eval(*arg_cursor++);
  }
  return eval_rest_tail(NIL);
}

// A clause's body is a list Lisp code may change while it runs, so eval_body walks it.
Node* builtin_cond() {
  while (more_args()) {
    Node* clause = next_arg();
    if (!consp(clause)) continue;  // a clause that is not a list is skipped
    Node* value = eval(car(clause));
    if (value) return consp(cdr(clause)) ? eval_body(cdr(clause)) : value;
  }
  return NIL;
}

Node* builtin_case() {
  Node* key = eval(next_arg());  // matching allocates nothing, so key needs no protection
  while (more_args()) {
    Node* clause = next_arg();
    if (!consp(clause)) lisp_error("bad case clause", clause);
    if (case_keys_match(car(clause), key)) return eval_body(cdr(clause));
  }
  return NIL;
}

Node* builtin_and() {
  if (arg_count <= 0) return s_T;
  while (arg_count > 1) {
    --arg_count;
    if (!eval(*arg_cursor++)) return NIL;
  }
  arg_count = 0;
  return eval(*arg_cursor++);
}

Node* builtin_or() {
  if (arg_count <= 0) return NIL;
  while (arg_count > 1) {
    --arg_count;
    if (Node* value = eval(*arg_cursor++)) return value;
  }
  arg_count = 0;
  return eval(*arg_cursor++);
}

Node* builtin_if() {
  if (arg_count == 2 || arg_count == 3) {  // the usual shapes, read at once
    Node* test = arg_cursor[0];
    Node* then_form = arg_cursor[1];
    Node* else_form = arg_count == 3 ? arg_cursor[2] : NIL;
    arg_cursor += arg_count;
    arg_count = 0;
    return eval(eval(test) ? then_form : else_form);
  }
  Node* test = next_arg();
  Node* then_form = next_arg();
  Node* else_form = more_args() ? next_arg() : NIL;
  last_arg();
  return eval(eval(test) ? then_form : else_form);
}

Node* builtin_when() {
  Node* value = eval(next_arg());
  if (!value) return NIL;
  return eval_rest_tail(value);
}

Node* builtin_unless() {
  if (eval(next_arg())) return NIL;
  return eval_rest_args();
}

Node* builtin_progn() { return eval_rest_args(); }
Node* builtin_prog1() { return prog_n(1); }
Node* builtin_prog2() { return prog_n(2); }
