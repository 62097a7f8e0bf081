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
Node** object_var_cell(Node* pair, Node* sym) {
  Node* receiver = car(pair);
  CycleGuard guard;
  for (Node* c = cdr(pair); objectp(c) && !guard.seen(c); c = class_field(c, CLASS_SUPERCLASS)) {
    int32_t total = ivar_count(c, CLASS_IVARTOTAL);
    int32_t own = ivar_count(c, CLASS_IVARCNT);
    int64_t position = static_cast<int64_t>(total) - own;
    for (Node* names = class_field(c, CLASS_IVARS); consp(names) && position < total;
         names = cdr(names), ++position) {
      if (car(names) != sym) continue;
      // The counts may have changed since the receiver was made (a class sent :ISNEW again).
      if (position < 0 || position + 1 >= receiver->vec.size)
        lisp_fail("bad value for instance variable count");
      return &receiver->vec.data[position + 1];
    }
    Node* values = class_field(c, CLASS_CVALS);
    int32_t size = arrayp(values) ? values->vec.size : 0;
    int32_t i = 0;
    for (Node* names = class_field(c, CLASS_CVARS); consp(names) && i <= size;
         names = cdr(names), ++i) {
      if (car(names) != sym) continue;
      if (i == size) lisp_error("bad value for class variables", values);
      return &values->vec.data[i];
    }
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

int32_t ivar_count(Node* cls, int position) {
  Node* n = class_field(cls, position);
  if (!fixnump(n)) lisp_fail("bad value for instance variable count");
  return fixval(n);
}

Node* enter_message(Node* cls, Node* selector) {
  CycleGuard guard;
  for (Node* m = class_field(cls, CLASS_MESSAGES); consp(m) && !guard.seen(m); m = cdr(m))
    if (consp(car(m)) && car(car(m)) == selector) return car(m);
  Node* entry = make_cons(selector, NIL);
  Node* messages = make_cons(entry, class_field(cls, CLASS_MESSAGES));  // keeps entry alive
  set_class_field(cls, CLASS_MESSAGES, messages);
  return entry;
}

Node* find_message(Node* cls, Node* selector, Node** method_class) {
  CycleGuard classes;
  for (Node* c = cls; objectp(c) && !classes.seen(c); c = class_field(c, CLASS_SUPERCLASS)) {
    CycleGuard entries;
    for (Node* m = class_field(c, CLASS_MESSAGES); consp(m) && !entries.seen(m); m = cdr(m)) {
      Node* entry = car(m);
      if (consp(entry) && car(entry) == selector) {
        *method_class = c;
        return entry;
      }
    }
  }
  return NIL;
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
