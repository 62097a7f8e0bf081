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

// Sums and differences wrap around in 32 bits, as the routines compute them.
inline int32_t wrapped(int64_t n) { return static_cast<int32_t>(static_cast<uint32_t>(n)); }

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

enum DirectCall { NOT_DIRECT_CALL, DIRECT_VALUE, DIRECT_NEW_FIXNUM };

// What a call of the SUBR fun on its count arguments at args gives, when the call is one that
// can neither fail nor evaluate: DIRECT_VALUE with *value, for a call that also allocates
// nothing, so that nothing (no hook, break loop, backtrace or collection) could ever see the
// frame it would have made current and the caller drops the frame unfinished; DIRECT_NEW_FIXNUM
// with *number, an integer result without a shared node, which the caller makes with the
// frame current, as the routine would. NOT_DIRECT_CALL leaves the call to the routine, which
// handles all the other cases.
inline DirectCall direct_builtin_call(const Node* fun, Node** args, int count, Node** value,
                                      int32_t* number) {
  using namespace direct_builtins;
  uint32_t slot = static_cast<uint32_t>(fun->subr.slot);
  if (slot >= FUNCTION_TABLE_SIZE) return NOT_DIRECT_CALL;
  int32_t n;
  switch (ops[slot]) {
    case NOT_DIRECT:
      return NOT_DIRECT_CALL;
    case PLUS:
      if (!two_fixnums(args, count)) return NOT_DIRECT_CALL;
      n = wrapped(int64_t{fixval(args[0])} + fixval(args[1]));
      break;
    case MINUS:
      if (!two_fixnums(args, count)) return NOT_DIRECT_CALL;
      n = wrapped(int64_t{fixval(args[0])} - fixval(args[1]));
      break;
    case ONE_PLUS:
      if (count != 1 || !fixnump(args[0])) return NOT_DIRECT_CALL;
      n = wrapped(int64_t{fixval(args[0])} + 1);
      break;
    case ONE_MINUS:
      if (count != 1 || !fixnump(args[0])) return NOT_DIRECT_CALL;
      n = wrapped(int64_t{fixval(args[0])} - 1);
      break;
    case LESS:
      if (!two_fixnums(args, count)) return NOT_DIRECT_CALL;
      *value = lisp_bool(fixval(args[0]) < fixval(args[1]));
      return DIRECT_VALUE;
    case GREATER:
      if (!two_fixnums(args, count)) return NOT_DIRECT_CALL;
      *value = lisp_bool(fixval(args[0]) > fixval(args[1]));
      return DIRECT_VALUE;
    case NUM_EQUAL:
      if (!two_fixnums(args, count)) return NOT_DIRECT_CALL;
      *value = lisp_bool(fixval(args[0]) == fixval(args[1]));
      return DIRECT_VALUE;
    case NULL_TEST:
      if (count != 1) return NOT_DIRECT_CALL;
      *value = lisp_bool(!args[0]);
      return DIRECT_VALUE;
    case EQ_TEST:
      if (count != 2) return NOT_DIRECT_CALL;
      *value = lisp_bool(args[0] == args[1]);
      return DIRECT_VALUE;
    case CAR_OF:
      return count == 1 && list_part(args[0], true, value) ? DIRECT_VALUE : NOT_DIRECT_CALL;
    case CDR_OF:
      return count == 1 && list_part(args[0], false, value) ? DIRECT_VALUE : NOT_DIRECT_CALL;
    default:
      return NOT_DIRECT_CALL;
  }
  if (n < FIXNUM_CACHE_LOW || n > FIXNUM_CACHE_HIGH) {
    *number = n;
    return DIRECT_NEW_FIXNUM;
  }
  *value = small_fixnum(n);
  return DIRECT_VALUE;
}
