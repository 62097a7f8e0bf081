// The calls of common built-ins that the evaluator answers from the evaluated arguments alone:
// fixnum arithmetic with a shared small result, fixnum comparisons, NULL, EQ, CAR and CDR.
#pragma once

#include <cstdint>

#include "memory/alloc.h"
#include "memory/node.h"
#include "symbols/builtin_list.h"
#include "symbols/function_table.h"
#include "symbols/system_symbols.h"

namespace direct_builtins {

enum Op : uint8_t {
  NOT_DIRECT,
  PLUS,
  MINUS,
  ONE_PLUS,
  ONE_MINUS,
  LESS,
  GREATER,
  NUM_EQUAL,
  NULL_TEST,
  EQ_TEST,
  CAR_OF,
  CDR_OF,
};

constexpr bool same_name(const char* a, const char* b) {
  while (*a && *a == *b) ++a, ++b;
  return *a == *b;
}

// By the routine's name, which a constant expression can compare in every build.
constexpr Op op_of(const char* routine) {
  constexpr struct {
    const char* routine;
    Op op;
  } table[] = {
      {"builtin_plus", PLUS},           {"builtin_minus", MINUS},    {"builtin_one_plus", ONE_PLUS},
      {"builtin_one_minus", ONE_MINUS}, {"builtin_lt", LESS},        {"builtin_gt", GREATER},
      {"builtin_num_eq", NUM_EQUAL},    {"builtin_null", NULL_TEST}, {"builtin_eq", EQ_TEST},
      {"builtin_car", CAR_OF},          {"builtin_cdr", CDR_OF}};
  for (const auto& entry : table)
    if (same_name(entry.routine, routine)) return entry.op;
  return NOT_DIRECT;
}

// By slot, as the function table lists the routines; a SUBR's slot names its routine there.
#define DIRECT_ENTRY(slot, name, kind, routine) op_of(#routine),
inline constexpr Op ops[] = {FUNCTION_TABLE(DIRECT_ENTRY)};
#undef DIRECT_ENTRY
static_assert(sizeof ops / sizeof ops[0] == FUNCTION_TABLE_SIZE);
constexpr int direct_count() {
  int n = 0;
  for (Op op : ops) n += op != NOT_DIRECT;
  return n;
}
static_assert(direct_count() == CDR_OF, "every routine named above is in the function table");

inline bool two_fixnums(Node** args, int count) {
  return count == 2 && fixnump(args[0]) && fixnump(args[1]);
}

// A result with a shared node needs no allocation; any other is left to the routine, whose
// 32-bit wrapping agrees with the exact value inside the shared range.
inline bool shared_fixnum(int64_t n, Node** value) {
  if (n < FIXNUM_CACHE_LOW || n > FIXNUM_CACHE_HIGH) return false;
  *value = small_fixnum(static_cast<int>(n));
  return true;
}

inline bool list_part(Node* list, bool want_car, Node** value) {
  if (consp(list)) {
    *value = want_car ? list->pair.car : list->pair.cdr;
    return true;
  }
  if (list) return false;  // the routine's error
  *value = NIL;
  return true;
}

}  // namespace direct_builtins

// The value of a call of the SUBR fun on its count arguments at args, when the call is one that
// can neither fail, allocate nor evaluate: then nothing (no hook, break loop, backtrace or
// collection) could ever see the frame the call would have made current, and the caller drops
// the frame unfinished. False leaves the call to the built-in's own routine, which gives the
// same value in those cases and handles all the others.
inline bool direct_builtin_value(const Node* fun, Node** args, int count, Node** value) {
  using namespace direct_builtins;
  uint32_t slot = static_cast<uint32_t>(fun->subr.slot);
  if (slot >= FUNCTION_TABLE_SIZE) return false;
  switch (ops[slot]) {
    case NOT_DIRECT:
      return false;
    case PLUS:
      return two_fixnums(args, count) &&
             shared_fixnum(int64_t{fixval(args[0])} + fixval(args[1]), value);
    case MINUS:
      return two_fixnums(args, count) &&
             shared_fixnum(int64_t{fixval(args[0])} - fixval(args[1]), value);
    case ONE_PLUS:
      return count == 1 && fixnump(args[0]) && shared_fixnum(int64_t{fixval(args[0])} + 1, value);
    case ONE_MINUS:
      return count == 1 && fixnump(args[0]) && shared_fixnum(int64_t{fixval(args[0])} - 1, value);
    case LESS:
      if (!two_fixnums(args, count)) return false;
      *value = lisp_bool(fixval(args[0]) < fixval(args[1]));
      return true;
    case GREATER:
      if (!two_fixnums(args, count)) return false;
      *value = lisp_bool(fixval(args[0]) > fixval(args[1]));
      return true;
    case NUM_EQUAL:
      if (!two_fixnums(args, count)) return false;
      *value = lisp_bool(fixval(args[0]) == fixval(args[1]));
      return true;
    case NULL_TEST:
      if (count != 1) return false;
      *value = lisp_bool(!args[0]);
      return true;
    case EQ_TEST:
      if (count != 2) return false;
      *value = lisp_bool(args[0] == args[1]);
      return true;
    case CAR_OF:
      return count == 1 && list_part(args[0], true, value);
    case CDR_OF:
      return count == 1 && list_part(args[0], false, value);
  }
  return false;
}
