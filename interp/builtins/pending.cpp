// Built-ins that are not implemented yet. Each signals "function not implemented"; a routine
// leaves this list when its family lands, so that none is forgotten.
#include "eval/errors.h"
#include "symbols/builtin_list.h"

#define PENDING(routine) \
  Node* routine() { lisp_fail("function not implemented"); }

PENDING(builtin_save)     // SAVE
PENDING(builtin_restore)  // RESTORE
