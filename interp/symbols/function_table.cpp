// The function table and the registration of the named built-ins.
#include "symbols/function_table.h"

#include "eval/errors.h"
#include "memory/alloc.h"
#include "symbols/builtin_list.h"
#include "symbols/symbol_table.h"
#include "symbols/system_symbols.h"

// Expands the FUNCTION_TABLE list into an array and installs each named entry as the function of
// the symbol with that name. The index of an entry is its slot, which is stored in the built-in's
// node and turned back into text by builtin_name. Registration interns names, so the symbol table
// must exist before register_builtins runs.
Node* builtin_reserved() { lisp_fail("function not implemented"); }

#define TABLE_ENTRY(slot, name, kind, routine) {name, kind, routine},
// Each expanded entry brings its own comma, so the closing null entry follows the macro directly.
const FunctionEntry function_table[FUNCTION_TABLE_SIZE + 1] = {
    FUNCTION_TABLE(TABLE_ENTRY){nullptr, 0, nullptr}};
#undef TABLE_ENTRY

const char* builtin_name(int slot) {
  // Indexed by slot for slots 0 to 15, and used when the table has no name there: slot 10 gives
  // ":NEW".
  static const char* const unnamed[] = {"read-macro-sharp",
                                        "read-macro-quote",
                                        "read-macro-string",
                                        "read-macro-backquote",
                                        "read-macro-comma",
                                        "read-macro-open",
                                        "read-macro-close",
                                        "read-macro-comment",
                                        "reserved",
                                        "reserved",
                                        ":NEW",
                                        ":ISNEW",
                                        ":ANSWER",
                                        ":ISNEW",
                                        ":CLASS",
                                        ":SHOW"};
  if (slot < 0 || slot >= FUNCTION_TABLE_SIZE) return "?";
  if (function_table[slot].name) return function_table[slot].name;
  if (slot < 16) return unnamed[slot];
  return "reserved";
}

namespace {

void register_builtin(const char* name, int kind, Builtin handler, int slot) {
  // sym needs no protection while make_subr allocates, because intern has linked it into
  // *OBARRAY*, which hangs from a collector root.
  Node* sym = intern(name);
  Node* subr = make_subr(handler, kind, slot);
  set_sym_function(sym, subr);
}

// Both symbols share one node, slot included, so the printed name is the original's. Giving CAR a
// new function later leaves FIRST as it was.
void install_synonym(const char* synonym, const char* original) {
  Node* fun = sym_function(intern(original));
  set_sym_function(intern(synonym), fun);
}

}  // namespace

void register_builtins() {
  // The null handler ends the walk, not a null name: unnamed slots lie among the others and are
  // only skipped.
  for (int slot = 0; function_table[slot].handler; ++slot)
    if (function_table[slot].name)
      register_builtin(function_table[slot].name, function_table[slot].kind,
                       function_table[slot].handler, slot);
  // The synonyms come after the loop because they copy functions that it installs.
  install_synonym("NOT", "NULL");
  install_synonym("FIRST", "CAR");
  install_synonym("SECOND", "CADR");
  install_synonym("THIRD", "CADDR");
  install_synonym("FOURTH", "CADDDR");
  install_synonym("REST", "CDR");
}
