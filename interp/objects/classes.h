// Classes: the layout of a class object, its message entries, the instance and class variables
// that method bodies see, and the building of the classes OBJECT and CLASS.
//
// An object is an OBJECT node whose element 0 is its class and whose elements 1..n are its
// instance variables, the superclasses' first. A class is an object with (at least) the seven
// instance variables of CLASS, at the positions below (element = position + 1).
//
// Classes are ordinary data that methods of CLASS can assign to, so nothing here trusts them:
// a field that is missing reads as NIL, counts are checked before use, and every walk of a
// superclass chain or a message list stops when the program has made it circular.
#pragma once

#include <cstdint>

#include "memory/node.h"

enum ClassPosition {
  CLASS_MESSAGES = 0,  // (selector . method) entries, newest first
  CLASS_IVARS = 1,     // the class's own instance-variable names
  CLASS_CVARS = 2,     // class-variable names, or NIL
  CLASS_CVALS = 3,     // ARRAY of their values, or NIL
  CLASS_SUPERCLASS = 4,
  CLASS_IVARCNT = 5,    // FIXNUM: own instance variables
  CLASS_IVARTOTAL = 6,  // FIXNUM: own plus the superclass's IVARTOTAL
  CLASS_FIELDS = 7,
};

// True for an object that has all the fields of a class.
inline bool class_shaped(const Node* n) { return objectp(n) && n->vec.size > CLASS_FIELDS; }
// A field of a class; NIL when cls is not an object or lacks the field.
inline Node* class_field(const Node* cls, int position) {
  return objectp(cls) && cls->vec.size > position + 1 ? cls->vec.data[position + 1] : NIL;
}
inline void set_class_field(Node* cls, int position, Node* value) {
  cls->vec.data[position + 1] = value;  // callers check class_shaped first
}
// The class of an object (element 0), NIL for anything else.
inline Node* class_of(const Node* n) {
  return objectp(n) && n->vec.size > 0 ? n->vec.data[0] : NIL;
}

// Stops a walk along a chain that the program may have made circular: seen is true once the
// walk meets a node again. It keeps one marked node and moves the mark at every power of two
// steps (Brent), so a cycle is noticed within about twice the chain's length, for the price of
// a comparison and a count per step.
class CycleGuard {
 public:
  bool seen(const Node* n) {
    if (n == mark_) return true;
    if (++steps_ == power_) {
      mark_ = n;
      power_ *= 2;
      steps_ = 0;
    }
    return false;
  }

 private:
  const Node* mark_ = nullptr;
  int64_t power_ = 1;
  int64_t steps_ = 0;
};

// IVARCNT or IVARTOTAL of a class; "bad value for instance variable count" unless a fixnum.
[[noreturn]] void bad_ivar_count();
inline int32_t ivar_count(const Node* cls, int position) {
  Node* n = class_field(cls, position);
  if (!fixnump(n)) bad_ivar_count();
  return fixval(n);
}
// The entry of the selector in the class's MESSAGES, made (with NIL as its method) when the
// class has none. cls must be class_shaped.
Node* enter_message(Node* cls, Node* selector);

// The variables of an OBJECT frame, whose binding list is (object . class).
bool object_var_value(Node* pair, Node* sym, Node** value);
bool set_object_var_value(Node* pair, Node* sym, Node* value);

void init_classes();         // CLASS and OBJECT with their built-in methods, in a fresh workspace
void init_object_symbols();  // object_class and class_class from the values of OBJECT and CLASS
