// Character built-ins: codes and conversions, the ASCII class predicates, case conversion and
// the twelve comparisons. Every character is a shared node, so none of these allocates.
#include "builtins/text.h"
#include "eval/errors.h"
#include "memory/alloc.h"
#include "symbols/args.h"
#include "symbols/builtin_list.h"
#include "symbols/system_symbols.h"

namespace {

// The code of the only argument.
int only_char_code() {
  Node* c = next_char();
  last_arg();
  return char_code(c);
}

// Does no range check. Its callers do: builtin_int_char() raises an error, while
// builtin_code_char() and builtin_digit_char() answer NIL.
int32_t only_fixnum() {
  Node* n = next_fixnum();
  last_arg();
  return fixval(n);
}

// Only neighbours are compared; after the first false pair nothing more is fetched or tested.
Node* compare_chars(CompareKind kind, bool fold) {
  // The first character is always fetched, so a call needs at least one; with exactly one the loop
  // never runs and the result is true.
  int a = char_code(next_char());
  if (fold) a = ascii_downcase(a);
  bool result = true;
  while (result && more_args()) {
    int b = char_code(next_char());
    if (fold) b = ascii_downcase(b);
    result = compare_test(kind, a, b);
    // The right-hand character, already folded, becomes the left one of the next pair. For the
    // characters a, b, a, LESS passes a < b and then fails b < a, whereas NOT_EQUAL succeeds,
    // because the two a's never meet.
    a = b;
  }
  return lisp_bool(result);
}

}  // namespace

Node* builtin_char_int() { return make_fixnum(only_char_code()); }
Node* builtin_char_code() { return make_fixnum(only_char_code()); }

Node* builtin_int_char() {
  int32_t code = only_fixnum();
  // The range test has to come before char_node(), which is given the code as it stands.
  if (code < 0 || code > 255) lisp_error("character code out of range", make_fixnum(code));
  return char_node(code);
}

Node* builtin_code_char() {
  int32_t code = only_fixnum();
  // Narrower than builtin_int_char(): 200 gives a character there but NIL here.
  return code >= 0 && code <= 127 ? char_node(code) : NIL;
}

Node* builtin_upper_case_p() { return lisp_bool(ascii_upper(only_char_code())); }
Node* builtin_lower_case_p() { return lisp_bool(ascii_lower(only_char_code())); }
Node* builtin_both_case_p() { return lisp_bool(ascii_letter(only_char_code())); }

Node* builtin_alphanumericp() {
  int c = only_char_code();
  return lisp_bool(ascii_letter(c) || ascii_digit(c));
}

Node* builtin_digit_char_p() {
  int c = only_char_code();
  // The result is the digit's value, '7' giving 55 - 48 = 7. For '0' it is the fixnum 0, which is
  // not NIL and so still counts as true.
  return ascii_digit(c) ? make_fixnum(c - '0') : NIL;
}

Node* builtin_digit_char() {
  int32_t n = only_fixnum();
  return n >= 0 && n <= 9 ? char_node('0' + n) : NIL;
}

Node* builtin_char_upcase() { return char_node(ascii_upcase(only_char_code())); }
Node* builtin_char_downcase() { return char_node(ascii_downcase(only_char_code())); }

Node* builtin_char_lt() { return compare_chars(CompareKind::LESS, false); }
Node* builtin_char_le() { return compare_chars(CompareKind::NOT_GREATER, false); }
Node* builtin_char_eq() { return compare_chars(CompareKind::EQUAL, false); }
Node* builtin_char_ne() { return compare_chars(CompareKind::NOT_EQUAL, false); }
Node* builtin_char_ge() { return compare_chars(CompareKind::NOT_LESS, false); }
Node* builtin_char_gt() { return compare_chars(CompareKind::GREATER, false); }
// From here on case is folded, to lower case, which matters for the characters between 'Z' and
// 'a': '_' (95) sorts before 'A', taken as 97, although 'A' itself is 65.
Node* builtin_char_lessp() { return compare_chars(CompareKind::LESS, true); }
Node* builtin_char_not_greaterp() { return compare_chars(CompareKind::NOT_GREATER, true); }
Node* builtin_char_equal() { return compare_chars(CompareKind::EQUAL, true); }
Node* builtin_char_not_equal() { return compare_chars(CompareKind::NOT_EQUAL, true); }
Node* builtin_char_not_lessp() { return compare_chars(CompareKind::NOT_LESS, true); }
Node* builtin_char_greaterp() { return compare_chars(CompareKind::GREATER, true); }
