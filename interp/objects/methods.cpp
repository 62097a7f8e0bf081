// The built-in methods: :NEW, :ISNEW and :ANSWER of CLASS; :ISNEW, :CLASS and :SHOW of OBJECT.
//
// Each reads the receiver as its first argument. Message sending calls them on the registers
// of the SEND frame, so every argument they read is held by that frame.
#include <cstdint>

#include "eval/errors.h"
#include "eval/eval.h"
#include "memory/alloc.h"
#include "objects/classes.h"
#include "streams/stream.h"
#include "symbols/args.h"
#include "symbols/builtin_list.h"
#include "symbols/system_symbols.h"
#include "syntax/printer.h"

namespace {

Node* next_object() { return next_arg_of_type<objectp>(); }

// A receiver whose class fields are stored into. The methods are reachable as values, so any
// object can arrive here; one too small to be a class is refused rather than written past.
Node* next_class() {
  Node* cls = next_object();
  if (!class_shaped(cls)) bad_arg_type(cls);
  return cls;
}

// The number of leading conses; a circular list is refused, as LENGTH refuses it.
int32_t leading_conses(Node* list) {
  CycleGuard guard;
  int32_t n = 0;
  for (; consp(list); list = cdr(list)) {
    if (guard.seen(list)) lisp_fail("bad argument");
    ++n;
  }
  return n;
}

// True when cls already stands among the first depth classes of the chain from start, so that
// a chain the program has made circular is shown once round.
bool earlier_in_chain(Node* start, Node* cls, int depth) {
  Node* c = start;
  for (int i = 0; i < depth && objectp(c); ++i, c = class_field(c, CLASS_SUPERCLASS))
    if (c == cls) return true;
  return false;
}

// One line per own instance variable of cls, read from the receiver.
void show_variables(Node* stream, Node* receiver, Node* cls) {
  int32_t total = ivar_count(cls, CLASS_IVARTOTAL);
  int32_t own = ivar_count(cls, CLASS_IVARCNT);
  int64_t position = static_cast<int64_t>(total) - own;
  Node* names;
  protect(&names);  // the console's break keys may run Lisp code that changes the class
  for (names = class_field(cls, CLASS_IVARS); consp(names) && position < total;
       names = cdr(names), ++position) {
    if (position < 0 || position + 1 >= receiver->vec.size) bad_ivar_count();
    print_text(stream, "  ");
    print_value(stream, car(names), true);
    print_text(stream, " = ");
    print_value(stream, receiver->vec.data[position + 1], true);
    print_newline(stream);
  }
  unprotect();
}

}  // namespace

// :NEW of CLASS reads only the receiver: the arguments after it are left for :ISNEW.
Node* method_class_new() {
  Node* cls = next_object();
  int32_t total = ivar_count(cls, CLASS_IVARTOTAL);
  if (total < 0) bad_ivar_count();
  if (total >= MAX_VECTOR_SIZE) lisp_fail("insufficient vector space");
  return new_object(cls, total);
}

// :ISNEW of CLASS: ivars [cvars [superclass]]. The fields are stored in order, so an error
// leaves the ones before it set.
Node* method_class_isnew() {
  Node* cls = next_class();
  Node* ivars = next_list();
  Node* cvars = more_args() ? next_list() : NIL;
  Node* super = more_args() ? next_object() : object_class;
  last_arg();
  set_class_field(cls, CLASS_IVARS, ivars);
  set_class_field(cls, CLASS_CVARS, cvars);
  Node* values = cvars ? new_vector(leading_conses(cvars)) : NIL;
  set_class_field(cls, CLASS_CVALS, values);
  set_class_field(cls, CLASS_SUPERCLASS, super);
  int32_t own = leading_conses(ivars);
  set_class_field(cls, CLASS_IVARCNT, make_fixnum(own));
  int64_t total = static_cast<int64_t>(own) + ivar_count(super, CLASS_IVARTOTAL);
  if (total > INT32_MAX || total < INT32_MIN) bad_ivar_count();
  set_class_field(cls, CLASS_IVARTOTAL, make_fixnum(static_cast<int32_t>(total)));
  return cls;
}

// :ANSWER of CLASS: selector, formal arguments, body. The method is closed over the global
// environment only. Its entry exists before the closure is made, so a bad lambda list leaves
// the entry with NIL as its method.
Node* method_class_answer() {
  Node* cls = next_class();
  Node* selector = next_symbol();
  Node* formals = next_list();
  Node* body = next_list();
  last_arg();
  Node* entry;
  Node* lambda_list;
  check_eval_room(2);
  protect(&entry);
  protect(&lambda_list);
  entry = enter_message(cls, selector);
  lambda_list = make_cons(s_SELF, formals);
  Node* method = make_closure(selector, s_LAMBDA, lambda_list, body, NIL, NIL);
  set_cdr(entry, method);
  unprotect(2);
  return cls;
}

Node* method_object_isnew() {
  Node* receiver = next_object();
  last_arg();
  return receiver;
}

Node* method_object_class() {
  Node* receiver = next_object();
  last_arg();
  return class_of(receiver);
}

// :SHOW of OBJECT [stream]: the receiver and its class, then the instance variables class by
// class from the receiver's own up the superclass chain.
Node* method_object_show() {
  Node* receiver = next_object();
  Node* stream = more_args() ? get_stream_arg() : stdout_stream();
  last_arg();
  Node* cls;
  check_eval_room(2);
  protect_keep(&stream);  // a default stream is held only by its symbol
  protect(&cls);
  print_text(stream, "Object is ");
  print_value(stream, receiver, true);
  print_text(stream, ", Class is ");
  print_value(stream, class_of(receiver), true);
  print_newline(stream);
  int depth = 0;
  for (cls = class_of(receiver); objectp(cls) && !earlier_in_chain(class_of(receiver), cls, depth);
       cls = class_field(cls, CLASS_SUPERCLASS), ++depth)
    show_variables(stream, receiver, cls);
  unprotect(2);
  return receiver;
}
