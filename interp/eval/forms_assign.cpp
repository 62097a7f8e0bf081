// Assignment special forms: SETQ, PSETQ and SETF with its places.
#include "eval/errors.h"
#include "eval/eval.h"
#include "eval/forms.h"
#include "memory/alloc.h"
#include "symbols/args.h"
#include "symbols/builtin_list.h"
#include "symbols/symbol_table.h"
#include "symbols/system_symbols.h"

namespace {

void check_no_more(Node* rest) {
  if (rest) lisp_error("too many arguments", rest);
}

// Calls a user assignment function with the evaluated place arguments followed by the value.
// The frame is built on the ArgStack, so the values pushed so far are safe while the next
// argument is evaluated.
void call_setf_function(Node* fun, Node* forms, Node* value) {
  Node** frame = begin_frame(fun);
  int count = 1;
  for (; consp(forms); forms = cdr(forms)) {
    frame[2] = forms;  // the count slot keeps the rest of the forms alive until it is filled
    arg_push(eval(car(forms)));
    ++count;
  }
  arg_push(value);
  finish_frame(frame, count);
  apply_frame(count);
}

// The next place argument, evaluated, of a node type: form_eval_match, with the usual case
// inline.
inline Node* place_arg(int type, Node** rest) {
  Node* list = *rest;
  if (!consp(list)) return form_eval_match(type, rest);  // its error
  *rest = list->pair.cdr;
  Node* v = eval(list->pair.car);
  if (!v || v->type != type) lisp_error("bad argument type", v);
  return v;
}

// Whether macroexpand_all could change the place: only a macro, found through the local
// functions or else in the cell of the place's head, can.
bool may_be_macro_call(Node* place) {
  Node* head = place->pair.car;
  if (!symbolp(head)) return false;
  if (fun_env) return true;
  Node* fun = sym_function(head);
  return closurep(fun) && vec_ref(fun, CLO_KIND) == s_MACRO;
}

// Stores value into the place (HEAD arg ...) held in *cell, a protected cell of the caller's,
// which from here on holds the rest of the place while it is read: an argument form may cut the
// place. The caller keeps value protected too. An argument is protected only while a later one
// is evaluated or while the assignment may allocate.
void assign_place(Node** cell, Node* value) {
  Node* place = *cell;
  Node* name = place->pair.car;
  if (!symbolp(name)) form_match(SYMBOL, cell);  // its error
  Node*& rest = *cell;
  rest = place->pair.cdr;
  if (name == s_AREF) {
    Node* array;
    protect(&array);
    array = place_arg(ARRAY, &rest);
    Node* index = place_arg(FIXNUM, &rest);
    check_no_more(rest);
    int32_t i = fixval(index);  // indices are whole 32-bit values
    if (i < 0 || i >= vec_size(array)) lisp_error("index out of range", index);
    vec_set(array, i, value);
    unprotect();
  } else if (name == s_GET) {
    Node* sym;
    Node* indicator;
    check_eval_room(2);
    protect(&sym);
    protect(&indicator);  // the new property's conses may collect
    sym = place_arg(SYMBOL, &rest);
    indicator = place_arg(SYMBOL, &rest);
    check_no_more(rest);
    put_property(sym, value, indicator);
    unprotect(2);
  } else if (name == s_SYMBOL_VALUE || name == s_SYMBOL_FUNCTION || name == s_SYMBOL_PLIST) {
    Node* sym = place_arg(SYMBOL, &rest);
    check_no_more(rest);
    if (name == s_SYMBOL_VALUE)
      set_sym_value(sym, value);
    else if (name == s_SYMBOL_FUNCTION)
      set_sym_function(sym, value);
    else
      set_sym_plist(sym, value);
  } else if (name == s_CAR || name == s_CDR) {
    Node* cons = place_arg(CONS, &rest);
    check_no_more(rest);
    if (name == s_CAR) {
      set_car(cons, value);
    } else {
      set_cdr(cons, value);
    }
  } else if (name == s_NTH) {
    Node* index;
    protect(&index);
    index = form_eval_match(FIXNUM, &rest);
    Node* list = form_eval_match(ANY_LIST, &rest);
    check_no_more(rest);
    int32_t i = fixval(index);  // indices are whole 32-bit values
    while (i > 0 && consp(list)) {
      list = cdr(list);
      --i;
    }
    if (i == 0 && consp(list)) set_car(list, value);  // a negative index changes nothing
    unprotect();
  } else {
    Node* fun = get_property(name, s_SETF_PROP);
    if (!fun) lisp_fail("bad place form");
    call_setf_function(fun, rest, value);
  }
}

// The value assigned to the place in *place, both held in protected cells: the place is
// expanded first when a macro may stand for it.
void assign_value(Node** place, Node* value) {
  if (consp(*place) && may_be_macro_call(*place)) *place = macroexpand_all(*place);
  if (symbolp(*place)) {
    set_env_value(*place, value);
  } else if (consp(*place)) {
    assign_place(place, value);
  } else {
    lisp_fail("bad place form");
  }
}

// The places (AREF array-form index-form), (CAR form) and (CDR form), as assign_place takes
// them: the same evaluations in the same order, the same errors with the same values. For AREF
// a protected cell holds the rest of the place, then the array while the index is evaluated;
// the caller protects the value.
void assign_aref(Node* place, Node* value) {
  Node* rest;
  protect(&rest);
  rest = place->pair.cdr;
  if (!consp(rest)) form_eval_match(ARRAY, &rest);  // its error
  Node* array = eval(rest->pair.car);
  rest = rest->pair.cdr;
  if (!arrayp(array)) lisp_error("bad argument type", array);
  if (!consp(rest)) form_eval_match(FIXNUM, &rest);  // its error
  Node* index_form = rest->pair.car;
  Node* leftover = rest->pair.cdr;
  rest = leftover ? leftover : array;
  Node* held = array;
  if (leftover) protect_keep(&held);
  Node* index = eval(index_form);
  if (!fixnump(index)) lisp_error("bad argument type", index);
  if (leftover) lisp_error("too many arguments", leftover);
  int32_t i = fixval(index);  // indices are whole 32-bit values
  if (i < 0 || i >= vec_size(array)) lisp_error("index out of range", index);
  vec_set(array, i, value);
  unprotect();
}

void assign_car_or_cdr(Node* place, Node* value, bool car_place) {
  Node* rest = place->pair.cdr;
  if (!consp(rest)) form_eval_match(CONS, &rest);  // its error
  Node* cons_form = rest->pair.car;
  rest = rest->pair.cdr;
  if (rest) protect_keep(&rest);  // for "too many arguments", once the cons is taken
  Node* cons = eval(cons_form);
  if (!consp(cons)) lisp_error("bad argument type", cons);
  if (rest) lisp_error("too many arguments", rest);
  if (car_place)
    set_car(cons, value);
  else
    set_cdr(cons, value);
}

// (SETF place form) of one place that is a list. The place is in the frame, so nothing needs
// protecting while the value is computed; the value is protected from then on.
[[gnu::noinline]] Node* setf_list_place(Node* place, Node* form) {
  Node* value = eval(form);  // before anything in the place is evaluated
  protect_keep(&value);
  Node* name = place->pair.car;
  if (may_be_macro_call(place) || !(name == s_AREF || name == s_CAR || name == s_CDR)) {
    protect_keep(&place);
    assign_value(&place, value);
    unprotect();
  } else if (name == s_AREF) {
    assign_aref(place, value);
  } else {
    assign_car_or_cdr(place, value, name == s_CAR);
  }
  unprotect();
  return value;
}

}  // namespace

Node* builtin_setq() {
  Node* value = NIL;
  while (more_args()) {
    Node* sym = next_symbol();
    value = eval(next_arg());
    set_env_value(sym, value);
  }
  return value;
}

// All values are computed first; the assignments then run in the reverse of the source order,
// so of two pairs for one symbol the first one's value remains.
Node* builtin_psetq() {
  Node* pairs;
  Node* value;
  check_eval_room(2);
  protect(&pairs);
  protect(&value);
  while (more_args()) {
    Node* sym = next_symbol();
    value = eval(next_arg());
    Node* pair = make_cons(sym, value);
    pairs = make_cons(pair, pairs);
  }
  for (Node* p = pairs; p; p = cdr(p)) set_env_value(car(car(p)), cdr(car(p)));
  unprotect(2);
  return value;
}

Node* builtin_setf() {
  if (arg_count == 2) {  // one place, which needs no cell while the value is computed
    Node* place = arg_cursor[0];
    Node* form = arg_cursor[1];
    if (symbolp(place)) {
      arg_cursor += 2;
      arg_count = 0;
      Node* value = eval(form);
      set_env_value(place, value);
      return value;
    }
    if (consp(place)) {
      arg_cursor += 2;
      arg_count = 0;
      return setf_list_place(place, form);
    }
  }
  Node* place;
  Node* value;
  check_eval_room(2);
  protect(&place);
  protect(&value);
  while (more_args()) {
    place = next_arg();
    value = eval(next_arg());  // before anything in the place is evaluated
    assign_value(&place, value);
  }
  unprotect(2);
  return value;
}
