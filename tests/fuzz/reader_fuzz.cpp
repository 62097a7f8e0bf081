// Fuzz target for the reader: arbitrary bytes are put into a string stream and read as
// expressions until end of file, and each value read is printed to NIL in both styles. Errors
// land in a frame of our own and reading goes on after them, as at the top level; neither the
// reader nor the printer may crash, overrun a buffer or leak.
#include <cstddef>
#include <cstdint>

#include "eval/context.h"
#include "eval/errors.h"
#include "eval/eval.h"
#include "fresh_workspace.h"
#include "memory/alloc.h"
#include "streams/stream.h"
#include "symbols/system_symbols.h"
#include "symbols/toplevel.h"
#include "syntax/printer.h"
#include "syntax/reader.h"

namespace {

// Globals rather than locals: they are read after a transfer lands at the resumption point.
Node* input = NIL;
Node* value = NIL;
ContextFrame frame;

void start_interpreter() {
  start_fresh_workspace();
  set_sym_value(s_BREAKENABLE, NIL);   // errors are reported and abandoned, never a break loop
  set_sym_value(s_ERROR_OUTPUT, NIL);  // and reported to nowhere
  set_sym_value(s_DEBUG_IO, NIL);
  set_sym_value(s_TRACE_OUTPUT, NIL);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool started = false;
  if (!started) {
    start_interpreter();
    started = true;
  }
  reset_stacks();
  check_eval_room(2);
  protect(&input);
  protect(&value);
  input = make_unnamed_stream();
  for (size_t i = 0; i < size; ++i) stream_put_char(input, data[i]);
  begin_context(&frame, CTX_TOP_LEVEL, NIL);
  RESUME_POINT(frame);  // after an error, reading goes on with what is left of the input
  while (read_expression(input, &value)) {
    flat_length(value, true);
    flat_length(value, false);
  }
  end_context(&frame);
  unprotect(2);
  return 0;
}
