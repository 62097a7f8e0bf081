// The symbol built-ins: values, functions, property lists, interning and gensyms.
#include <cstdio>
#include <cstring>

#include "eval/errors.h"
#include "memory/alloc.h"
#include "symbols/args.h"
#include "symbols/builtin_list.h"
#include "symbols/symbol_table.h"
#include "symbols/system_symbols.h"

namespace {
// Lets Lisp programs read and change a symbol's value, function and property list, and make or
// intern symbols. The built-ins fetch their arguments through the shared cursor and call last_arg
// before they touch a symbol, so a call with surplus arguments changes none. GENSYM alone keeps
// state between calls, in the prefix and counter here.
constexpr int GENSYM_PREFIX_SIZE = 100;
char gensym_prefix[GENSYM_PREFIX_SIZE + 1] = "G";
int16_t gensym_counter = 1;
}  // namespace

void reset_gensym() {
  strcpy(gensym_prefix, "G");
  gensym_counter = 1;
}

Node* builtin_set() {
  Node* sym = next_symbol();
  Node* value = next_arg();
  last_arg();
  set_sym_value(sym, value);
  return value;
}

// A string or symbol replaces the prefix and a fixnum replaces the counter, and both last beyond
// the call. From a fresh state, no argument gives G1, then "X" gives X2, then 10 gives X10.
Node* builtin_gensym() {
  if (more_args()) {
    Node* x = next_arg();
    if (stringp(x) || symbolp(x)) {
      const char* text = stringp(x) ? str_text(x) : sym_name(x);
      // A longer prefix is cut to 100 bytes, which leaves room in name below for the counter's
      // sign and digits.
      snprintf(gensym_prefix, sizeof gensym_prefix, "%s", text);
    } else if (fixnump(x)) {
      gensym_counter = static_cast<int16_t>(fixval(x));
    } else {
      bad_arg_type(x);
    }
  }
  last_arg();
  char name[GENSYM_PREFIX_SIZE + 16];
  snprintf(name, sizeof name, "%s%d", gensym_prefix, gensym_counter);
  // The sum is cut back to 16 bits, so 32767 is followed by -32768.
  gensym_counter = static_cast<int16_t>(gensym_counter + 1);
  return make_symbol(name);
}

Node* builtin_make_symbol() {
  Node* name = next_string();
  last_arg();
  return make_symbol(str_text(name));
}

Node* builtin_intern() {
  Node* name = next_string();
  last_arg();
  return intern(str_text(name));
}

Node* builtin_symbol_name() {
  Node* sym = next_symbol();
  last_arg();
  return sym_name_string(sym);
}

// The loop tests the symbol again if unbound_variable_error returns, so a value it has been given
// meanwhile is the one returned.
Node* builtin_symbol_value() {
  Node* sym = next_symbol();
  last_arg();
  while (sym_value(sym) == unbound_marker) unbound_variable_error(sym);
  return sym_value(sym);
}

Node* builtin_symbol_function() {
  Node* sym = next_symbol();
  last_arg();
  while (sym_function(sym) == unbound_marker) unbound_function_error(sym);
  return sym_function(sym);
}

Node* builtin_symbol_plist() {
  Node* sym = next_symbol();
  last_arg();
  return sym_plist(sym);
}

// A missing property and one whose value is NIL give the same result.
Node* builtin_get() {
  Node* sym = next_symbol();
  Node* indicator = next_symbol();
  last_arg();
  return get_property(sym, indicator);
}

Node* builtin_putprop() {
  Node* sym = next_symbol();
  Node* value = next_arg();
  Node* indicator = next_symbol();
  last_arg();
  put_property(sym, value, indicator);
  return value;
}

Node* builtin_remprop() {
  Node* sym = next_symbol();
  Node* indicator = next_symbol();
  last_arg();
  remove_property(sym, indicator);
  return NIL;
}

// A zero bucket count has no buckets to choose from: it is refused like any bad count.
Node* builtin_hash() {
  if (arg_count < 2) {
    if (arg_count == 1) next_arg();
    too_few_args();
  }
  // The count is checked before the name is consumed, so when both have the wrong type the error
  // shows the count.
  Node* count = arg_cursor[1];
  if (!fixnump(count)) bad_arg_type(count);
  Node* name = next_arg();
  next_arg();
  last_arg();
  const char* text;
  if (stringp(name))
    text = str_text(name);
  else if (symbolp(name))
    text = sym_name(name);
  else
    bad_arg_type(name);
  // Only the low 16 bits count: 65537 acts as 1, and 65536 becomes 0 and is refused below.
  int16_t m = static_cast<int16_t>(fixval(count));
  if (m == 0) lisp_error("bad argument", count);
  return make_fixnum(hash_name(text, m));
}
