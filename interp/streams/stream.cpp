// The stream layer: get, unget, peek and put on NIL, file streams and string queues, and the
// printers to the standard stream symbols.
#include "streams/stream.h"

#include <initializer_list>

#include "eval/errors.h"
#include "host/console.h"
#include "host/files.h"
#include "memory/alloc.h"
#include "symbols/system_symbols.h"
#include "syntax/printer.h"

// Characters move one at a time between stream nodes and what backs them: nothing for NIL, a list
// of character nodes for an unnamed stream, a C file or the console for a file stream. Reading
// gives -1 at the end of input and takes a pushed-back character before asking the file. Writing
// to an unnamed stream appends to the list that reading consumes from the front. The printers look
// up the stream symbol's value when called, so a new binding takes effect at once.
int64_t output_count = 0;
int64_t input_count = 0;

bool console_file(FILE* f) { return f == stdin || f == stdout || f == stderr; }

namespace {

int file_get(Node* s) {
  FILE* f = s->stream.file;
  if (!f) return -1;  // a closed stream reads as end of file
  if (f == stdin || f == stderr) return console_get_char();
  return file_get_byte(f);
}

[[noreturn]] void bad_stream() { lisp_fail("bad stream"); }

// The next character, consumed.
int get_char(Node* s) {
  if (!s) return -1;
  if (s->type == UNNAMED_STREAM) {
    Node* head = s->pair.car;
    if (!head) return -1;
    if (!consp(head) || !charp(car(head))) bad_stream();
    s->pair.car = cdr(head);
    // The tail goes with the last cell; otherwise the next put would link its character behind a
    // consumed cell, where no read finds it.
    if (!s->pair.car) s->pair.cdr = NIL;
    return char_code(car(head));
  }
  if (s->type != FILE_STREAM) return -1;
  // Zero means nothing is held. A held -1 is returned once, and the read after it asks the file
  // again.
  if (int c = s->stream.saved_char) {
    s->stream.saved_char = 0;
    return c;
  }
  return file_get(s);
}

}  // namespace

int stream_get_char(Node* s) {
  int c = get_char(s);
  // Peeking goes through get_char instead, so a peeked character is counted only when it is
  // consumed.
  if (c >= 0) ++input_count;
  return c;
}

void stream_unget_char(Node* s, int c) {
  if (!s) return;
  if (s->type == UNNAMED_STREAM) {
    if (c < 0) return;
    protect_keep(&s);
    Node* cell = make_cons(char_node(c & 0xFF), NIL);
    unprotect();
    cell->pair.cdr = s->pair.car;  // read after the allocation, which may have run Lisp code
    // In an empty queue the pushed-back cell is also the last one, and later puts must append to
    // it.
    if (!s->pair.car) s->pair.cdr = cell;
    s->pair.car = cell;
    return;
  }
  if (s->type == FILE_STREAM) s->stream.saved_char = c;
}

int stream_peek_char(Node* s) {
  if (!s) return -1;
  if (s->type == UNNAMED_STREAM) {
    Node* head = s->pair.car;
    if (!head) return -1;
    if (!consp(head) || !charp(car(head))) bad_stream();
    return char_code(car(head));
  }
  int c = get_char(s);
  // At end of file this holds -1, so the next get reports the end without asking the file again.
  if (s->type == FILE_STREAM) s->stream.saved_char = c;
  return c;
}

void stream_put_char(Node* s, int c) {
  // Characters sent to NIL or to a closed stream count too.
  ++output_count;
  if (!s) return;
  c &= 0xFF;
  if (s->type == UNNAMED_STREAM) {
    protect_keep(&s);
    Node* cell = make_cons(char_node(c), NIL);
    unprotect();
    // Putting "a" then "b" into an empty queue makes the first cell both head and tail, then links
    // the second behind it.
    if (s->pair.cdr)
      set_cdr(s->pair.cdr, cell);
    else
      s->pair.car = cell;
    s->pair.cdr = cell;
    return;
  }
  if (s->type != FILE_STREAM) return;
  FILE* f = s->stream.file;
  if (!f) return;  // a closed stream discards
  if (f == stdout || f == stderr) {
    console_put_char(f, c);
  } else if (f != stdin) {
    file_put_byte(c, f);
  }
}

void stream_put_text(Node* s, const char* text) {
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
    stream_put_char(s, *p);
}

Node* stdout_stream() { return sym_value(s_STANDARD_OUTPUT); }
Node* stderr_stream() { return sym_value(s_ERROR_OUTPUT); }
Node* stdin_stream() { return sym_value(s_STANDARD_INPUT); }
Node* debug_stream() { return sym_value(s_DEBUG_IO); }

void print_to_stdout(Node* v) {
  print_value(stdout_stream(), v, true);
  print_newline(stdout_stream());
}
void text_to_stdout(const char* text) { print_text(stdout_stream(), text); }
void print_to_stderr(Node* v) {
  print_value(stderr_stream(), v, true);
  print_newline(stderr_stream());
}
void text_to_stderr(const char* text) { print_text(stderr_stream(), text); }
void print_to_debug(Node* v) {
  print_value(debug_stream(), v, true);
  print_newline(debug_stream());
}
void text_to_debug(const char* text) { print_text(debug_stream(), text); }
void print_to_trace(Node* v) { print_value(sym_value(s_TRACE_OUTPUT), v, true); }
void text_to_trace(const char* text) { print_text(sym_value(s_TRACE_OUTPUT), text); }
// A character pushed back into a console stream belongs to the line being dropped.
void flush_console_input() {
  console_flush_input();
  for (Node* s : {stdin_stream(), debug_stream()})
    if (file_streamp(s) && (s->stream.file == stdin || s->stream.file == stderr))
      s->stream.saved_char = 0;
}
