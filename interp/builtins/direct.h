// The calls of common built-ins that the evaluator answers from the evaluated arguments alone:
// fixnum arithmetic and comparisons, the type tests ATOM, CONSP and NULL (NOT is NULL's node),
// EQ, EQL, and CAR, CDR and the chains of them that the common accessors take.
#pragma once

#include <cstdint>

#include "memory/alloc.h"
#include "memory/node.h"
#include "symbols/args.h"
#include "symbols/builtin_list.h"
#include "symbols/function_table.h"
#include "symbols/system_symbols.h"

namespace direct_builtins {

enum Op : uint8_t {
  NOT_DIRECT,
  PLUS,
  MINUS,
  TIMES,
  REMAINDER,
  ONE_PLUS,
  ONE_MINUS,
  LESS,
  GREATER,
  LESS_OR_EQUAL,
  GREATER_OR_EQUAL,
  NUM_EQUAL,
  NUM_NOT_EQUAL,
  ZERO_TEST,
  NULL_TEST,
  ATOM_TEST,
  CONS_TEST,
  EQ_TEST,
  EQL_TEST,
  CAR_OF,
  CDR_OF,
  CADR_OF,
  CDDR_OF,
  CADDR_OF,
  LAST_OP = CADDR_OF,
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
  } table[] = {{"builtin_plus", PLUS},         {"builtin_minus", MINUS},
               {"builtin_times", TIMES},       {"builtin_rem", REMAINDER},
               {"builtin_one_plus", ONE_PLUS}, {"builtin_one_minus", ONE_MINUS},
               {"builtin_lt", LESS},           {"builtin_gt", GREATER},
               {"builtin_le", LESS_OR_EQUAL},  {"builtin_ge", GREATER_OR_EQUAL},
               {"builtin_num_eq", NUM_EQUAL},  {"builtin_num_ne", NUM_NOT_EQUAL},
               {"builtin_zerop", ZERO_TEST},   {"builtin_null", NULL_TEST},
               {"builtin_atom", ATOM_TEST},    {"builtin_consp", CONS_TEST},
               {"builtin_eq", EQ_TEST},        {"builtin_eql", EQL_TEST},
               {"builtin_car", CAR_OF},        {"builtin_cdr", CDR_OF},
               {"builtin_cadr", CADR_OF},      {"builtin_cddr", CDDR_OF},
               {"builtin_caddr", CADDR_OF}};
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
static_assert(direct_count() == LAST_OP, "every routine named above is in the function table");

inline bool two_fixnums(Node** args, int count) {
  return count == 2 && fixnump(args[0]) && fixnump(args[1]);
}

// Sums and differences wrap around in 32 bits, as the routines compute them.
inline int32_t wrapped(int64_t n) { return static_cast<int32_t>(static_cast<uint32_t>(n)); }

// The path of CAR and CDR steps, innermost first ('a' or 'd'), as the routines take it: NIL
// gives NIL; anything else that is not a list is the routine's error.
inline bool list_path(Node* list, const char* path, Node** value) {
  for (; *path; ++path) {
    if (consp(list))
      list = *path == 'a' ? list->pair.car : list->pair.cdr;
    else if (list)
      return false;
  }
  *value = list;
  return true;
}

// The remainder as the routine computes it; a divisor of 0 is the routine's error.
inline bool remainder_of(int32_t a, int32_t b, int32_t* n) {
  if (b == 0) return false;
  *n = b == -1 ? 0 : a % b;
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
[[gnu::always_inline]] inline DirectCall direct_builtin_call(const Node* fun, Node** args,
                                                             int count, Node** value,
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
    case TIMES:
      if (!two_fixnums(args, count)) return NOT_DIRECT_CALL;
      n = static_cast<int32_t>(static_cast<uint32_t>(fixval(args[0])) *
                               static_cast<uint32_t>(fixval(args[1])));
      break;
    case REMAINDER:
      if (!two_fixnums(args, count) || !remainder_of(fixval(args[0]), fixval(args[1]), &n))
        return NOT_DIRECT_CALL;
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
    case LESS_OR_EQUAL:
      if (!two_fixnums(args, count)) return NOT_DIRECT_CALL;
      *value = lisp_bool(fixval(args[0]) <= fixval(args[1]));
      return DIRECT_VALUE;
    case GREATER_OR_EQUAL:
      if (!two_fixnums(args, count)) return NOT_DIRECT_CALL;
      *value = lisp_bool(fixval(args[0]) >= fixval(args[1]));
      return DIRECT_VALUE;
    case NUM_EQUAL:
      if (!two_fixnums(args, count)) return NOT_DIRECT_CALL;
      *value = lisp_bool(fixval(args[0]) == fixval(args[1]));
      return DIRECT_VALUE;
    case NUM_NOT_EQUAL:
      if (!two_fixnums(args, count)) return NOT_DIRECT_CALL;
      *value = lisp_bool(fixval(args[0]) != fixval(args[1]));
      return DIRECT_VALUE;
    case ZERO_TEST:
      if (count != 1 || !fixnump(args[0])) return NOT_DIRECT_CALL;
      *value = lisp_bool(fixval(args[0]) == 0);
      return DIRECT_VALUE;
    case NULL_TEST:
      if (count != 1) return NOT_DIRECT_CALL;
      *value = lisp_bool(!args[0]);
      return DIRECT_VALUE;
    case ATOM_TEST:
      if (count != 1) return NOT_DIRECT_CALL;
      *value = lisp_bool(!consp(args[0]));
      return DIRECT_VALUE;
    case CONS_TEST:
      if (count != 1) return NOT_DIRECT_CALL;
      *value = lisp_bool(consp(args[0]));
      return DIRECT_VALUE;
    case EQ_TEST:
      if (count != 2) return NOT_DIRECT_CALL;
      *value = lisp_bool(args[0] == args[1]);
      return DIRECT_VALUE;
    case EQL_TEST:
      if (count != 2) return NOT_DIRECT_CALL;
      *value = lisp_bool(eql(args[0], args[1]));
      return DIRECT_VALUE;
    case CAR_OF:
      return count == 1 && list_path(args[0], "a", value) ? DIRECT_VALUE : NOT_DIRECT_CALL;
    case CDR_OF:
      return count == 1 && list_path(args[0], "d", value) ? DIRECT_VALUE : NOT_DIRECT_CALL;
    case CADR_OF:
      return count == 1 && list_path(args[0], "da", value) ? DIRECT_VALUE : NOT_DIRECT_CALL;
    case CDDR_OF:
      return count == 1 && list_path(args[0], "dd", value) ? DIRECT_VALUE : NOT_DIRECT_CALL;
    case CADDR_OF:
      return count == 1 && list_path(args[0], "dda", value) ? DIRECT_VALUE : NOT_DIRECT_CALL;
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
