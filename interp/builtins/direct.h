// The calls of common built-ins that the evaluator (and the calling protocol of the list
// functions) answers from the evaluated arguments alone: fixnum arithmetic and comparisons, the
// type tests ATOM, CONSP and NULL (NOT is NULL's node), EQ, EQL, CAR, CDR and the chains of them
// that the common accessors take, AREF, GET, the walks of LENGTH, NTH, NTHCDR, LAST, MEMBER and
// ASSOC, RPLACA and RPLACD, the string comparisons, LOGAND, LOGIOR and LOGXOR, and the
// allocations of CONS, LIST, FLOAT, SQRT, SIN, COS and two-number float arithmetic.
#pragma once

#include <cmath>
#include <cstdint>

#include "builtins/text.h"
#include "memory/alloc.h"
#include "memory/gc.h"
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
  QUOTIENT,
  ARRAY_REF,
  PROPERTY_OF,
  LENGTH_OF,
  NTH_OF,
  NTHCDR_OF,
  LAST_OF,
  MEMBER_OF,
  ASSOC_OF,
  SET_CAR,
  SET_CDR,
  NEW_CONS,
  NEW_LIST,
  STRING_LESS,  // the six string comparisons in the order of CompareKind
  STRING_NOT_GREATER,
  STRING_EQUAL,
  STRING_NOT_EQUAL,
  STRING_NOT_LESS,
  STRING_GREATER,
  BIT_AND,
  BIT_OR,
  BIT_XOR,
  TO_FLOAT,
  SQUARE_ROOT,
  SINE,
  COSINE,
  LAST_OP = COSINE,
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
  } table[] = {{"builtin_plus", PLUS},
               {"builtin_minus", MINUS},
               {"builtin_times", TIMES},
               {"builtin_rem", REMAINDER},
               {"builtin_one_plus", ONE_PLUS},
               {"builtin_one_minus", ONE_MINUS},
               {"builtin_lt", LESS},
               {"builtin_gt", GREATER},
               {"builtin_le", LESS_OR_EQUAL},
               {"builtin_ge", GREATER_OR_EQUAL},
               {"builtin_num_eq", NUM_EQUAL},
               {"builtin_num_ne", NUM_NOT_EQUAL},
               {"builtin_zerop", ZERO_TEST},
               {"builtin_null", NULL_TEST},
               {"builtin_atom", ATOM_TEST},
               {"builtin_consp", CONS_TEST},
               {"builtin_eq", EQ_TEST},
               {"builtin_eql", EQL_TEST},
               {"builtin_car", CAR_OF},
               {"builtin_cdr", CDR_OF},
               {"builtin_cadr", CADR_OF},
               {"builtin_cddr", CDDR_OF},
               {"builtin_caddr", CADDR_OF},
               {"builtin_quotient", QUOTIENT},
               {"builtin_aref", ARRAY_REF},
               {"builtin_get", PROPERTY_OF},
               {"builtin_length", LENGTH_OF},
               {"builtin_nth", NTH_OF},
               {"builtin_nthcdr", NTHCDR_OF},
               {"builtin_last", LAST_OF},
               {"builtin_member", MEMBER_OF},
               {"builtin_assoc", ASSOC_OF},
               {"builtin_rplaca", SET_CAR},
               {"builtin_rplacd", SET_CDR},
               {"builtin_cons", NEW_CONS},
               {"builtin_list", NEW_LIST},
               {"builtin_string_lt", STRING_LESS},
               {"builtin_string_le", STRING_NOT_GREATER},
               {"builtin_string_eq", STRING_EQUAL},
               {"builtin_string_ne", STRING_NOT_EQUAL},
               {"builtin_string_ge", STRING_NOT_LESS},
               {"builtin_string_gt", STRING_GREATER},
               {"builtin_logand", BIT_AND},
               {"builtin_logior", BIT_OR},
               {"builtin_logxor", BIT_XOR},
               {"builtin_float", TO_FLOAT},
               {"builtin_sqrt", SQUARE_ROOT},
               {"builtin_sin", SINE},
               {"builtin_cos", COSINE}};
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

// +, - or * of three or more fixnums, left to right; each step wraps around in 32 bits as the
// routine's does.
inline bool fixnum_chain(char op, Node** args, int count, int32_t* n) {
  if (count < 3) return false;
  for (int i = 0; i < count; ++i)
    if (!fixnump(args[i])) return false;
  uint32_t acc = static_cast<uint32_t>(fixval(args[0]));
  for (int i = 1; i < count; ++i) {
    uint32_t x = static_cast<uint32_t>(fixval(args[i]));
    acc = op == '+' ? acc + x : op == '-' ? acc - x : acc * x;
  }
  *n = static_cast<int32_t>(acc);
  return true;
}

// The six comparisons of two fixnums, for a caller that has the operation rather than a frame.
inline bool compares_fixnums(Op op, int32_t a, int32_t b, bool* truth) {
  switch (op) {
    case LESS:
      *truth = a < b;
      return true;
    case GREATER:
      *truth = a > b;
      return true;
    case LESS_OR_EQUAL:
      *truth = a <= b;
      return true;
    case GREATER_OR_EQUAL:
      *truth = a >= b;
      return true;
    case NUM_EQUAL:
      *truth = a == b;
      return true;
    case NUM_NOT_EQUAL:
      *truth = a != b;
      return true;
    default:
      return false;
  }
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

// The quotient as the routine computes it; a divisor of 0 is the routine's error.
inline bool quotient_of(int32_t a, int32_t b, int32_t* n) {
  if (b == 0) return false;
  *n = b == -1 ? static_cast<int32_t>(0u - static_cast<uint32_t>(a)) : a / b;
  return true;
}

// The walks below give up after this many steps and leave the call to the routine: a list the
// program made circular is the routine's to walk (it polls the break keys as it goes), and the
// routine's answer for a list this long is the same, only found again.
constexpr int32_t WALK_LIMIT = 1 << 16;

// The place NTH and NTHCDR reach: n cdrs on, or the first non-CONS before that.
inline bool nth_place(int32_t n, Node* list, Node** place) {
  if (n > WALK_LIMIT) return false;
  for (; n > 0 && consp(list); --n) list = list->pair.cdr;
  *place = list;
  return true;
}

// LAST: the last cons of a proper list, the final atom of a dotted one, NIL for NIL. Two conses
// a round, so that counting the limit costs half as much.
inline bool last_place(Node* list, Node** place) {
  for (int32_t rounds = WALK_LIMIT / 2; rounds > 0; --rounds) {
    for (int k = 0; k < 2; ++k) {
      Node* rest;
      if (!consp(list) || !(rest = list->pair.cdr)) {
        *place = list;
        return true;
      }
      list = rest;
    }
  }
  return false;
}

// The number of conses of a list that is not too long, two a round; false for a longer one.
inline bool list_length(Node* list, int32_t* n) {
  int32_t count = 0;
  for (int32_t rounds = WALK_LIMIT / 2; rounds > 0; --rounds) {
    if (!consp(list)) break;
    list = list->pair.cdr;
    if (!consp(list)) {
      ++count;
      break;
    }
    list = list->pair.cdr;
    count += 2;
  }
  if (consp(list)) return false;
  *n = count;
  return true;
}

// LENGTH of NIL, a string, an array or a list that is not too long; anything else (a circle,
// a type error) is the routine's.
inline bool length_of(Node* value, int32_t* n) {
  if (!value) {
    *n = 0;
    return true;
  }
  switch (value->type) {
    case STRING:
      *n = str_len(value);
      return true;
    case ARRAY:
      *n = vec_size(value);
      return true;
    case CONS:
      return list_length(value, n);
    default:
      return false;
  }
}

// GET: the value after the first indicator EQ to the one asked for, or NIL, as the routine's
// walk pair by pair finds it. Two pairs a round, so that counting the limit costs half as much.
inline bool property_of(Node* sym, Node* indicator, Node** value) {
  Node* p = sym_plist(sym);
  for (int32_t rounds = WALK_LIMIT / 2; rounds > 0; --rounds) {
    for (int k = 0; k < 2; ++k) {
      Node* rest;
      if (!consp(p) || !consp(rest = p->pair.cdr)) {
        *value = NIL;
        return true;
      }
      if (p->pair.car == indicator) {
        *value = rest->pair.car;
        return true;
      }
      p = rest->pair.cdr;
    }
  }
  return false;
}

// The test MEMBER and ASSOC take from their keyword arguments (the count n of them that follow
// the item and the list), when it is EQ or EQL, which the routines compare without calling;
// matches says what a comparison's truth must be for a match (false for :TEST-NOT).
enum SearchTest : uint8_t { SEARCH_BY_ROUTINE, SEARCH_EQ, SEARCH_EQL };

inline SearchTest search_test(Node** keys, int n, bool* matches) {
  if (n >= 4) return SEARCH_BY_ROUTINE;  // a :TEST further on would take precedence
  Node* f = sym_function(s_EQL);
  *matches = true;
  if (n >= 2 && keys[0] == k_TEST) {
    f = keys[1];
  } else if (n >= 2 && keys[0] == k_TEST_NOT) {
    f = keys[1];
    *matches = false;
  }
  if (symbolp(f)) f = sym_function(f);
  if (!f || f->type != SUBR) return SEARCH_BY_ROUTINE;
  if (f->subr.handler == builtin_eq) return SEARCH_EQ;
  if (f->subr.handler == builtin_eql) return SEARCH_EQL;
  return SEARCH_BY_ROUTINE;
}

// MEMBER (Assoc false) or ASSOC (Assoc true): the first tail, or the first entry that is a
// cons, whose element matches by same.
template <bool Assoc, class Same>
inline bool search_walk(Node* list, Node** value, Same same) {
  for (int32_t left = WALK_LIMIT; consp(list); list = list->pair.cdr) {
    Node* x = list->pair.car;
    if (Assoc ? consp(x) && same(x->pair.car) : same(x)) {
      *value = Assoc ? x : list;
      return true;
    }
    if (--left == 0) return false;
  }
  *value = NIL;
  return true;
}

// The same walk for a test by EQ, the commonest search, two conses a round so that counting the
// limit costs half as much. ASSOC compares an entry's key before its type is tested: the key field
// of an entry that is not a cons is a payload of another kind, which may only by chance hold the
// item's address, and the type decides such a match.
template <bool Assoc>
inline bool search_walk_eq(Node* list, Node* item, Node** value) {
  for (int32_t rounds = WALK_LIMIT / 2; rounds > 0; --rounds) {
    for (int k = 0; k < 2; ++k) {
      if (!consp(list)) {
        *value = NIL;
        return true;
      }
      Node* x = list->pair.car;
      if (Assoc ? x && x->pair.car == item && x->type == CONS : x == item) {
        *value = Assoc ? x : list;
        return true;
      }
      list = list->pair.cdr;
    }
  }
  return false;
}

// MEMBER or ASSOC over a list that is not too long. EQL differs from EQ only for numbers.
template <bool Assoc>
inline bool search(Node** args, int count, Node** value) {
  if (count < 2 || !listp(args[1])) return false;
  bool matches;
  SearchTest test = search_test(args + 2, count - 2, &matches);
  if (test == SEARCH_BY_ROUTINE) return false;
  Node* item = args[0];
  if (matches && (test == SEARCH_EQ || !numberp(item)))
    return search_walk_eq<Assoc>(args[1], item, value);
  bool by_value = test == SEARCH_EQL;
  return search_walk<Assoc>(args[1], value, [item, by_value, matches](Node* x) {
    return (by_value ? eql(item, x) : item == x) == matches;
  });
}

// Whether the count of new nodes asked for can all be taken from the free list, so that making them
// cannot collect, and the frame that starts at frame would be finished without a node for its link
// or count: then nothing could ever see that frame, and it need not be finished.
inline bool made_unseen(Node** frame, int count, int32_t nodes) {
  return !GC_STRESS && free_count >= nodes && frame - frame_ptr <= FIXNUM_CACHE_HIGH &&
         count <= FIXNUM_CACHE_HIGH;
}

// A call that allocates is made with its frame finished and current, as the routine would have
// it, so that a collection, the collector's hook and a break loop in the hook see the frame;
// the frame is popped once the node is made. When no collection can come, the frame is left
// unfinished, for the caller to drop.
template <class Make>
inline Node* made_in_frame(Node** args, int count, Make make, int32_t nodes = 1) {
  if (made_unseen(args - 3, count, nodes)) return make();
  finish_frame(args - 3, count);
  Node* node = make();
  pop_frame();
  return node;
}

// A new list of the arguments, consed from the last back as the routine does it.
inline Node* new_list(Node** args, int count) {
  if (Node* list = new_list_without_collection(args, count)) return list;
  Node* list = NIL;
  for (int i = count - 1; i >= 0; --i) list = make_cons(args[i], list);
  return list;
}

// Sums, differences and products of two numbers of which one is a FLONUM, as floating mode
// computes them.
[[gnu::always_inline]] inline bool float_pair(Node** args, int count, double* a, double* b) {
  if (count != 2 || !numberp(args[0]) || !numberp(args[1])) return false;
  if (!flonump(args[0]) && !flonump(args[1])) return false;
  *a = fixnump(args[0]) ? fixval(args[0]) : floval(args[0]);
  *b = fixnump(args[1]) ? fixval(args[1]) : floval(args[1]);
  return true;
}

inline Node* new_flonum(Node** args, int count, double x) {
  return made_in_frame(args, count, [x] { return make_flonum(x); });
}

}  // namespace direct_builtins

enum DirectCall { NOT_DIRECT_CALL, DIRECT_VALUE, DIRECT_NEW_FIXNUM };

// Whether the SUBR in slot may be answered without its frame (direct_builtin_call<false>) for
// some arguments: the operations that always allocate or change a cons never are.
constexpr bool answered_without_frame(uint32_t slot) {
  using namespace direct_builtins;
  if (slot >= FUNCTION_TABLE_SIZE) return false;
  switch (ops[slot]) {
    case NOT_DIRECT:
    case SET_CAR:
    case SET_CDR:
    case NEW_CONS:
    case NEW_LIST:
    case TO_FLOAT:
    case SQUARE_ROOT:
    case SINE:
    case COSINE:
      return false;
    default:
      return true;
  }
}

// What a call of the SUBR fun on its count arguments at args gives, when the call is one that
// can neither fail nor evaluate. args are the slots of the frame begun for the call and not yet
// finished, at the top of the ArgStack. DIRECT_VALUE with *value: the call is done; a call that
// allocates nothing left the frame unfinished, since nothing (no hook, break loop, backtrace
// or collection) could ever see it, and one that allocates (CONS, LIST, a float sum) finished
// it, made its node with it current, as the routine would, and popped it; either way the caller
// drops the frame. DIRECT_NEW_FIXNUM with *number, an integer result without a shared node,
// which the caller makes with the frame current, as the routine would. NOT_DIRECT_CALL leaves
// the call to the routine, which handles all the other cases.
//
// With InFrame false, args need not be frame slots (analysed code passes the values of
// arguments it evaluated without a frame): then the calls that would allocate or change a cons
// are left to the routine, with NOT_DIRECT_CALL, and the others are answered as above.
//
// direct_op_call is the same for the operation op, which a caller that knows it in advance (such
// as analysed code, for the built-in a form named) passes as a constant.
template <bool InFrame = true>
[[gnu::always_inline]] inline DirectCall direct_op_call(direct_builtins::Op op, Node** args,
                                                        int count, Node** value, int32_t* number) {
  using namespace direct_builtins;
  int32_t n;
  switch (op) {
    case NOT_DIRECT:
      return NOT_DIRECT_CALL;
    case PLUS:
      if (!two_fixnums(args, count)) {
        if (fixnum_chain('+', args, count, &n)) break;
        double a, b;
        if (!float_pair(args, count, &a, &b)) return NOT_DIRECT_CALL;
        if constexpr (!InFrame) return NOT_DIRECT_CALL;
        *value = new_flonum(args, count, a + b);
        return DIRECT_VALUE;
      }
      n = wrapped(int64_t{fixval(args[0])} + fixval(args[1]));
      break;
    case MINUS:
      if (!two_fixnums(args, count)) {
        if (fixnum_chain('-', args, count, &n)) break;
        double a, b;
        if (!float_pair(args, count, &a, &b)) return NOT_DIRECT_CALL;
        if constexpr (!InFrame) return NOT_DIRECT_CALL;
        *value = new_flonum(args, count, a - b);
        return DIRECT_VALUE;
      }
      n = wrapped(int64_t{fixval(args[0])} - fixval(args[1]));
      break;
    case TIMES:
      if (!two_fixnums(args, count)) {
        if (fixnum_chain('*', args, count, &n)) break;
        double a, b;
        if (!float_pair(args, count, &a, &b)) return NOT_DIRECT_CALL;
        if constexpr (!InFrame) return NOT_DIRECT_CALL;
        *value = new_flonum(args, count, a * b);
        return DIRECT_VALUE;
      }
      n = static_cast<int32_t>(static_cast<uint32_t>(fixval(args[0])) *
                               static_cast<uint32_t>(fixval(args[1])));
      break;
    case QUOTIENT:
      if (!two_fixnums(args, count) || !quotient_of(fixval(args[0]), fixval(args[1]), &n))
        return NOT_DIRECT_CALL;
      break;
    case BIT_AND:
      if (!two_fixnums(args, count)) return NOT_DIRECT_CALL;
      n = fixval(args[0]) & fixval(args[1]);
      break;
    case BIT_OR:
      if (!two_fixnums(args, count)) return NOT_DIRECT_CALL;
      n = fixval(args[0]) | fixval(args[1]);
      break;
    case BIT_XOR:
      if (!two_fixnums(args, count)) return NOT_DIRECT_CALL;
      n = fixval(args[0]) ^ fixval(args[1]);
      break;
    case TO_FLOAT: {
      if (count != 1 || !numberp(args[0])) return NOT_DIRECT_CALL;
      double x = fixnump(args[0]) ? fixval(args[0]) : floval(args[0]);
      if constexpr (!InFrame) return NOT_DIRECT_CALL;
      *value = new_flonum(args, count, x);  // a new node even for a float, as the routine's
      return DIRECT_VALUE;
    }
    case SQUARE_ROOT:  // of a float that is not negative
      if (count != 1 || !flonump(args[0]) || floval(args[0]) < 0.0) return NOT_DIRECT_CALL;
      if constexpr (!InFrame) return NOT_DIRECT_CALL;
      *value = new_flonum(args, count, std::sqrt(floval(args[0])));
      return DIRECT_VALUE;
    case SINE:
      if (count != 1 || !flonump(args[0])) return NOT_DIRECT_CALL;
      if constexpr (!InFrame) return NOT_DIRECT_CALL;
      *value = new_flonum(args, count, std::sin(floval(args[0])));
      return DIRECT_VALUE;
    case COSINE:
      if (count != 1 || !flonump(args[0])) return NOT_DIRECT_CALL;
      if constexpr (!InFrame) return NOT_DIRECT_CALL;
      *value = new_flonum(args, count, std::cos(floval(args[0])));
      return DIRECT_VALUE;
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
    case ARRAY_REF: {
      if (count != 2 || !arrayp(args[0]) || !fixnump(args[1])) return NOT_DIRECT_CALL;
      int32_t i = fixval(args[1]);
      if (i < 0 || i >= vec_size(args[0])) return NOT_DIRECT_CALL;
      *value = vec_ref(args[0], i);
      return DIRECT_VALUE;
    }
    case PROPERTY_OF:
      return count == 2 && symbolp(args[0]) && symbolp(args[1]) &&
                     property_of(args[0], args[1], value)
                 ? DIRECT_VALUE
                 : NOT_DIRECT_CALL;
    case LENGTH_OF:
      if (count != 1 || !length_of(args[0], &n)) return NOT_DIRECT_CALL;
      break;
    case NTH_OF:
    case NTHCDR_OF: {
      if (count != 2 || !fixnump(args[0]) || fixval(args[0]) < 0 || !listp(args[1]) ||
          !nth_place(fixval(args[0]), args[1], value))
        return NOT_DIRECT_CALL;
      if (op == NTH_OF && consp(*value)) *value = (*value)->pair.car;
      return DIRECT_VALUE;
    }
    case LAST_OF:
      return count == 1 && listp(args[0]) && last_place(args[0], value) ? DIRECT_VALUE
                                                                        : NOT_DIRECT_CALL;
    case MEMBER_OF:
      return search<false>(args, count, value) ? DIRECT_VALUE : NOT_DIRECT_CALL;
    case ASSOC_OF:
      return search<true>(args, count, value) ? DIRECT_VALUE : NOT_DIRECT_CALL;
    case SET_CAR:
    case SET_CDR:
      if (!InFrame || count != 2 || !consp(args[0])) return NOT_DIRECT_CALL;
      if (op == SET_CAR)
        set_car(args[0], args[1]);
      else
        set_cdr(args[0], args[1]);
      *value = args[0];
      return DIRECT_VALUE;
    case NEW_CONS:
      if (!InFrame || count != 2) return NOT_DIRECT_CALL;
      *value = made_in_frame(args, count, [args] { return make_cons(args[0], args[1]); });
      return DIRECT_VALUE;
    case NEW_LIST:
      if (!InFrame && count) return NOT_DIRECT_CALL;
      *value = count ? made_in_frame(
                           args, count, [args, count] { return new_list(args, count); }, count)
                     : NIL;
      return DIRECT_VALUE;
    case STRING_LESS:
    case STRING_NOT_GREATER:
    case STRING_EQUAL:
    case STRING_NOT_EQUAL:
    case STRING_NOT_LESS:
    case STRING_GREATER: {
      if (count != 2 || !stringp(args[0]) || !stringp(args[1])) return NOT_DIRECT_CALL;
      auto kind = static_cast<CompareKind>(op - STRING_LESS);
      n = compare_texts(kind, false, str_text(args[0]), 0, str_len(args[0]), str_text(args[1]), 0,
                        str_len(args[1]));
      if (n < 0) {
        *value = lisp_bool(n == COMPARED_TRUE);
        return DIRECT_VALUE;
      }
      break;
    }
    default:  // every Op has its case; the table holds nothing else
      __builtin_unreachable();
  }
  if (n < FIXNUM_CACHE_LOW || n > FIXNUM_CACHE_HIGH) {
    *number = n;
    return DIRECT_NEW_FIXNUM;
  }
  *value = small_fixnum(n);
  return DIRECT_VALUE;
}

template <bool InFrame = true>
[[gnu::always_inline]] inline DirectCall direct_builtin_call(const Node* fun, Node** args,
                                                             int count, Node** value,
                                                             int32_t* number) {
  uint32_t slot = static_cast<uint32_t>(fun->subr.slot);
  if (slot >= FUNCTION_TABLE_SIZE) return NOT_DIRECT_CALL;
  return direct_op_call<InFrame>(direct_builtins::ops[slot], args, count, value, number);
}

// The operation of the SUBR fun, NOT_DIRECT for one never answered directly.
inline direct_builtins::Op direct_op_of(const Node* fun) {
  uint32_t slot = static_cast<uint32_t>(fun->subr.slot);
  return slot < FUNCTION_TABLE_SIZE ? direct_builtins::ops[slot] : direct_builtins::NOT_DIRECT;
}

// Whether a call of the SUBR fun on the fixnums a and b is a comparison, with its truth in
// *truth: what a test or sort predicate that is <, >, <=, >=, = or /= gives, asked without a
// frame, since nothing could see one.
inline bool direct_fixnum_comparison(const Node* fun, int32_t a, int32_t b, bool* truth) {
  uint32_t slot = static_cast<uint32_t>(fun->subr.slot);
  return slot < FUNCTION_TABLE_SIZE &&
         direct_builtins::compares_fixnums(direct_builtins::ops[slot], a, b, truth);
}
