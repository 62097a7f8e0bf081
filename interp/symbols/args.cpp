// The argument routines and the equality routines.
#include "symbols/args.h"

#include <cstring>

#include "eval/errors.h"
#include "host/console.h"
#include "symbols/symbol_table.h"
#include "symbols/system_symbols.h"

// Takes arguments from a built-in's frame with type checks, and compares Lisp values. The
// positional routines consume through next_arg, while the keyword lookups scan ahead from
// arg_cursor and leave the cursor alone, so a caller can ask for several keywords in whatever
// order suits it.
void bad_arg_type(Node* value) { lisp_error("bad argument type", value); }
void too_few_args() { lisp_fail("too few arguments"); }
void too_many_args() { lisp_fail("too many arguments"); }

bool get_keyword_arg(Node* key, Node** value) {
  // The bound i + 1 keeps the scan inside the frame: with three arguments left, only the pair at 0
  // and 1 is examined. The first of two equal keys wins.
  for (int i = 0; i + 1 < arg_count; i += 2) {
    if (arg_cursor[i] == key) {
      *value = arg_cursor[i + 1];
      return true;
    }
  }
  return false;
}

bool get_keyword_fixnum(Node* key, int32_t* value, Node** node) {
  Node* v;
  if (!get_keyword_arg(key, &v)) return false;
  if (!fixnump(v)) bad_arg_type(v);
  *value = fixval(v);
  if (node) *node = v;
  return true;
}

Node* get_test_function(bool* sense) {
  Node* f;
  if (get_keyword_arg(k_TEST, &f)) {
    *sense = true;
    return f;
  }
  if (get_keyword_arg(k_TEST_NOT, &f)) {
    *sense = false;
    return f;
  }
  *sense = true;
  return sym_function(s_EQL);
}

Node* get_stream_arg() {
  Node* s = next_arg();
  if (!s || unnamed_streamp(s)) return s;
  if (file_streamp(s)) {
    if (!s->stream.file) lisp_fail("file not open");
    return s;
  }
  bad_arg_type(s);
}

Node* get_filename_arg() {
  Node* v = next_arg();
  if (stringp(v)) return v;
  if (symbolp(v)) return sym_name_string(v);
  bad_arg_type(v);
}

// Scans back from the end: "init.lsp" stops at its dot and needs nothing, while "a.b/c" stops at
// the slash first and does.
bool needs_extension(const char* name) {
  for (size_t i = strlen(name); i > 0; --i) {
    unsigned char c = static_cast<unsigned char>(name[i - 1]);
    if (c == '.') return false;
    bool alnum = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (!alnum) return true;
  }
  return true;
}

// Recurses on cars only; cdrs are followed in a loop, so long lists cost no native stack.
bool equal(Node* a, Node* b) {
  check_native_stack();
  for (;;) {
    host_poll_stop();  // two circular lists compare for ever
    // Two lists that end together finish here, as NIL against NIL.
    if (eql(a, b)) return true;
    if (!a || !b || a->type != b->type) return false;
    if (a->type == STRING) return strcmp(a->str.bytes, b->str.bytes) == 0;
    if (a->type != CONS) return false;
    if (!equal(car(a), car(b))) return false;
    a = cdr(a);
    b = cdr(b);
  }
}
