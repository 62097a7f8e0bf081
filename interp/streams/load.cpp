// The loader.
#include "streams/load.h"

#include <cstdio>

#include "eval/context.h"
#include "eval/eval.h"
#include "memory/alloc.h"
#include "streams/stream.h"
#include "symbols/system_symbols.h"
#include "syntax/reader.h"

bool load_file(const char* name, bool verbose, bool print) {
  FILE* f = fopen(name, "r");
  if (!f) return false;
  Node* stream;
  Node* expr;
  protect(&stream);
  protect(&expr);
  stream = make_file_stream(f);
  if (verbose) {
    text_to_stdout("; loading \"");
    text_to_stdout(name);
    text_to_stdout("\"\n");
  }
  ContextFrame frame;
  begin_context(&frame, CTX_ERROR, s_T);
  bool ok = true;
  if (RESUME_POINT(frame)) {
    ok = false;
  } else {
    while (read_expression(stream, &expr)) {
      Node* value = eval(expr);
      if (print) print_to_stdout(value);
    }
  }
  end_context(&frame);
  if (stream->stream.file) fclose(stream->stream.file);
  stream->stream.file = nullptr;
  unprotect(2);
  return ok;
}
