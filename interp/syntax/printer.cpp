// The printer: the text of every value with escapes (readable back) and without, flat sizes,
// and the FLATSIZE and FLATC built-ins.
//
// Printing writes through stream_put_char only. Console output may open a break loop and
// output to a string stream conses, so Lisp code can run in the middle of a print: the printer
// keeps the cons or vector it is walking in a protected cell, and formats numbers and
// addresses in local buffers rather than in the shared scratch_buffer.
#include "syntax/printer.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "eval/errors.h"
#include "host/console.h"
#include "memory/alloc.h"
#include "streams/stream.h"
#include "symbols/args.h"
#include "symbols/builtin_list.h"
#include "symbols/function_table.h"
#include "symbols/system_symbols.h"
#include "syntax/reader.h"

namespace {

// Formatted text is cut at SCRATCH_SIZE characters.
using FormatText = char[SCRATCH_SIZE + 1];

void put(Node* stream, int c) { stream_put_char(stream, c & 255); }

bool is_upper(int c) { return c >= 'A' && c <= 'Z'; }
bool is_lower(int c) { return c >= 'a' && c <= 'z'; }

// *INTEGER-FORMAT* and *FLOAT-FORMAT* are user strings handed to snprintf, so only a format
// with exactly one conversion of the right kind is used: flags, a width and a precision of at
// most three digits each (no "*"), "l" for integers, and "%%" anywhere as literal text.
enum class Conversion { NONE, SIGNED, UNSIGNED, FLOATING };

Conversion check_format(const char* format, bool integer, bool* long_arg) {
  Conversion found = Conversion::NONE;
  for (const char* p = format; *p;) {
    if (*p++ != '%') continue;
    if (*p == '%') {
      ++p;
      continue;
    }
    if (found != Conversion::NONE) return Conversion::NONE;  // a second conversion
    bool alternate = false;
    for (;; ++p) {
      if (*p == '#')
        alternate = true;
      else if (*p != '-' && *p != '+' && *p != ' ' && *p != '0')
        break;
    }
    int digits = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
      if (++digits > 3) return Conversion::NONE;
    if (*p == '.') {
      digits = 0;
      for (++p; *p >= '0' && *p <= '9'; ++p)
        if (++digits > 3) return Conversion::NONE;
    }
    bool has_l = *p == 'l';
    if (has_l) ++p;
    char c = *p++;
    if (integer) {
      if (c == 'd' || c == 'i')
        found = Conversion::SIGNED;
      else if (c == 'o' || c == 'u' || c == 'x' || c == 'X')
        found = Conversion::UNSIGNED;
      else
        return Conversion::NONE;
      if (alternate && (c == 'd' || c == 'i' || c == 'u')) return Conversion::NONE;
      *long_arg = has_l;
    } else {
      if (has_l) return Conversion::NONE;
      if (c != 'e' && c != 'E' && c != 'f' && c != 'F' && c != 'g' && c != 'G' && c != 'a' &&
          c != 'A')
        return Conversion::NONE;
      found = Conversion::FLOATING;
    }
  }
  return found;
}

// The user's format is passed on only after check_format accepted it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"

// A FIXNUM is formatted as the 32-bit long of the target: unsigned conversions see its 32-bit
// two's-complement pattern, so "%lx" of -1 is ffffffff.
void print_fixnum(Node* stream, int32_t n) {
  FormatText text;
  Node* format = sym_value(s_INTEGER_FORMAT);
  bool long_arg = false;
  Conversion kind =
      stringp(format) ? check_format(str_text(format), true, &long_arg) : Conversion::NONE;
  uint32_t bits = static_cast<uint32_t>(n);
  int r;
  if (kind == Conversion::SIGNED && long_arg)
    r = snprintf(text, sizeof text, str_text(format), static_cast<long>(n));
  else if (kind == Conversion::SIGNED)
    r = snprintf(text, sizeof text, str_text(format), static_cast<int>(n));
  else if (kind == Conversion::UNSIGNED && long_arg)
    r = snprintf(text, sizeof text, str_text(format), static_cast<unsigned long>(bits));
  else if (kind == Conversion::UNSIGNED)
    r = snprintf(text, sizeof text, str_text(format), static_cast<unsigned>(bits));
  else
    r = snprintf(text, sizeof text, "%ld", static_cast<long>(n));
  if (r < 0) text[0] = 0;
  print_text(stream, text);
}

void print_flonum(Node* stream, double x) {
  FormatText text;
  Node* format = sym_value(s_FLOAT_FORMAT);
  bool unused = false;
  int r;
  if (stringp(format) && check_format(str_text(format), false, &unused) == Conversion::FLOATING)
    r = snprintf(text, sizeof text, str_text(format), x);
  else
    r = snprintf(text, sizeof text, "%g", x);
  if (r < 0) text[0] = 0;
  print_text(stream, text);
}

#pragma GCC diagnostic pop

bool token_constituent(Node* entry) {
  return entry == k_CONSTITUENT || (consp(entry) && car(entry) == k_NMACRO);
}

// A name that starts with a constituent but holds a lower-case letter or a character that would
// end a token is written between vertical bars; otherwise it is written with a backslash before
// a leading "#" or "." or a name that would read as a number, and before each backslash and
// vertical bar. Names starting with any other character are never barred.
void print_symbol_name(Node* stream, const char* text, bool escapes) {
  const auto* name = reinterpret_cast<const unsigned char*>(text);
  if (!escapes) {
    print_text(stream, text);
    return;
  }
  if (read_table_entry(name[0]) == k_CONSTITUENT) {
    bool barred = false;
    for (const unsigned char* p = name; *p && !barred; ++p)
      barred = is_lower(*p) || !token_constituent(read_table_entry(*p));
    if (barred) {
      put(stream, '|');
      for (const unsigned char* p = name; *p; ++p) {
        if (*p == '\\' || *p == '|') put(stream, '\\');
        put(stream, *p);
      }
      put(stream, '|');
      return;
    }
  }
  bool downcase = sym_value(s_PRINT_CASE) == k_DOWNCASE;
  if (name[0] == '#' || name[0] == '.' || parse_number(text, nullptr)) put(stream, '\\');
  for (const unsigned char* p = name; *p; ++p) {
    if (*p == '\\' || *p == '|') put(stream, '\\');
    put(stream, downcase && is_upper(*p) ? *p - 'A' + 'a' : *p);
  }
}

// The escaped form of one character of a string: stores it in out and returns its length.
constexpr int escape_string_char(int c, char out[4]) {
  if (c >= 32 && c <= 126 && c != '\\') {
    if (c != '"') {
      out[0] = static_cast<char>(c);
      return 1;
    }
    out[0] = '\\';
    out[1] = '"';
    return 2;
  }
  out[0] = '\\';
  switch (c) {
    case 9:
      out[1] = 't';
      return 2;
    case 10:
      out[1] = 'n';
      return 2;
    case 12:
      out[1] = 'f';
      return 2;
    case 13:
      out[1] = 'r';
      return 2;
    case '\\':
      out[1] = '\\';
      return 2;
    default:
      out[1] = static_cast<char>('0' + ((c >> 6) & 7));
      out[2] = static_cast<char>('0' + ((c >> 3) & 7));
      out[3] = static_cast<char>('0' + (c & 7));
      return 4;
  }
}

// Every character whose escaped form is more than itself, as a zero-terminated set.
struct EscapedChars {
  char set[256];
};
constexpr EscapedChars escaped_chars = [] {
  EscapedChars chars{};
  char escaped[4] = {};
  int n = 0;
  for (int c = 1; c < 256; ++c)
    if (escape_string_char(c, escaped) > 1) chars.set[n++] = static_cast<char>(c);
  return chars;
}();

// To NIL the escaped form is only counted, a run of plain characters at a time.
void print_string_escaped(Node* stream, const char* text) {
  char escaped[4];
  if (!stream) {
    int64_t n = 2;
    for (const char* p = text;;) {
      size_t plain = strcspn(p, escaped_chars.set);
      n += static_cast<int64_t>(plain);
      p += plain;
      if (!*p) break;
      n += escape_string_char(static_cast<unsigned char>(*p++), escaped);
    }
    output_count += n;
    return;
  }
  put(stream, '"');
  for (const auto* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    int n = escape_string_char(*p, escaped);
    for (int i = 0; i < n; ++i) put(stream, escaped[i]);
  }
  put(stream, '"');
}

void print_character(Node* stream, int code, bool escapes) {
  if (!escapes) {
    put(stream, code);
    return;
  }
  if (code == 10) {
    print_text(stream, "#\\Newline");
  } else if (code == 32) {
    print_text(stream, "#\\Space");
  } else {
    print_text(stream, "#\\");
    if (code != 0) put(stream, code);  // the zero byte ends the formatted text
  }
}

// ": #", the node's address in lower-case hexadecimal, and ">".
void print_address_tail(Node* stream, const Node* v) {
  char text[32];
  snprintf(text, sizeof text, ": #%lx>",
           static_cast<unsigned long>(reinterpret_cast<uintptr_t>(v)));
  print_text(stream, text);
}

void print_address_form(Node* stream, const char* label, const Node* v) {
  print_text(stream, "#<");
  print_text(stream, label);
  print_address_tail(stream, v);
}

// builtin_name gives a name for the unnamed slots too (the read macros, the methods).
void print_builtin(Node* stream, Node* v, const char* kind) {
  print_text(stream, "#<");
  print_text(stream, kind);
  put(stream, '-');
  const char* name = builtin_name(v->subr.slot);
  print_text(stream, name ? name : "?");
  print_address_tail(stream, v);
}

void print_closure(Node* stream, Node* v) {
  Node* name = vec_size(v) > CLO_NAME ? vec_ref(v, CLO_NAME) : NIL;
  if (symbolp(name) && sym_name_string(name)) {
    print_text(stream, "#<Closure-");
    print_text(stream, sym_name(name));
  } else {
    print_text(stream, "#<Closure");
  }
  print_address_tail(stream, v);
}

// Recursion on cars, iteration on cdrs; no check for cycles.
void print_list(Node* stream, Node* list, bool escapes) {
  check_native_stack();
  protect_keep(&list);
  put(stream, '(');
  for (;;) {
    host_poll_stop();  // a circular list prints for ever, also where no output is polled
    print_value(stream, car(list), escapes);
    list = cdr(list);
    if (!consp(list)) break;
    put(stream, ' ');
  }
  if (list) {
    print_text(stream, " . ");
    print_value(stream, list, escapes);
  }
  put(stream, ')');
  unprotect();
}

void print_vector(Node* stream, Node* vector, bool escapes) {
  check_native_stack();
  protect_keep(&vector);
  print_text(stream, "#(");
  for (int32_t i = 0; i < vec_size(vector); ++i) {
    if (i > 0) put(stream, ' ');
    print_value(stream, vec_ref(vector, i), escapes);
  }
  put(stream, ')');
  unprotect();
}

}  // namespace

// Printing to NIL only counts, so a long text is counted at once.
void print_text(Node* stream, const char* text) {
  if (!stream) {
    output_count += static_cast<int64_t>(strlen(text));
    return;
  }
  for (const auto* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
    stream_put_char(stream, *p);
}

void print_newline(Node* stream) { stream_put_char(stream, 10); }

namespace {
void print_value_kept(Node* stream, Node* v, bool escapes);
}  // namespace

void print_value(Node* stream, Node* v, bool escapes) {
  // A name or a text is written one character at a time, and writing may run Lisp code that
  // drops the last reference to the node: it stays protected while its bytes are read.
  int t = type_of(v);
  if (t == SYMBOL || t == STRING || t == CLOSURE) {
    protect_keep(&v);
    print_value_kept(stream, v, escapes);
    unprotect();
    return;
  }
  print_value_kept(stream, v, escapes);
}

namespace {

void print_value_kept(Node* stream, Node* v, bool escapes) {
  switch (type_of(v)) {
    case -1:
      print_symbol_name(stream, "NIL", escapes);
      break;
    case SYMBOL:
      print_symbol_name(stream, sym_name_string(v) ? sym_name(v) : "", escapes);
      break;
    case CONS:
      print_list(stream, v, escapes);
      break;
    case ARRAY:
      print_vector(stream, v, escapes);
      break;
    case FIXNUM:
      print_fixnum(stream, fixval(v));
      break;
    case FLONUM:
      print_flonum(stream, floval(v));
      break;
    case STRING:
      if (escapes)
        print_string_escaped(stream, str_text(v));
      else
        print_text(stream, str_text(v));
      break;
    case CHARACTER:
      print_character(stream, char_code(v), escapes);
      break;
    case SUBR:
      print_builtin(stream, v, "Subr");
      break;
    case FSUBR:
      print_builtin(stream, v, "FSubr");
      break;
    case CLOSURE:
      print_closure(stream, v);
      break;
    case OBJECT:
      print_address_form(stream, "Object", v);
      break;
    case FILE_STREAM:
      print_address_form(stream, "File-Stream", v);
      break;
    case UNNAMED_STREAM:
      print_address_form(stream, "Unnamed-Stream", v);
      break;
    case FREE_NODE:
      print_address_form(stream, "Free", v);
      break;
    default:
      print_address_form(stream, "Foo", v);
  }
}

}  // namespace

int64_t flat_length(Node* v, bool escapes) {
  output_count = 0;
  print_value(NIL, v, escapes);
  return output_count;
}

namespace {

// A count that no fixnum can hold is an error, never a wrapped number.
Node* flat_size_builtin(bool escapes) {
  Node* v = next_arg();
  last_arg();
  int64_t n = flat_length(v, escapes);
  if (n > INT32_MAX) lisp_fail("printed form too long");
  return make_fixnum(static_cast<int32_t>(n));
}

}  // namespace

Node* builtin_flatsize() { return flat_size_builtin(true); }
Node* builtin_flatc() { return flat_size_builtin(false); }
