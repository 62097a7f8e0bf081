// Argument routines every built-in uses, and the equality routines.
//
// A built-in runs with arg_cursor at its next unread argument and arg_count arguments left.
// Fetching advances the cursor; nothing is popped (the caller drops the whole frame).
#pragma once

#include "eval/eval.h"
#include "memory/node.h"

[[noreturn]] void bad_arg_type(Node* value);
[[noreturn]] void too_few_args();
[[noreturn]] void too_many_args();

inline bool more_args() { return arg_count > 0; }
inline Node* next_arg() {
  if (arg_count <= 0) too_few_args();
  --arg_count;
  return *arg_cursor++;
}
inline void last_arg() {
  if (arg_count > 0) too_many_args();
}
// The next argument after checking its type with a test such as consp or stringp.
template <bool (*Test)(const Node*)>
inline Node* next_arg_of_type() {
  if (arg_count <= 0) too_few_args();
  Node* v = *arg_cursor;
  if (!Test(v)) bad_arg_type(v);
  --arg_count;
  ++arg_cursor;
  return v;
}
inline Node* next_symbol() { return next_arg_of_type<symbolp>(); }
inline Node* next_string() { return next_arg_of_type<stringp>(); }
inline Node* next_fixnum() { return next_arg_of_type<fixnump>(); }
inline Node* next_list() { return next_arg_of_type<listp>(); }
inline Node* next_cons() { return next_arg_of_type<consp>(); }
inline Node* next_array() { return next_arg_of_type<arrayp>(); }
inline Node* next_char() { return next_arg_of_type<charp>(); }

// Keyword arguments are found by scanning what is left, pairwise, without consuming it.
bool get_keyword_arg(Node* key, Node** value);
bool get_keyword_fixnum(Node* key, int32_t* value, Node** node = nullptr);
// :TEST, else :TEST-NOT (sense false), else the function of EQL.
Node* get_test_function(bool* sense);
Node* get_stream_arg();    // NIL, an UNNAMED-STREAM or an open FILE-STREAM
Node* get_filename_arg();  // a STRING, or a symbol's print name
bool needs_extension(const char* name);

// The same node, or numbers of one type with equal values.
inline bool eql(Node* a, Node* b) {
  if (a == b) return true;
  if (!a || !b || a->type != b->type) return false;
  if (a->type == FIXNUM) return a->int_value == b->int_value;
  if (a->type == FLONUM) return a->float_value == b->float_value;
  return false;
}
bool equal(Node* a, Node* b);
