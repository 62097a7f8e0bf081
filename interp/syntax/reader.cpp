// The reader: items, tokens and numbers, lists and vectors, and the eight built-in read macros
// that the initial read table names.
//
// All recursion of the reader goes through apply_read_macro, which builds an argument frame, so
// the ArgStack bounds the nesting of lists, vectors and quoted forms; read_item and read_list
// check the native stack as well.
//
// Characters are looked at with stream_peek_char where the reader would get a character and
// push it back at once: for a FILE-STREAM both leave the character in saved_char, and for an
// UNNAMED-STREAM peeking leaves the queue as it was without consing a new head.
#include "syntax/reader.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "eval/errors.h"
#include "eval/eval.h"
#include "memory/alloc.h"
#include "streams/stream.h"
#include "symbols/args.h"
#include "symbols/builtin_list.h"
#include "symbols/symbol_table.h"
#include "symbols/system_symbols.h"

char scratch_buffer[SCRATCH_SIZE + 1];

namespace {

// A token copied out of scratch_buffer: interning and making symbols allocate, and Lisp code
// run by a collection (*GC-HOOK*) may read and so reuse scratch_buffer.
using TokenText = char[SCRATCH_SIZE + 1];

bool host_white(int c) { return c == 32 || (c >= 9 && c <= 13); }
bool is_digit(int c) { return c >= '0' && c <= '9'; }
bool is_octal(int c) { return c >= '0' && c <= '7'; }
int upcase(int c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }

[[noreturn]] void fail_unexpected_eof(Node* stream) {
  stream_get_char(stream);  // consumes an end of file that an earlier push-back left
  lisp_fail("unexpected EOF");
}

int get_char_required(Node* stream) {
  int c = stream_get_char(stream);
  if (c < 0) fail_unexpected_eof(stream);
  return c;
}

// Skips host white space (vertical tab included, although the table does not count it) and
// returns the next character, or -1, without consuming it.
int peek_nonblank(Node* stream) {
  for (;;) {
    int c = stream_peek_char(stream);
    if (c < 0 || !host_white(c)) return c;
    stream_get_char(stream);
  }
}

bool token_constituent(Node* entry) {
  return entry == k_CONSTITUENT || (consp(entry) && car(entry) == k_NMACRO);
}

// Collects a token and copies it into text; returns whether an escape was used. A token keeps
// its first SCRATCH_SIZE characters; later ones are dropped. The terminator stays unread.
bool read_token(Node* stream, char* text, int* length) {
  bool escaped = false;
  int count = 0;
  auto store = [&count](int c) {
    if (count < SCRATCH_SIZE) scratch_buffer[count++] = static_cast<char>(c);
  };
  for (;;) {
    int c = stream_peek_char(stream);
    if (c < 0) break;
    Node* entry = read_table_entry(c);
    if (entry == k_SESCAPE) {
      stream_get_char(stream);
      store(get_char_required(stream));
      escaped = true;
    } else if (entry == k_MESCAPE) {
      stream_get_char(stream);
      escaped = true;
      for (;;) {
        int d = get_char_required(stream);
        Node* inner = read_table_entry(d);
        if (inner == k_SESCAPE)
          store(get_char_required(stream));
        else if (inner == k_MESCAPE)
          break;
        else
          store(d);
      }
    } else if (token_constituent(entry)) {
      stream_get_char(stream);
      store(upcase(c));
    } else {
      break;
    }
  }
  scratch_buffer[count] = 0;
  if (count == 0) lisp_fail("zero length name");
  memcpy(text, scratch_buffer, static_cast<size_t>(count) + 1);
  *length = count;
  return escaped;
}

Node* apply_read_macro(Node* stream, int c) {
  Node* fun;
  protect(&fun);
  fun = cdr(read_table_entry(c));
  Node** frame = begin_frame(fun);
  unprotect();
  arg_push(stream);
  arg_push(make_char(c));
  finish_frame(frame, 2);
  return apply_frame(2);
}

void read_symbol_or_number(Node* stream, Node** cell) {
  TokenText text;
  int length;
  bool escaped = read_token(stream, text, &length);
  if (escaped || !parse_number(text, cell)) *cell = intern(text);
}

// 1 with a value in cell, 0 when nothing was read (white space, a comment, a macro that
// returned NIL), -1 at end of file. The cell must be protected.
int read_item(Node* stream, Node** cell) {
  check_native_stack();
  int c = stream_peek_char(stream);
  if (c < 0) {
    stream_get_char(stream);
    return -1;
  }
  Node* entry = read_table_entry(c);
  if (entry == k_CONSTITUENT || entry == k_SESCAPE || entry == k_MESCAPE) {
    read_symbol_or_number(stream, cell);
    return 1;
  }
  stream_get_char(stream);
  if (entry == k_WHITE_SPACE) return 0;
  if (consp(entry)) {
    Node* result = apply_read_macro(stream, c);
    if (!consp(result)) return 0;
    *cell = car(result);
    return 1;
  }
  lisp_error("illegal character", make_fixnum(c));
}

Node* read_list(Node* stream) {
  check_native_stack();
  Node *list, *last, *value;
  check_eval_room(3);
  protect(&list);
  protect(&last);
  protect(&value);
  while (peek_nonblank(stream) != ')') {
    int r = read_item(stream, &value);
    if (r < 0) fail_unexpected_eof(stream);
    if (r == 0) continue;
    if (value == s_DOT) {
      if (!last) lisp_fail("invalid dotted pair");
      if (!read_expression(stream, &value)) fail_unexpected_eof(stream);
      set_cdr(last, value);
      if (peek_nonblank(stream) != ')') lisp_fail("invalid dotted pair");
      break;
    }
    Node* cell = make_cons(value, NIL);
    if (last)
      set_cdr(last, cell);
    else
      list = cell;
    last = cell;
  }
  stream_get_char(stream);  // the closing parenthesis
  unprotect(3);
  return list;
}

Node* read_vector(Node* stream) {
  Node *list, *last, *value;
  check_eval_room(3);
  protect(&list);
  protect(&last);
  protect(&value);
  int32_t count = 0;
  for (;;) {
    int c = peek_nonblank(stream);
    if (c < 0) fail_unexpected_eof(stream);
    if (c == ')') break;
    int r = read_item(stream, &value);
    if (r < 0) fail_unexpected_eof(stream);
    if (r == 0) continue;
    Node* cell = make_cons(value, NIL);
    if (last)
      set_cdr(last, cell);
    else
      list = cell;
    last = cell;
    ++count;
  }
  stream_get_char(stream);  // the closing parenthesis
  Node* vector = new_vector(count);
  int32_t i = 0;
  for (Node* p = list; p; p = cdr(p)) vec_set(vector, i++, car(p));
  unprotect(3);
  return vector;
}

Node* read_quoted(Node* stream, Node* symbol) {
  Node* value;
  protect(&value);
  if (!read_expression(stream, &value)) fail_unexpected_eof(stream);
  Node* form = make_cons(symbol, make_cons(value, NIL));
  unprotect();
  return form;
}

// Digits 0-9 and A-F (either case) below the radix; no sign. The value wraps at 32 bits.
Node* read_radix_integer(Node* stream, int radix) {
  uint32_t value = 0;
  for (;;) {
    int c = upcase(stream_peek_char(stream));
    int digit = is_digit(c) ? c - '0' : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : radix;
    if (digit >= radix) break;  // the -1 of end of file lands here too
    stream_get_char(stream);
    value = value * static_cast<uint32_t>(radix) + static_cast<uint32_t>(digit);
  }
  return make_fixnum(static_cast<int32_t>(value));
}

// Block comments nest; an unterminated one ends silently at end of file.
void skip_block_comment(Node* stream) {
  int level = 1;
  int previous = -1;
  while (level > 0) {
    int c = stream_get_char(stream);
    if (c < 0) return;
    if (previous == '|' && c == '#') {
      --level;
      previous = -1;
    } else if (previous == '#' && c == '|') {
      ++level;
      previous = -1;
    } else {
      previous = c;
    }
  }
}

// "#" followed by a backslash: the first character after the backslash is taken literally and
// constituents after it join the name.
Node* read_character(Node* stream) {
  stream_unget_char(stream, '\\');
  TokenText text;
  int length;
  read_token(stream, text, &length);
  if (length == 1) return make_char(static_cast<unsigned char>(text[0]));
  for (int i = 0; i < length; ++i) text[i] = static_cast<char>(upcase(text[i]));
  if (strcmp(text, "NEWLINE") == 0) return make_char(10);
  if (strcmp(text, "SPACE") == 0) return make_char(32);
  lisp_error("unknown character name", make_string(text));
}

// A growing string literal: used bytes held in storage of result->str.length bytes. The storage
// doubles, so a literal of any length costs a logarithmic number of allocations.
void append_literal(Node** result, int32_t* used, const char* chunk, int n) {
  int64_t need = static_cast<int64_t>(*used) + n + 1;
  int64_t capacity = *result ? (*result)->str.length : 0;
  if (need > capacity) {
    int64_t grown = capacity * 2 > need ? capacity * 2 : need;
    if (grown > INT32_MAX) grown = need;
    if (grown > INT32_MAX) lisp_fail("insufficient string space");
    Node* bigger = new_string(static_cast<int32_t>(grown));  // *result is a protected cell
    if (*used > 0) memcpy(bigger->str.bytes, (*result)->str.bytes, static_cast<size_t>(*used));
    *result = bigger;
  }
  memcpy((*result)->str.bytes + *used, chunk, static_cast<size_t>(n));
  *used += n;
}

// The stream and character of a read-macro call; returns the stream.
Node* macro_stream_arg() {
  Node* stream = get_stream_arg();
  next_char();
  last_arg();
  return stream;
}

Node* one_value(Node* v) { return make_cons(v, NIL); }

}  // namespace

bool read_expression(Node* stream, Node** cell) {
  for (;;) {
    int r = read_item(stream, cell);
    if (r != 0) return r > 0;
  }
}

// An optional sign, digits, optionally "." and digits, and (after at least one digit) "E" with
// an optional sign and digits. Integers wrap at 32 bits; "12." is the integer 12.
bool parse_number(const char* text, Node** cell) {
  const char* p = text;
  if (*p == '+' || *p == '-') ++p;
  int32_t left = 0;
  int32_t right = 0;
  for (; is_digit(*p); ++p) ++left;
  if (*p == '.')
    for (++p; is_digit(*p); ++p) ++right;
  if (left + right > 0 && *p == 'E') {
    ++p;
    if (*p == '+' || *p == '-') ++p;
    for (; is_digit(*p); ++p) ++right;
  }
  if (*p != 0 || left + right == 0) return false;
  if (!cell) return true;
  const char* start = text[0] == '+' ? text + 1 : text;
  if (right > 0) {
    *cell = make_flonum(strtod(start, nullptr));
    return true;
  }
  bool negative = *start == '-';
  uint32_t value = 0;
  for (const char* q = negative ? start + 1 : start; is_digit(*q); ++q)
    value = value * 10 + static_cast<uint32_t>(*q - '0');
  *cell = make_fixnum(static_cast<int32_t>(negative ? 0u - value : value));
  return true;
}

Node* read_macro_quote() { return one_value(read_quoted(macro_stream_arg(), s_QUOTE)); }

Node* read_macro_backquote() { return one_value(read_quoted(macro_stream_arg(), s_BACKQUOTE)); }

Node* read_macro_comma() {
  Node* stream = macro_stream_arg();
  int c = stream_peek_char(stream);
  if (c == '@') {
    stream_get_char(stream);
    return one_value(read_quoted(stream, s_COMMA_AT));
  }
  return one_value(read_quoted(stream, s_COMMA));
}

Node* read_macro_open() { return one_value(read_list(macro_stream_arg())); }

Node* read_macro_close() {
  macro_stream_arg();
  lisp_fail("misplaced right paren");
}

Node* read_macro_comment() {
  Node* stream = macro_stream_arg();
  for (int c = stream_get_char(stream); c >= 0 && c != 10;) c = stream_get_char(stream);
  return NIL;
}

// Escapes: \t \n \f \r, three octal digits (modulo 256), any other character for itself. A zero
// byte ends the literal's text: the characters after it up to the closing quote are read and
// dropped, since string texts end at their first zero byte.
Node* read_macro_string() {
  Node* stream = macro_stream_arg();
  Node* result;
  protect(&result);
  int32_t used = 0;
  char chunk[SCRATCH_SIZE];
  int n = 0;
  bool ended = false;
  for (;;) {
    int c = get_char_required(stream);
    if (c == '"') break;
    if (c == '\\') {
      c = get_char_required(stream);
      switch (c) {
        case 't':
          c = 9;
          break;
        case 'n':
          c = 10;
          break;
        case 'f':
          c = 12;
          break;
        case 'r':
          c = 13;
          break;
        default:
          if (is_octal(c)) {
            int d2 = get_char_required(stream);
            int d3 = get_char_required(stream);
            if (!is_octal(d2) || !is_octal(d3)) lisp_fail("invalid octal digit");
            c = ((c - '0') * 64 + (d2 - '0') * 8 + (d3 - '0')) & 255;
          }
      }
    }
    if (c == 0) ended = true;
    if (ended) continue;
    chunk[n++] = static_cast<char>(c);
    if (n == SCRATCH_SIZE) {
      append_literal(&result, &used, chunk, n);
      n = 0;
    }
  }
  Node* text;
  if (!result) {
    text = make_string_n(chunk, n);
  } else {
    if (n > 0) append_literal(&result, &used, chunk, n);
    text = make_string_n(result->str.bytes, used);  // result stays protected while this copies
  }
  unprotect();
  return one_value(text);
}

Node* read_macro_sharp() {
  Node* stream = macro_stream_arg();
  int d = stream_get_char(stream);
  switch (d) {
    case '\'':
      return one_value(read_quoted(stream, s_FUNCTION));
    case '(':
      return one_value(read_vector(stream));
    case ':': {
      TokenText text;
      int length;
      read_token(stream, text, &length);
      return one_value(make_symbol(text));
    }
    case 'B':
    case 'b':
      return one_value(read_radix_integer(stream, 2));
    case 'O':
    case 'o':
      return one_value(read_radix_integer(stream, 8));
    case 'X':
    case 'x':
      return one_value(read_radix_integer(stream, 16));
    case '\\':
      return one_value(read_character(stream));
    case '|':
      skip_block_comment(stream);
      return NIL;
    default:
      lisp_error("illegal character after #", make_fixnum(d));
  }
}
