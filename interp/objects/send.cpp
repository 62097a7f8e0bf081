// Message sending: SEND, SEND-SUPER, the lookup and call of a method, and the :ISNEW that
// follows every :NEW.
//
// A method receives the receiver followed by the message arguments through the argument
// registers of the sending frame: the receiver is stored into the slot just below the unread
// arguments (in a SEND, the selector's), so no argument is copied. A built-in method runs on
// those registers directly and may leave them moved; a closure method leaves them as they are.
// The :ISNEW after a :NEW sees the registers as the :NEW left them.
#include "eval/context.h"
#include "eval/errors.h"
#include "eval/eval.h"
#include "memory/alloc.h"
#include "objects/classes.h"
#include "symbols/args.h"
#include "symbols/builtin_list.h"
#include "symbols/system_symbols.h"

namespace {

// The first entry for the selector along the superclass chain from cls, and the class that
// holds it; NIL when no class has one.
Node* find_message(Node* cls, Node* selector, Node** method_class) {
  CycleGuard classes;
  for (Node* c = cls; objectp(c) && !classes.seen(c); c = class_field(c, CLASS_SUPERCLASS)) {
    CycleGuard entries;
    for (Node* m = class_field(c, CLASS_MESSAGES); consp(m) && !entries.seen(m); m = m->pair.cdr) {
      Node* entry = m->pair.car;
      if (consp(entry) && entry->pair.car == selector) {
        *method_class = c;
        return entry;
      }
    }
  }
  return NIL;
}

// A closure method runs with the OBJECT frame (receiver . method class) in front of its
// captured environment, and its parameters (SELF first) in a frame of their own inside that.
Node* run_method(Node* receiver, Node* method_class, Node* closure) {
  Node* pair = make_cons(receiver, method_class);
  Node* env = make_cons(pair, vec_ref(closure, CLO_ENV));
  return call_closure_in(closure, arg_count, arg_cursor, env);
}

Node* call_method(Node* receiver, Node* method_class, Node* method) {
  if (method) {
    if (method->type == SUBR) return method->subr.handler();
    if (method->type == CLOSURE && vec_ref(method, CLO_KIND) == s_LAMBDA)
      return run_method(receiver, method_class, method);
  }
  lisp_error("bad method", method);
}

// The method with the receiver in front of the unread arguments when no slot of the current
// frame lies below them: only the :ISNEW after a closure :NEW sent by SEND-SUPER, whose
// registers start at the frame's first argument, gets here. The slot below would be the
// frame's count, which the backtrace reads, so the method gets a frame of its own holding the
// receiver and the same arguments.
Node* call_method_in_new_frame(Node* receiver, Node* method_class, Node* method) {
  Node** saved_cursor = arg_cursor;
  int saved_count = arg_count;
  Node** frame = begin_frame(method);
  arg_push(receiver);
  for (int i = 0; i < saved_count; ++i) arg_push(saved_cursor[i]);
  finish_frame(frame, saved_count + 1);
  arg_cursor = frame + 3;
  arg_count = saved_count + 1;
  Node* value = call_method(receiver, method_class, method);
  pop_frame();
  arg_cursor = saved_cursor;
  arg_count = saved_count;
  return value;
}

Node* send_message(Node* receiver, Node* cls, Node* selector) {
  Node* found_in = NIL;
  Node* entry = find_message(cls, selector, &found_in);
  if (!entry) lisp_error("no method for this message", selector);
  Node* method;
  Node* method_class;
  check_eval_room(2);
  protect(&method);  // the running body may replace the method in its entry
  protect(&method_class);
  method = cdr(entry);
  method_class = found_in;
  Node* value;
  if (arg_cursor > frame_ptr + 3) {
    *--arg_cursor = receiver;  // in a SEND, over the selector
    ++arg_count;
    value = call_method(receiver, method_class, method);
  } else {
    value = call_method_in_new_frame(receiver, method_class, method);
  }
  // A new instance is initialised with the arguments the :NEW left unread. A value that is
  // not an object has no class, so no :ISNEW is found for it.
  if (selector == k_NEW && value) {
    method = value;  // the cell keeps the new instance alive
    send_message(value, class_of(value), k_ISNEW);
  }
  unprotect(2);
  return value;
}

// The OBJECT frame of the innermost running method: the first frame of the variable
// environment whose binding list is (object . class).
Node* method_frame() {
  Node* frame = var_env;
  while (frame) {
    if (binding_frame_node(frame)) {  // the parameters of the method
      const BindingFrame* f = binding_frame_of(frame);
      frame = f->materialized ? f->materialized : f->outer;
      continue;
    }
    if (!consp(frame)) break;
    Node* bindings = car(frame);
    if (consp(bindings) && objectp(car(bindings))) return bindings;
    frame = cdr(frame);
  }
  return NIL;
}

}  // namespace

// SEND object selector args...: the arguments after the selector stay unread for the method.
Node* builtin_send() {
  Node* receiver = next_arg_of_type<objectp>();
  Node* selector = next_symbol();
  return send_message(receiver, class_of(receiver), selector);
}

// SEND-SUPER selector args...: the running method's receiver, looked up from the superclass of
// the class where that method was found.
Node* builtin_send_super() {
  Node* pair = method_frame();
  if (!pair) lisp_fail("not in a method");
  Node* selector = next_symbol();
  return send_message(car(pair), class_field(cdr(pair), CLASS_SUPERCLASS), selector);
}
