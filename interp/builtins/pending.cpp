// Built-ins that are not implemented yet. Each signals "function not implemented"; a routine
// leaves this list when its family lands, so that none is forgotten.
#include "eval/errors.h"
#include "symbols/builtin_list.h"

#define PENDING(routine) \
  Node* routine() { lisp_fail("function not implemented"); }

PENDING(method_class_new)     // slot 10
PENDING(method_class_isnew)   // slot 11
PENDING(method_class_answer)  // slot 12
PENDING(method_object_isnew)  // slot 13
PENDING(method_object_class)  // slot 14
PENDING(method_object_show)   // slot 15
PENDING(builtin_send)         // SEND
PENDING(builtin_send_super)   // SEND-SUPER
