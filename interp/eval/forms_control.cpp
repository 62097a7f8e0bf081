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
  RestArgs forms = take_rest_args();
  for (int i = 0; forms.begin + i < forms.end; ++i) {
    Node* v = eval(forms.begin[i]);
    if (i < n) value = v;
  }
  unprotect();
  return value;
}

}  // namespace

Node* eval_rest_args() {
  Node* value = NIL;
  for (RestArgs forms = take_rest_args(); forms.begin < forms.end; ++forms.begin)
    value = eval(*forms.begin);
  return value;
}

Node* builtin_cond() {
  for (RestArgs clauses = take_rest_args(); clauses.begin < clauses.end; ++clauses.begin) {
    Node* clause = *clauses.begin;
    if (!consp(clause)) continue;  // a clause that is not a list is skipped
    Node* value = eval(car(clause));
    if (!value) continue;
    Node* body = clause->pair.cdr;  // eval_body's walk, inline
    protect_keep(&body);
    for (; consp(body); body = body->pair.cdr) value = eval(body->pair.car);
    unprotect();
    return value;
  }
  return NIL;
}

Node* builtin_case() {
  Node* key = eval(next_arg());  // matching allocates nothing, so key needs no protection
  for (RestArgs clauses = take_rest_args(); clauses.begin < clauses.end; ++clauses.begin) {
    Node* clause = *clauses.begin;
    if (!consp(clause)) lisp_error("bad case clause", clause);
    if (case_keys_match(car(clause), key)) return eval_body(cdr(clause));
  }
  return NIL;
}

Node* builtin_and() {
  Node* value = s_T;
  for (RestArgs forms = take_rest_args(); forms.begin < forms.end; ++forms.begin) {
    value = eval(*forms.begin);
    if (!value) return NIL;
  }
  return value;
}

Node* builtin_or() {
  for (RestArgs forms = take_rest_args(); forms.begin < forms.end; ++forms.begin) {
    Node* value = eval(*forms.begin);
    if (value) return value;
  }
  return NIL;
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
  for (RestArgs forms = take_rest_args(); forms.begin < forms.end; ++forms.begin)
    value = eval(*forms.begin);
  return value;
}

Node* builtin_unless() {
  if (eval(next_arg())) return NIL;
  return eval_rest_args();
}

Node* builtin_progn() { return eval_rest_args(); }
Node* builtin_prog1() { return prog_n(1); }
Node* builtin_prog2() { return prog_n(2); }
