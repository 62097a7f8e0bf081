// The built-in function table: 302 slots whose numbers workspace images store, and the
// registration of the named ones as symbol functions.
#pragma once

#include "memory/node.h"

constexpr int FUNCTION_TABLE_SIZE = 302;

struct FunctionEntry {
  const char* name;  // null for unnamed slots
  int kind;          // SUBR or FSUBR
  Builtin handler;
};

extern const FunctionEntry function_table[FUNCTION_TABLE_SIZE + 1];  // ends with a null handler

// The name shown for a built-in in its printed form.
const char* builtin_name(int slot);
void register_builtins();  // every named slot, then the synonyms
