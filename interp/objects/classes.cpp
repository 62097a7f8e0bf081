// Classes: message entries, instance and class variables of OBJECT frames, and the building of
// the classes CLASS and OBJECT.
#include "objects/classes.h"

#include <initializer_list>

#include "eval/errors.h"
#include "memory/alloc.h"
#include "symbols/function_table.h"
#include "symbols/symbol_table.h"
#include "symbols/system_symbols.h"

namespace {

// The cell of the instance or class variable sym seen from the OBJECT frame pair: the classes
// from the one where the running method was found up its superclass chain, each with its own
// instance variables (held by the receiver) and then its class variables (held by the class).
// The counts and the class-variable array may no longer fit the receiver (a method of CLASS
// can assign them), so a cell outside them is refused rather than read.
Node** object_var_cell(Node* pair, Node* sym) {
  Node* receiver = pair->pair.car;
  CycleGuard classes;
  for (Node* c = pair->pair.cdr; objectp(c);) {
    if (!class_shaped(c)) bad_ivar_count();  // its IVARTOTAL reads as NIL
    Node** field = c->vec.data + 1;
    Node* total_node = field[CLASS_IVARTOTAL];
    Node* own_node = field[CLASS_IVARCNT];
    if (!fixnump(total_node) || !fixnump(own_node)) bad_ivar_count();
    int64_t total = fixval(total_node);
    int64_t position = total - fixval(own_node);
    for (Node* names = field[CLASS_IVARS]; consp(names) && position < total;
         names = names->pair.cdr, ++position) {
      if (names->pair.car != sym) continue;
      if (position < 0 || position + 1 >= receiver->vec.size) bad_ivar_count();
      return &receiver->vec.data[position + 1];
    }
    if (Node* names = field[CLASS_CVARS]) {
      CycleGuard entries;
      for (int32_t i = 0; consp(names) && !entries.seen(names); names = names->pair.cdr, ++i) {
        if (names->pair.car != sym) continue;
        Node* values = field[CLASS_CVALS];
        if (!arrayp(values) || i >= values->vec.size)
          lisp_error("bad value for class variables", values);
        return &values->vec.data[i];
      }
    }
    c = field[CLASS_SUPERCLASS];
    if (classes.seen(c)) break;
  }
  return nullptr;
}

Node* make_class(const char* name, int32_t n) {
  Node* sym = intern(name);
  Node* cls = new_object(class_class, CLASS_FIELDS);  // class_class is a root
  set_sym_value(sym, cls);
  set_class_field(cls, CLASS_IVARCNT, make_fixnum(n));
  set_class_field(cls, CLASS_IVARTOTAL, make_fixnum(n));
  set_class_field(cls, CLASS_SUPERCLASS, object_class);  // a placeholder until init_classes sets it
  return cls;
}

// The method is a SUBR of its function-table slot, so that workspace images restore it.
void add_builtin_method(Node* cls, const char* name, int slot) {
  Node* selector = intern(name);
  Node* method;
  protect(&method);
  method = make_subr(function_table[slot].handler, function_table[slot].kind, slot);
  Node* entry = enter_message(cls, selector);
  set_cdr(entry, method);
  unprotect();
}

}  // namespace

void bad_ivar_count() { lisp_fail("bad value for instance variable count"); }

Node* enter_message(Node* cls, Node* selector) {
  CycleGuard guard;
  for (Node* m = class_field(cls, CLASS_MESSAGES); consp(m) && !guard.seen(m); m = cdr(m))
    if (consp(car(m)) && car(car(m)) == selector) return car(m);
  Node* entry = make_cons(selector, NIL);
  Node* messages = make_cons(entry, class_field(cls, CLASS_MESSAGES));  // keeps entry alive
  set_class_field(cls, CLASS_MESSAGES, messages);
  return entry;
}

bool object_var_value(Node* pair, Node* sym, Node** value) {
  Node** cell = object_var_cell(pair, sym);
  if (cell) *value = *cell;
  return cell != nullptr;
}

bool set_object_var_value(Node* pair, Node* sym, Node* value) {
  Node** cell = object_var_cell(pair, sym);
  if (cell) *cell = value;
  return cell != nullptr;
}

void init_classes() {
  class_class = object_class = NIL;
  class_class = make_class("CLASS", CLASS_FIELDS);
  class_class->vec.data[0] = class_class;  // the class of CLASS is CLASS
  object_class = make_class("OBJECT", 0);
  set_class_field(class_class, CLASS_SUPERCLASS, object_class);
  // Pushed last to first, so that the list reads in position order.
  for (const char* name :
       {"IVARTOTAL", "IVARCNT", "SUPERCLASS", "CVALS", "CVARS", "IVARS", "MESSAGES"}) {
    Node* names = make_cons(intern(name), class_field(class_class, CLASS_IVARS));
    set_class_field(class_class, CLASS_IVARS, names);
  }
  add_builtin_method(class_class, ":NEW", 10);
  add_builtin_method(class_class, ":ISNEW", 11);
  add_builtin_method(class_class, ":ANSWER", 12);
  set_class_field(object_class, CLASS_SUPERCLASS, NIL);
  add_builtin_method(object_class, ":ISNEW", 13);
  add_builtin_method(object_class, ":CLASS", 14);
  add_builtin_method(object_class, ":SHOW", 15);
}

void init_object_symbols() {
  object_class = sym_value(s_TYPE_OBJECT);
  class_class = sym_value(s_CLASS);
}
