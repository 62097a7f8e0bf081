// Binding special forms: LET, LET*, FLET, LABELS, MACROLET and PROGV, and do_bindings.
#include "eval/errors.h"
#include "eval/eval.h"
#include "eval/forms.h"
#include "host/console.h"
#include "memory/alloc.h"
#include "symbols/args.h"
#include "symbols/builtin_list.h"
#include "symbols/symbol_table.h"
#include "symbols/system_symbols.h"

namespace {

Node* let_common(bool sequential) {
  Node* unused;  // the eval stack is used as when the frame was a protected cons
  protect(&unused);
  BindingFrame frame;
  begin_binding_form(&frame, next_list(), sequential, &unused);
  Node* value = eval_rest_args();
  end_binding_form(&frame);
  unprotect();
  return value;
}

// FLET and MACROLET definitions see the functions outside the form, LABELS ones the new frame.
Node* local_functions(Node* kind, bool recursive) {
  Node* definitions = next_list();
  protect_keep(&definitions);  // a collection's hook may cut the list being read
  fun_env = make_cons(NIL, fun_env);
  for (; consp(definitions); definitions = cdr(definitions)) {
    host_poll_stop();
    Node* rest = car(definitions);
    Node* name = form_match(SYMBOL, &rest);
    Node* lambda_list = form_match(ANY_LIST, &rest);
    Node* closure =
        make_closure(name, kind, lambda_list, rest, var_env, recursive ? fun_env : cdr(fun_env));
    Node* pair = make_cons(name, closure);
    set_car(fun_env, make_cons(pair, car(fun_env)));
  }
  unprotect();
  Node* value = eval_rest_args();
  fun_env = cdr(fun_env);
  return value;
}

[[gnu::noinline]] Node* variable_value(Node* sym) { return lookup_value(sym); }

}  // namespace

// A value needs no protection of its own: binding it into the frame protects it wherever that
// may allocate.
void do_bindings(Node* bindings, Node* frame) {
  Node* sym;
  check_eval_room(2);
  protect_keep(&bindings);  // the value forms may change the list being walked
  protect(&sym);            // or cut an uninterned variable out of it
  for (; consp(bindings); bindings = bindings->pair.cdr) {
    Node* binding = bindings->pair.car;
    if (consp(binding)) {
      sym = binding->pair.car;
      if (!symbolp(sym)) form_match(SYMBOL, &binding);  // its error
      Node* rest = binding->pair.cdr;
      // The value form is evaluated here as eval would, a variable's value found out of line so
      // that this routine's native frame stays as small as before; at a poll, through eval.
      Node* value;
      if (consp(rest) && sample_counter > 1) {
        Node* form = rest->pair.car;
        --sample_counter;
        value = consp(form) ? eval_form(form) : symbolp(form) ? variable_value(form) : form;
      } else {
        value = form_eval_arg(&rest);
      }
      bind_into(frame, sym, value);
    } else if (symbolp(binding)) {
      host_poll_stop();  // a circular list of bare names evaluates nothing
      bind_into(frame, binding, NIL);
    } else {
      lisp_fail("bad binding");
    }
  }
  unprotect(2);
}

namespace {

// The first binding (SYM VALUE-FORM ...) of a list made as do_bindings makes it, without its
// protected cells: the caller's frame holds the list's first cons, and *cell the variable while
// its value form runs. Returns the rest of the list, read after that, or the whole list when its
// first binding is not of that shape. A routine of its own, so that the native frame of the
// routine that walks the rest is no larger.
[[gnu::noinline]] Node* bind_first(Node* frame, Node* bindings, Node** cell) {
  if (!consp(bindings) || !consp(bindings->pair.car) || sample_counter <= 1) return bindings;
  Node* binding = bindings->pair.car;
  Node* rest = binding->pair.cdr;
  if (!symbolp(binding->pair.car) || !consp(rest)) return bindings;
  *cell = binding->pair.car;
  Node* form = rest->pair.car;
  --sample_counter;  // as eval counts it
  Node* value = consp(form) ? eval_form(form) : symbolp(form) ? variable_value(form) : form;
  bind_into(frame, *cell, value);
  *cell = NIL;
  return bindings->pair.cdr;
}

}  // namespace

void begin_binding_form(BindingFrame* frame, Node* bindings, bool sequential, Node** cell) {
  begin_binding_frame(frame, var_env);
  if (sequential) var_env = &frame->node;
  bindings = bind_first(&frame->node, bindings, cell);
  if (bindings) do_bindings(bindings, &frame->node);
  if (!sequential) var_env = &frame->node;
}

void end_binding_form(BindingFrame* frame) {
  end_binding_frame(frame);
  var_env = frame->outer;
}

Node* builtin_let() { return let_common(false); }
Node* builtin_let_star() { return let_common(true); }

Node* builtin_flet() { return local_functions(s_LAMBDA, false); }
Node* builtin_labels() { return local_functions(s_LAMBDA, true); }
Node* builtin_macrolet() { return local_functions(s_MACRO, false); }

// Dynamic bindings of the global value cells; a symbol left without a value is unbound inside.
Node* builtin_progv() {
  Node* symbols;
  Node* values;
  check_eval_room(2);
  protect(&symbols);
  protect(&values);
  symbols = eval(next_list());
  values = eval(next_list());
  Node* saved = dyn_env;
  for (; consp(symbols); symbols = cdr(symbols)) {
    host_poll_stop();
    Node* sym = car(symbols);
    if (!symbolp(sym)) lisp_error("expecting a symbol", sym);
    if (consp(values)) {
      dyn_bind(sym, car(values));
      values = cdr(values);
    } else {
      dyn_bind(sym, unbound_marker);
    }
  }
  Node* value = eval_rest_args();
  dyn_unbind(saved);
  unprotect(2);
  return value;
}
