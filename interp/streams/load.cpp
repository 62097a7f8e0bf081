// The loader behind LOAD, "init.lsp" and the command-line files.
#include "streams/load.h"

#include <cstring>

#include "eval/context.h"
#include "eval/errors.h"
#include "eval/eval.h"
#include "host/files.h"
#include "memory/alloc.h"
#include "streams/stream.h"
#include "symbols/args.h"
#include "symbols/builtin_list.h"
#include "symbols/system_symbols.h"
#include "syntax/reader.h"

namespace {

// The name with ".lsp" appended, in a new STRING, so that a name of any length fits.
Node* name_with_extension(const char* name) {
  size_t len = strlen(name);
  if (len > static_cast<size_t>(INT32_MAX) - 8) lisp_fail("insufficient string space");
  Node* full = new_string(static_cast<int32_t>(len) + 5);
  memcpy(str_bytes(full), name, len);
  memcpy(str_bytes(full) + len, ".lsp", 5);
  return full;
}

}  // namespace

// The error frame receives errors offered to ERRSETs; its tag T has the report printed there.
// A transfer that passes the frame for an outer one (TOP-LEVEL, CLEAN-UP, THROW) leaves the
// file open, and the collector closes it with the unreachable stream.
bool load_file(const char* name, bool verbose, bool print) {
  return load_file(name, strlen(name), verbose, print);
}

bool load_file(const char* name, size_t length, bool verbose, bool print) {
  if (strlen(name) != length) return false;  // a zero byte inside cannot name a file
  Node* full_name;
  Node* stream;
  Node* expr;
  protect(&full_name);
  protect(&stream);
  protect(&expr);
  const char* used = name;
  if (needs_extension(name)) {
    full_name = name_with_extension(name);
    used = str_text(full_name);
  }
  stream = make_file_stream(nullptr);
  FILE* file = open_stream_file(used, strlen(used), "r");
  if (!file) {
    unprotect(3);
    return false;
  }
  stream->stream.file = file;
  if (verbose) {
    text_to_stdout("; loading \"");
    text_to_stdout(used);
    text_to_stdout("\"\n");
  }
  volatile bool complete = false;
  ContextFrame frame;
  begin_context(&frame, CTX_ERROR, s_T);
  if (RESUME_POINT(frame) == 0) {
    while (read_expression(stream, &expr)) {
      expr = eval(expr);
      if (print) print_to_stdout(expr);
    }
    complete = true;
  }
  end_context(&frame);
  close_file(stream->stream.file);
  stream->stream.file = nullptr;
  unprotect(3);
  return complete;
}

// LOAD name [:VERBOSE flag] [:PRINT flag]; arguments after the keywords are ignored.
Node* builtin_load() {
  Node* name = get_filename_arg();
  protect_keep(&name);
  bool verbose = true;
  bool print = false;
  Node* value;
  if (get_keyword_arg(k_VERBOSE, &value)) verbose = value != NIL;
  if (get_keyword_arg(k_PRINT, &value)) print = value != NIL;
  bool loaded = load_file(str_text(name), static_cast<size_t>(str_len(name)), verbose, print);
  unprotect();
  return lisp_bool(loaded);
}
