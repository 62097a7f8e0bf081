// Trace lines of traced calls.
#include "eval/eval.h"
#include "streams/stream.h"
#include "symbols/system_symbols.h"

bool traced(Node* name) {
  for (Node* p = sym_value(s_TRACELIST); consp(p); p = cdr(p))
    if (car(p) == name) return true;
  return false;
}

void trace_enter(Node* name, int count, Node** first) {
  for (int i = 0; i < trace_indent; ++i) text_to_trace(" ");
  ++trace_indent;
  text_to_trace("Entering: ");
  text_to_trace(sym_name(name));
  text_to_trace(", Argument list: (");
  for (int i = 0; i < count; ++i) {
    if (i) text_to_trace(" ");
    print_to_trace(first[i]);
  }
  text_to_trace(")\n");
}

void trace_exit(Node* name, Node* value) {
  --trace_indent;
  for (int i = 0; i < trace_indent; ++i) text_to_trace(" ");
  text_to_trace("Exiting: ");
  text_to_trace(sym_name(name));
  text_to_trace(", Value: ");
  print_to_trace(value);
  text_to_trace("\n");
}
