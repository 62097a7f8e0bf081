// Stream built-ins: READ, PRINT, PRIN1, PRINC, TERPRI, READ-CHAR, READ-BYTE, PEEK-CHAR,
// WRITE-CHAR, WRITE-BYTE and READ-LINE.
//
// An absent stream argument means the current value of *STANDARD-INPUT* or *STANDARD-OUTPUT*;
// an explicit NIL is the null stream. The stream in use is protected in every built-in: a
// default one is held only by its symbol, and Lisp code (a read macro, a *GC-HOOK*, a break
// loop entered from the console's break keys) may set the symbol while the built-in runs.
#include <cstring>

#include "eval/errors.h"
#include "memory/alloc.h"
#include "streams/stream.h"
#include "symbols/args.h"
#include "symbols/builtin_list.h"
#include "symbols/system_symbols.h"
#include "syntax/printer.h"
#include "syntax/reader.h"

namespace {

Node* input_stream_arg() { return more_args() ? get_stream_arg() : stdin_stream(); }
Node* output_stream_arg() { return more_args() ? get_stream_arg() : stdout_stream(); }

bool host_white_space(int c) { return (c >= 9 && c <= 13) || c == 32; }

// PRINT, PRIN1 and PRINC: value [stream].
Node* print_builtin(bool escapes, bool newline) {
  Node* value = next_arg();
  Node* stream = output_stream_arg();
  last_arg();
  protect_keep(&stream);
  print_value(stream, value, escapes);
  if (newline) print_newline(stream);
  unprotect();
  return value;
}

// READ-CHAR and READ-BYTE: the next code from [stream], or -1 at end of file.
int read_code() {
  Node* stream = input_stream_arg();
  last_arg();
  protect_keep(&stream);
  int c = stream_get_char(stream);
  unprotect();
  return c;
}

// READ-LINE's result grows in a string whose capacity doubles, so a line of any length costs
// linear time. used counts the bytes held; the capacity is the string's length.
void append_to_line(Node** line, int32_t* used, const char* bytes, int32_t n) {
  int32_t capacity = *line ? str_len(*line) : 0;
  int64_t needed = static_cast<int64_t>(*used) + n;
  if (needed > capacity) {
    constexpr int64_t LIMIT = MAX_STRING_SIZE - 1;  // text bytes of the largest string
    if (needed > LIMIT) lisp_fail("insufficient string space");
    int64_t wanted = 2 * static_cast<int64_t>(capacity);
    if (wanted < needed) wanted = needed;
    if (wanted > LIMIT) wanted = LIMIT;
    Node* grown = new_string(static_cast<int32_t>(wanted) + 1);  // *line is the caller's root
    if (*used > 0) memcpy(str_bytes(grown), str_text(*line), static_cast<size_t>(*used));
    *line = grown;
  }
  memcpy(str_bytes(*line) + *used, bytes, static_cast<size_t>(n));
  *used += n;
}

}  // namespace

// READ [stream [eof-value [recursive-p]]]
Node* builtin_read() {
  Node* stream = input_stream_arg();
  Node* eof_value = more_args() ? next_arg() : NIL;
  if (more_args()) next_arg();  // recursive-p has no effect
  last_arg();
  Node* value;
  protect_keep(&stream);
  protect(&value);
  if (!read_expression(stream, &value)) value = eof_value;
  unprotect(2);
  return value;
}

Node* builtin_print() { return print_builtin(true, true); }
Node* builtin_prin1() { return print_builtin(true, false); }
Node* builtin_princ() { return print_builtin(false, false); }

// TERPRI [stream]
Node* builtin_terpri() {
  Node* stream = output_stream_arg();
  last_arg();
  protect_keep(&stream);
  print_newline(stream);
  unprotect();
  return NIL;
}

// READ-CHAR [stream]
Node* builtin_read_char() {
  int c = read_code();
  return c < 0 ? NIL : char_node(c);
}

// READ-BYTE [stream]
Node* builtin_read_byte() {
  int c = read_code();
  return c < 0 ? NIL : small_fixnum(c);
}

// PEEK-CHAR [skip-flag [stream]]
Node* builtin_peek_char() {
  Node* skip = more_args() ? next_arg() : NIL;
  Node* stream = input_stream_arg();
  last_arg();
  protect_keep(&stream);
  int c = stream_peek_char(stream);
  if (skip) {
    while (host_white_space(c)) {
      stream_get_char(stream);
      c = stream_peek_char(stream);
    }
  }
  unprotect();
  return c < 0 ? NIL : char_node(c);
}

// WRITE-CHAR character [stream]
Node* builtin_write_char() {
  Node* ch = next_char();
  Node* stream = output_stream_arg();
  last_arg();
  protect_keep(&stream);
  stream_put_char(stream, char_code(ch));
  unprotect();
  return ch;
}

// WRITE-BYTE fixnum [stream]: a string stream holds CHARACTERs, so it refuses a value outside
// 0..255; a file or the console takes the low 8 bits.
Node* builtin_write_byte() {
  Node* n = next_fixnum();
  Node* stream = output_stream_arg();
  last_arg();
  int32_t value = fixval(n);
  if (unnamed_streamp(stream) && (value < 0 || value > 255))
    lisp_error("character code out of range", n);
  protect_keep(&stream);
  stream_put_char(stream, value & 0xFF);
  unprotect();
  return n;
}

// READ-LINE [stream]: the characters up to the next line feed, which is consumed and not kept.
// Zero bytes are kept like any other; the string's length counts them.
Node* builtin_read_line() {
  constexpr int32_t CHUNK = 100;
  Node* stream = input_stream_arg();
  last_arg();
  Node* line;
  protect_keep(&stream);
  protect(&line);
  char chunk[CHUNK];
  int32_t in_chunk = 0;
  int32_t used = 0;
  bool any = false;
  int c;
  while ((c = stream_get_char(stream)) != -1 && c != '\n') {
    any = true;
    chunk[in_chunk++] = static_cast<char>(c);
    if (in_chunk == CHUNK) {
      append_to_line(&line, &used, chunk, in_chunk);
      in_chunk = 0;
    }
  }
  Node* result = NIL;
  if (c == '\n' || any) {
    if (!line) {
      result = make_string_n(chunk, in_chunk);
    } else {
      append_to_line(&line, &used, chunk, in_chunk);
      result = make_string_n(str_text(line), used);
    }
  }
  unprotect(2);
  return result;
}
