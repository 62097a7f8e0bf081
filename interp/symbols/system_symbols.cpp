// The system symbols and the building of a fresh workspace.
#include "symbols/system_symbols.h"

#include <initializer_list>

#include "eval/eval.h"
#include "memory/alloc.h"
#include "memory/gc.h"
#include "objects/classes.h"
#include "symbols/function_table.h"
#include "symbols/symbol_table.h"
#include "syntax/reader.h"

// Creates the symbols that the C++ code refers to by variable and builds a new workspace around
// them. The SYSTEM_SYMBOLS list is expanded here twice, into the variables and into a table of
// their addresses and names, and setup_system_symbols walks that table to root and intern each
// one. The symbols must exist before the read table is built, because its entries are symbols such
// as k_CONSTITUENT.
#define DEFINE_SYSTEM_SYMBOL(var, name) Node* var = NIL;
SYSTEM_SYMBOLS(DEFINE_SYSTEM_SYMBOL)
#undef DEFINE_SYSTEM_SYMBOL

Node* s_CLASS = NIL;
Node* object_class = NIL;
Node* class_class = NIL;

namespace {

struct SystemSymbol {
  Node** ref;
  const char* name;
};

#define LIST_SYSTEM_SYMBOL(var, name) {&var, name},
const SystemSymbol system_symbols[] = {SYSTEM_SYMBOLS(LIST_SYSTEM_SYMBOL){&s_CLASS, "CLASS"}};
#undef LIST_SYSTEM_SYMBOL

// The console streams made at start, kept so that they can be given back without allocating.
Node* console_input = NIL;
Node* console_output = NIL;
Node* console_error = NIL;

struct StreamSymbol {
  Node** symbol;
  Node** stream;
};
const StreamSymbol standard_streams[] = {{&s_STANDARD_INPUT, &console_input},
                                         {&s_STANDARD_OUTPUT, &console_output},
                                         {&s_ERROR_OUTPUT, &console_error},
                                         {&s_DEBUG_IO, &console_error},
                                         {&s_TRACE_OUTPUT, &console_error}};

void reset_standard_streams() {
  // Rooted before the first stream is made, so a collection during a later allocation still finds
  // the earlier streams.
  for (Node** cell : {&console_input, &console_output, &console_error}) add_global_root(cell);
  console_input = make_file_stream(stdin);
  console_output = make_file_stream(stdout);
  console_error = make_file_stream(stderr);
  restore_console_streams();
}

}  // namespace

bool restore_console_streams() {
  bool changed = false;
  for (const StreamSymbol& s : standard_streams) {
    // Compares node identity: another stream on the same file still counts as a change.
    if (sym_value(*s.symbol) == *s.stream) continue;
    set_sym_value(*s.symbol, *s.stream);
    changed = true;
  }
  return changed;
}

void setup_system_symbols() {
  for (const SystemSymbol& s : system_symbols) add_global_root(s.ref);
  add_global_root(&object_class);
  add_global_root(&class_class);
  // *UNBOUND* heads the list, so unbound_marker is set before any later symbol is interned.
  for (const SystemSymbol& s : system_symbols) {
    *s.ref = intern(s.name);
    if (s.ref == &s_UNBOUND) {
      unbound_marker = s_UNBOUND;
      set_sym_value(s_UNBOUND, s_UNBOUND);  // made before the marker existed: NIL cells
    }
    if (s.ref == &s_T) set_sym_value(s_T, s_T);
  }
  locate_eval_cells();
  // Needs the loop above, since it stores through s_STANDARD_INPUT and the other stream symbols.
  reset_standard_streams();
  init_object_symbols();
}

void build_fresh_workspace() {
  unbound_marker = NIL;
  create_obarray();
  setup_system_symbols();
  init_read_table();
  init_classes();
  for (Node* sym : {s_EVALHOOK, s_APPLYHOOK, s_TRACELIST, s_TRACENABLE, s_TRACELIMIT, s_BREAKENABLE,
                    s_GC_FLAG, s_GC_HOOK})
    set_sym_value(sym, NIL);
  // print_fixnum and print_flonum fall back to these same formats when the user's value is
  // unusable.
  set_sym_value(s_INTEGER_FORMAT, make_string("%ld"));
  set_sym_value(s_FLOAT_FORMAT, make_string("%g"));
  set_sym_value(s_PRINT_CASE, k_UPCASE);
  register_builtins();
}
