// Core built-ins: evaluation and application, macro expansion, predicates, equality, arrays.
#include "builtins/frame_call.h"
#include "eval/errors.h"
#include "eval/eval.h"
#include "symbols/args.h"
#include "symbols/builtin_list.h"
#include "symbols/symbol_table.h"
#include "symbols/system_symbols.h"

Node* builtin_eval() {
  Node* form = next_arg();
  last_arg();
  return eval(form);
}

namespace {
// Out of line, so that the native frame of FUNCALL or APPLY is gone (a tail call) before
// the callee's begins: a recursion through them stacks up only this small frame per level.
[[gnu::noinline]] Node* apply_called_frame(Node** frame, int count, Node** outer) {
  return apply_current_frame(frame, count, outer);
}
}  // namespace

Node* builtin_apply() {
  Node* fun = next_arg();
  Node* list = next_list();
  last_arg();
  // Both pointers are taken before push_args() builds the new frame: frame marks where it starts
  // and outer keeps the caller's frame.
  Node** frame = arg_sp;
  Node** outer = frame_ptr;
  int count = push_args(fun, list);
  return apply_called_frame(frame, count, outer);
}

Node* builtin_funcall() {
  Node* fun = next_arg();
  // The frame is opened before any argument is pushed, so the arguments land in it in call order.
  // The count leaves out the function: (FUNCALL f 1 2) gives 2.
  Node** frame = begin_frame(fun);
  int count = 0;
  while (more_args()) {
    arg_push(next_arg());
    ++count;
  }
  // Read before finish_frame(), while frame_ptr still belongs to the caller.
  Node** outer = frame_ptr;
  finish_frame(frame, count);
  return apply_called_frame(frame, count, outer);
}

namespace {

// One expansion step when the form's head names a global function that is a macro.
bool expand_once(Node** form) {
  Node* f = *form;
  // The order matters: car() is taken only of a cons, and the function cell is read only from a
  // symbol. An unbound head returns here, so lookup_function() is not asked for a function that
  // does not exist.
  if (!consp(f) || !symbolp(car(f)) || sym_function(car(f)) == unbound_marker) return false;
  Node* fun = lookup_function(car(f));
  return macroexpand_step(fun, cdr(f), form);
}

}  // namespace

Node* builtin_macroexpand() {
  Node* form = next_arg();
  last_arg();
  return macroexpand_all(form);
}

Node* builtin_macroexpand_1() {
  Node* form;
  // Keeps form registered with the collector while the expansion is built and stored through its
  // address; each protect() needs its unprotect().
  protect(&form);
  form = next_arg();
  last_arg();
  // The outcome is not needed: if the head is no macro, form is unchanged and is returned as it
  // came.
  expand_once(&form);
  unprotect();
  return form;
}

// The test is pasted into the body and sees the argument as x. NIL is the null pointer, which is
// why builtin_null tests !x and builtin_symbolp checks for it before calling symbolp().
#define TYPE_PREDICATE(routine, test) \
  Node* routine() {                   \
    Node* x = next_arg();             \
    last_arg();                       \
    return lisp_bool(test);           \
  }

TYPE_PREDICATE(builtin_atom, !consp(x))
TYPE_PREDICATE(builtin_symbolp, !x || symbolp(x))
TYPE_PREDICATE(builtin_numberp, numberp(x))
TYPE_PREDICATE(builtin_integerp, fixnump(x))
TYPE_PREDICATE(builtin_floatp, flonump(x))
TYPE_PREDICATE(builtin_characterp, charp(x))
TYPE_PREDICATE(builtin_stringp, stringp(x))
TYPE_PREDICATE(builtin_arrayp, arrayp(x))
TYPE_PREDICATE(builtin_streamp, file_streamp(x) || unnamed_streamp(x))
TYPE_PREDICATE(builtin_objectp, objectp(x))
TYPE_PREDICATE(builtin_null, !x)
TYPE_PREDICATE(builtin_listp, listp(x))
TYPE_PREDICATE(builtin_consp, consp(x))

Node* builtin_endp() {
  // Fetched as a list, unlike in builtin_null, which accepts an argument of any type.
  Node* x = next_list();
  last_arg();
  return lisp_bool(!x);
}

Node* builtin_boundp() {
  Node* s = next_symbol();
  last_arg();
  // A symbol whose value is NIL is still bound; only the marker means unbound.
  return lisp_bool(sym_value(s) != unbound_marker);
}

Node* builtin_fboundp() {
  Node* s = next_symbol();
  last_arg();
  return lisp_bool(sym_function(s) != unbound_marker);
}

Node* builtin_eq() {
  Node* a = next_arg();
  Node* b = next_arg();
  last_arg();
  // Compares node addresses, not contents.
  return lisp_bool(a == b);
}

Node* builtin_eql() {
  Node* a = next_arg();
  Node* b = next_arg();
  last_arg();
  return lisp_bool(eql(a, b));
}

Node* builtin_equal() {
  Node* a = next_arg();
  Node* b = next_arg();
  last_arg();
  return lisp_bool(equal(a, b));
}

Node* builtin_make_array() {
  Node* size = next_fixnum();
  last_arg();
  // Zero is allowed and gives an empty array.
  if (fixval(size) < 0) lisp_error("bad array size", size);
  return new_vector(fixval(size));
}

Node* builtin_aref() {
  Node* array = next_array();
  Node* index = next_fixnum();
  last_arg();
  int32_t i = fixval(index);
  // Valid indices run from 0 to size - 1: an array of 3 accepts 0 to 2 and refuses 3 and -1 before
  // vec_ref() is reached.
  if (i < 0 || i >= vec_size(array)) lisp_error("array index out of bounds", index);
  return vec_ref(array, i);
}

Node* builtin_vector() {
  // The count is read before any argument is fetched, so there is one slot for each; a call
  // without arguments gives an empty vector.
  Node* v = new_vector(arg_count);
  for (int32_t i = 0; more_args(); ++i) vec_set(v, i, next_arg());
  return v;
}
