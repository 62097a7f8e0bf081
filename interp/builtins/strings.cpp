// String built-ins: concatenation, substrings, conversion to a string, element access, the
// twelve comparisons, case conversion with and without copying, and trimming.
//
// Strings are byte strings whose text is the length field's worth of bytes (a zero byte
// inside the text is an ordinary byte here). Each result is one new string made by a single
// allocation, after every argument has been checked; the arguments stay alive in their frame.
#include <cstdint>
#include <cstring>

#include "builtins/text.h"
#include "eval/errors.h"
#include "memory/alloc.h"
#include "symbols/args.h"
#include "symbols/builtin_list.h"
#include "symbols/system_symbols.h"

namespace {

inline int byte_at(const Node* s, int32_t i) { return static_cast<unsigned char>(str_text(s)[i]); }

// Checks one bound against 0 .. len; the offending value is reported as given.
void check_bound(int32_t value, int32_t len) {
  if (value < 0 || value > len) lisp_error("string index out of bounds", make_fixnum(value));
}

// The range of a string chosen by a pair of keywords, by default the whole text.
void get_bounds(const Node* s, Node* start_key, Node* end_key, int32_t* start, int32_t* end) {
  int32_t len = str_len(s);
  *start = 0;
  *end = len;
  int32_t value;
  if (get_keyword_fixnum(start_key, &value)) {
    check_bound(value, len);
    *start = value;
  }
  if (get_keyword_fixnum(end_key, &value)) {
    check_bound(value, len);
    *end = value;
  }
  if (*start > *end) lisp_error("starting index error", make_fixnum(*start));
}

// A new string holding n bytes from text (which lives in a protected or argument node).
Node* copy_bytes(const char* text, int32_t n) { return make_string_n(text, n); }

// The result of a comparison: an index into string1, T, or NIL.
Node* compare_strings(CompareKind kind, bool fold) {
  Node* s1 = next_string();
  Node* s2 = next_string();
  int32_t i1, e1, i2, e2;
  get_bounds(s1, k_START1, k_END1, &i1, &e1);
  get_bounds(s2, k_START2, k_END2, &i2, &e2);
  int32_t result = compare_texts(kind, fold, str_text(s1), i1, e1, str_text(s2), i2, e2);
  if (result == COMPARED_FALSE) return NIL;
  if (result == COMPARED_TRUE) return lisp_bool(true);
  return make_fixnum(result);
}

// Converts the letters inside the :START/:END range, in a copy or in the string itself.
Node* change_case(bool up, bool in_place) {
  Node* s = next_string();
  int32_t start, end;
  get_bounds(s, k_START, k_END, &start, &end);
  Node* dest = in_place ? s : copy_bytes(str_text(s), str_len(s));
  char* bytes = str_bytes(dest);
  for (int32_t i = start; i < end; ++i) {
    int c = static_cast<unsigned char>(bytes[i]);
    bytes[i] = static_cast<char>(up ? ascii_upcase(c) : ascii_downcase(c));
  }
  return dest;
}

enum TrimSides { TRIM_LEFT = 1, TRIM_RIGHT = 2, TRIM_BOTH = 3 };

Node* trim_string(int sides) {
  Node* bag = next_string();
  Node* s = next_string();
  last_arg();
  bool in_bag[256] = {};
  for (int32_t i = 0, n = str_len(bag); i < n; ++i) in_bag[byte_at(bag, i)] = true;
  int32_t left = 0;
  int32_t right = str_len(s) - 1;
  if (sides & TRIM_LEFT)
    while (left <= right && in_bag[byte_at(s, left)]) ++left;
  if (sides & TRIM_RIGHT)
    while (right >= left && in_bag[byte_at(s, right)]) --right;
  return copy_bytes(str_text(s) + left, right - left + 1);
}

}  // namespace

// The total length is summed in 64 bits: a text longer than a length field can hold is refused
// before anything is made.
// Concatenation takes each text up to its first zero byte, as the texts of strings end there.
namespace {
int32_t text_length(Node* s) {
  return static_cast<int32_t>(strnlen(str_text(s), static_cast<size_t>(str_len(s))));
}
}  // namespace

Node* builtin_strcat() {
  Node** first = arg_cursor;
  int32_t count = arg_count;
  int64_t total = 0;
  // The lengths of the first few texts are kept for the copy. Only a *GC-HOOK* run by a
  // collection in new_string could change a text meanwhile; after a collection they are
  // measured again.
  constexpr int32_t KEPT = 8;
  int32_t lengths[KEPT];
  for (int32_t i = 0; more_args(); ++i) {
    int32_t n = text_length(next_string());
    if (i < KEPT) lengths[i] = n;
    total += n;
  }
  if (total > INT32_MAX - 1) lisp_fail("insufficient string space");
  const int32_t collections = gc_count;
  Node* result = new_string(static_cast<int32_t>(total) + 1);
  const bool kept = gc_count == collections && collections != INT32_MAX;
  char* out = str_bytes(result);
  for (int32_t i = 0; i < count; ++i) {
    int32_t n = kept && i < KEPT ? lengths[i] : text_length(first[i]);
    memcpy(out, str_text(first[i]), static_cast<size_t>(n));
    out += n;
  }
  *out = 0;
  return result;
}

Node* builtin_subseq() {
  Node* s = next_string();
  int32_t len = str_len(s);
  Node* start_arg = next_fixnum();
  int32_t start = fixval(start_arg);
  if (start < 0 || start > len) lisp_error("string index out of bounds", start_arg);
  int32_t end = len;
  if (more_args()) {
    Node* end_arg = next_fixnum();
    end = fixval(end_arg);
    if (end < 0 || end > len) lisp_error("string index out of bounds", end_arg);
  }
  last_arg();
  if (start > end) lisp_error("starting index error", start_arg);
  return copy_bytes(str_text(s) + start, end - start);
}

Node* builtin_string() {
  Node* arg = next_arg();
  if (!stringp(arg) && !symbolp(arg) && !charp(arg)) bad_arg_type(arg);
  last_arg();
  if (stringp(arg)) return arg;
  if (symbolp(arg)) return sym_name_string(arg);
  char c = static_cast<char>(char_code(arg));
  return copy_bytes(&c, c == 0 ? 0 : 1);  // the character of code 0 gives ""
}

Node* builtin_char() {
  Node* s = next_string();
  Node* index_arg = next_fixnum();
  last_arg();
  int32_t index = fixval(index_arg);
  if (index < 0 || index >= str_len(s)) lisp_error("index out of range", index_arg);
  return char_node(byte_at(s, index));
}

Node* builtin_string_lt() { return compare_strings(CompareKind::LESS, false); }
Node* builtin_string_le() { return compare_strings(CompareKind::NOT_GREATER, false); }
Node* builtin_string_eq() { return compare_strings(CompareKind::EQUAL, false); }
Node* builtin_string_ne() { return compare_strings(CompareKind::NOT_EQUAL, false); }
Node* builtin_string_ge() { return compare_strings(CompareKind::NOT_LESS, false); }
Node* builtin_string_gt() { return compare_strings(CompareKind::GREATER, false); }
Node* builtin_string_lessp() { return compare_strings(CompareKind::LESS, true); }
Node* builtin_string_not_greaterp() { return compare_strings(CompareKind::NOT_GREATER, true); }
Node* builtin_string_equal() { return compare_strings(CompareKind::EQUAL, true); }
Node* builtin_string_not_equal() { return compare_strings(CompareKind::NOT_EQUAL, true); }
Node* builtin_string_not_lessp() { return compare_strings(CompareKind::NOT_LESS, true); }
Node* builtin_string_greaterp() { return compare_strings(CompareKind::GREATER, true); }

Node* builtin_string_upcase() { return change_case(true, false); }
Node* builtin_string_downcase() { return change_case(false, false); }
Node* builtin_nstring_upcase() { return change_case(true, true); }
Node* builtin_nstring_downcase() { return change_case(false, true); }

Node* builtin_string_trim() { return trim_string(TRIM_BOTH); }
Node* builtin_string_left_trim() { return trim_string(TRIM_LEFT); }
Node* builtin_string_right_trim() { return trim_string(TRIM_RIGHT); }
