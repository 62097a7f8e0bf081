// Stream built-ins for files: OPEN, CLOSE and DRIBBLE, which switches the transcript.
#include <cerrno>

#include "eval/errors.h"
#include "host/console.h"
#include "host/files.h"
#include "memory/alloc.h"
#include "memory/gc.h"
#include "streams/stream.h"
#include "symbols/args.h"
#include "symbols/builtin_list.h"
#include "symbols/system_symbols.h"

namespace {

FILE* open_name(Node* name, const char* mode) {
  return open_stream_file(str_text(name), static_cast<size_t>(str_len(name)), mode);
}

}  // namespace

// The process may have no file left to open while streams that nothing reaches still hold
// theirs until a collection closes them; so a refusal for that reason is tried once more
// after a collection. Callers keep their nodes protected across it.
FILE* open_stream_file(const char* name, size_t length, const char* mode) {
  FILE* f = open_named_file(name, length, mode);
  if (!f && (errno == EMFILE || errno == ENFILE)) {
    collect_garbage();
    f = open_named_file(name, length, mode);
  }
  return f;
}

// OPEN name [:DIRECTION :INPUT or :OUTPUT]; arguments after these are ignored. NIL when the
// file cannot be opened. The stream node is made before the file is opened, so that a
// collection it starts cannot find an open file without its node.
Node* builtin_open() {
  Node* name = get_filename_arg();
  Node* direction = k_INPUT;
  get_keyword_arg(k_DIRECTION, &direction);
  if (direction != k_INPUT && direction != k_OUTPUT) lisp_error("bad direction", direction);
  Node* stream;
  protect_keep(&name);
  protect(&stream);
  stream = make_file_stream(nullptr);
  FILE* file = open_name(name, direction == k_INPUT ? "r" : "w");
  unprotect(2);
  if (!file) return NIL;
  stream->stream.file = file;
  return stream;
}

// CLOSE file-stream. A stream on one of the process's standard handles is marked closed, but
// the handle itself stays open: the console is not the program's to lose.
Node* builtin_close() {
  Node* stream = next_arg();
  last_arg();
  if (!file_streamp(stream)) bad_arg_type(stream);
  FILE* file = stream->stream.file;
  if (!file) lisp_fail("file not open");
  stream->stream.file = nullptr;
  stream->stream.saved_char = 0;
  if (console_file(file))
    console_flush_output();
  else
    close_file(file);
  return NIL;
}

// DRIBBLE [name]: closes the transcript, then opens the named file as the new one.
Node* builtin_dribble() {
  Node* name = more_args() ? get_filename_arg() : NIL;
  last_arg();
  if (transcript_file) close_file(transcript_file);
  transcript_file = name ? open_name(name, "w") : nullptr;
  return lisp_bool(transcript_file != nullptr);
}
