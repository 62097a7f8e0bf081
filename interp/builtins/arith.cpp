// Arithmetic and comparison: the variadic operators, the one-argument functions, the numeric
// predicates and the chained comparisons (one routine per family, chosen by an operation
// code), GCD and RANDOM over the host's generator.
//
// A FIXNUM is a 32-bit integer that wraps modulo 2^32. Signed overflow is undefined in C++, so
// every operation that can overflow goes through uint32_t, whose conversion back to int32_t
// wraps. A FLONUM argument switches a call to floating mode for the rest of its arguments.
#include <cmath>
#include <cstdint>

#include "eval/errors.h"
#include "host/system.h"
#include "memory/alloc.h"
#include "symbols/args.h"
#include "symbols/builtin_list.h"
#include "symbols/system_symbols.h"

namespace {

inline uint32_t bits(int32_t n) { return static_cast<uint32_t>(n); }
inline int32_t wrap_add(int32_t a, int32_t b) { return static_cast<int32_t>(bits(a) + bits(b)); }
inline int32_t wrap_sub(int32_t a, int32_t b) { return static_cast<int32_t>(bits(a) - bits(b)); }
inline int32_t wrap_mul(int32_t a, int32_t b) { return static_cast<int32_t>(bits(a) * bits(b)); }
inline int32_t wrap_neg(int32_t a) { return static_cast<int32_t>(0u - bits(a)); }

inline Node* next_number() { return next_arg_of_type<numberp>(); }
inline double as_double(const Node* n) { return fixnump(n) ? fixval(n) : floval(n); }

[[noreturn]] void division_by_zero() { lisp_fail("division by zero"); }
[[noreturn]] void bad_integer_operation() { lisp_fail("bad integer operation"); }
[[noreturn]] void bad_float_operation() { lisp_fail("bad floating point operation"); }

// The one quotient that overflows, INT_MIN / -1, wraps to INT_MIN; its remainder is 0.
int32_t int_divide(int32_t a, int32_t b) {
  if (b == 0) division_by_zero();
  if (b == -1) return wrap_neg(a);
  return a / b;
}

int32_t int_remainder(int32_t a, int32_t b) {
  if (b == 0) division_by_zero();
  if (b == -1) return 0;
  return a % b;
}

int32_t int_operation(char op, int32_t acc, int32_t x) {
  switch (op) {
    case '+':
      return wrap_add(acc, x);
    case '-':
      return wrap_sub(acc, x);
    case '*':
      return wrap_mul(acc, x);
    case '/':
      return int_divide(acc, x);
    case '%':
      return int_remainder(acc, x);
    case '&':
      return acc & x;
    case '|':
      return acc | x;
    case '^':
      return acc ^ x;
    case 'm':
      return x < acc ? x : acc;
    case 'M':
      return x > acc ? x : acc;
    default:
      bad_integer_operation();
  }
}

double float_operation(char op, double acc, double x) {
  switch (op) {
    case '+':
      return acc + x;
    case '-':
      return acc - x;
    case '*':
      return acc * x;
    case '/':
      if (x == 0.0) division_by_zero();
      return acc / x;
    case 'E':
      return std::pow(acc, x);
    case 'm':
      return acc > x ? x : acc;
    case 'M':
      return acc < x ? x : acc;
    default:
      bad_float_operation();
  }
}

// A variadic operator given one argument: only - and / act on it.
Node* single_operand(char op, Node* arg) {
  if (fixnump(arg)) {
    int32_t n = fixval(arg);
    if (op == '-') return make_fixnum(wrap_neg(n));
    if (op == '/') {
      if (n == 0) division_by_zero();
      return make_fixnum(1 / n);  // 1, -1 or 0; cannot overflow
    }
    return make_fixnum(n);
  }
  double x = floval(arg);
  if (op == '-') return make_flonum(-x);
  if (op == '/') {
    if (x == 0.0) division_by_zero();
    return make_flonum(1.0 / x);
  }
  return make_flonum(x);
}

// Floating mode for the rest of the call: combines arg, then every argument left.
Node* float_rest(char op, double acc, Node* arg) {
  for (;;) {
    acc = float_operation(op, acc, as_double(arg));
    if (!more_args()) return make_flonum(acc);
    arg = next_number();
  }
}

Node* arith_variadic(char op) {
  Node* arg = next_number();
  if (!more_args()) return single_operand(op, arg);
  if (flonump(arg)) return float_rest(op, floval(arg), next_number());
  int32_t acc = fixval(arg);
  while (more_args()) {
    arg = next_number();
    if (flonump(arg)) return float_rest(op, acc, arg);
    acc = int_operation(op, acc, fixval(arg));
  }
  return make_fixnum(acc);
}

// The two-fixnum case that dominates loops and recursion, ahead of the family routine; its
// results are those of the general path.
inline bool two_fixnums() {
  return arg_count == 2 && fixnump(arg_cursor[0]) && fixnump(arg_cursor[1]);
}

// Doubles outside the 32-bit range saturate to the nearest end of it, and NaN gives 0: a
// plain conversion of those would be undefined.
int32_t truncate_double(double x) {
  if (std::isnan(x)) return 0;
  if (x >= 2147483648.0) return INT32_MAX;
  if (x <= -2147483649.0) return INT32_MIN;
  return static_cast<int32_t>(x);
}

// The whole 32-bit bound is used; the generator is the host's. A bound of 0 would divide by
// zero.
int32_t random_below(int32_t bound) {
  if (bound == 0) division_by_zero();
  return host_random(bound);
}

Node* arith_unary(char op) {
  Node* arg = next_number();
  last_arg();
  if (fixnump(arg)) {
    int32_t n = fixval(arg);
    switch (op) {
      case '+':
        return make_fixnum(wrap_add(n, 1));
      case '-':
        return make_fixnum(wrap_sub(n, 1));
      case 'A':
        return make_fixnum(n < 0 ? wrap_neg(n) : n);
      case 'F':
        return make_flonum(n);
      case 'I':
        return make_fixnum(n);
      case '?':
        return make_fixnum(random_below(n));
      case '~':
        return make_fixnum(~n);
      default:
        bad_integer_operation();
    }
  }
  double x = floval(arg);
  switch (op) {
    case '+':
      return make_flonum(x + 1.0);
    case '-':
      return make_flonum(x - 1.0);
    case 'A':
      return make_flonum(x >= 0.0 ? x : -x);
    case 'F':
      return make_flonum(x);
    case 'I':
      return make_fixnum(truncate_double(x));
    case 'S':
      return make_flonum(std::sin(x));
    case 'C':
      return make_flonum(std::cos(x));
    case 'T':
      return make_flonum(std::tan(x));
    case 'E':
      return make_flonum(std::exp(x));
    case 'R':
      if (x < 0.0) lisp_fail("square root of a negative number");
      return make_flonum(std::sqrt(x));
    default:
      bad_float_operation();
  }
}

Node* arith_predicate(char op) {
  Node* arg = next_number();
  last_arg();
  if (fixnump(arg)) {
    int32_t n = fixval(arg);
    switch (op) {
      case '-':
        return lisp_bool(n < 0);
      case 'Z':
        return lisp_bool(n == 0);
      case '+':
        return lisp_bool(n > 0);
      case 'E':
        return lisp_bool((n & 1) == 0);
      default:
        return lisp_bool((n & 1) != 0);
    }
  }
  double x = floval(arg);
  switch (op) {
    case '-':
      return lisp_bool(x < 0.0);
    case 'Z':
      return lisp_bool(x == 0.0);
    case '+':
      return lisp_bool(x > 0.0);
    default:
      bad_float_operation();
  }
}

bool int_compare(char op, int32_t a, int32_t b) {
  switch (op) {
    case '<':
      return a < b;
    case 'L':
      return a <= b;
    case '=':
      return a == b;
    case '#':
      return a != b;
    case 'G':
      return a >= b;
    default:
      return a > b;
  }
}

// Doubles compare by the sign of their difference.
bool float_compare(char op, double a, double b) {
  double d = a - b;
  switch (op) {
    case '<':
      return d < 0.0;
    case 'L':
      return d <= 0.0;
    case '=':
      return d == 0.0;
    case '#':
      return d != 0.0;
    case 'G':
      return d >= 0.0;
    default:
      return d > 0.0;
  }
}

// Only neighbours are compared; after the first false pair nothing more is fetched or tested.
Node* arith_compare(char op) {
  Node* arg = next_number();
  bool floating = flonump(arg);
  int32_t held_int = floating ? 0 : fixval(arg);
  double held_float = floating ? floval(arg) : 0.0;
  bool result = true;
  while (result && more_args()) {
    arg = next_number();
    if (!floating && flonump(arg)) {
      floating = true;
      held_float = held_int;
    }
    if (floating) {
      double b = as_double(arg);
      result = float_compare(op, held_float, b);
      held_float = b;
    } else {
      int32_t b = fixval(arg);
      result = int_compare(op, held_int, b);
      held_int = b;
    }
  }
  return lisp_bool(result);
}

}  // namespace

Node* builtin_plus() {
  if (two_fixnums()) return make_fixnum(wrap_add(fixval(arg_cursor[0]), fixval(arg_cursor[1])));
  return arith_variadic('+');
}
Node* builtin_minus() {
  if (two_fixnums()) return make_fixnum(wrap_sub(fixval(arg_cursor[0]), fixval(arg_cursor[1])));
  return arith_variadic('-');
}
Node* builtin_times() {
  if (two_fixnums()) return make_fixnum(wrap_mul(fixval(arg_cursor[0]), fixval(arg_cursor[1])));
  return arith_variadic('*');
}
Node* builtin_quotient() { return arith_variadic('/'); }
Node* builtin_rem() { return arith_variadic('%'); }
Node* builtin_min() { return arith_variadic('m'); }
Node* builtin_max() { return arith_variadic('M'); }
Node* builtin_expt() { return arith_variadic('E'); }
Node* builtin_logand() { return arith_variadic('&'); }
Node* builtin_logior() { return arith_variadic('|'); }
Node* builtin_logxor() { return arith_variadic('^'); }

Node* builtin_one_plus() {
  if (arg_count == 1 && fixnump(arg_cursor[0]))
    return make_fixnum(wrap_add(fixval(arg_cursor[0]), 1));
  return arith_unary('+');
}
Node* builtin_one_minus() {
  if (arg_count == 1 && fixnump(arg_cursor[0]))
    return make_fixnum(wrap_sub(fixval(arg_cursor[0]), 1));
  return arith_unary('-');
}
Node* builtin_abs() { return arith_unary('A'); }
Node* builtin_sin() { return arith_unary('S'); }
Node* builtin_cos() { return arith_unary('C'); }
Node* builtin_tan() { return arith_unary('T'); }
Node* builtin_exp() { return arith_unary('E'); }
Node* builtin_sqrt() { return arith_unary('R'); }
Node* builtin_truncate() { return arith_unary('I'); }
Node* builtin_float() { return arith_unary('F'); }
Node* builtin_random() { return arith_unary('?'); }
Node* builtin_lognot() { return arith_unary('~'); }

Node* builtin_minusp() { return arith_predicate('-'); }
Node* builtin_zerop() { return arith_predicate('Z'); }
Node* builtin_plusp() { return arith_predicate('+'); }
Node* builtin_evenp() { return arith_predicate('E'); }
Node* builtin_oddp() { return arith_predicate('O'); }

Node* builtin_lt() {
  if (two_fixnums()) return lisp_bool(fixval(arg_cursor[0]) < fixval(arg_cursor[1]));
  return arith_compare('<');
}
Node* builtin_le() { return arith_compare('L'); }
Node* builtin_num_eq() {
  if (two_fixnums()) return lisp_bool(fixval(arg_cursor[0]) == fixval(arg_cursor[1]));
  return arith_compare('=');
}
Node* builtin_num_ne() { return arith_compare('#'); }
Node* builtin_ge() { return arith_compare('G'); }
Node* builtin_gt() {
  if (two_fixnums()) return lisp_bool(fixval(arg_cursor[0]) > fixval(arg_cursor[1]));
  return arith_compare('>');
}

// Euclid's algorithm on magnitudes held as unsigned values, so that INT_MIN has one (2^31);
// a result of 2^31 wraps back to INT_MIN like any other integer result. A running value of 0
// takes the next argument, so (GCD 0 12) is 12.
Node* builtin_gcd() {
  if (!more_args()) return make_fixnum(0);
  int32_t first = fixval(next_fixnum());
  uint32_t n = first < 0 ? 0u - bits(first) : bits(first);
  while (more_args()) {
    int32_t value = fixval(next_fixnum());
    uint32_t m = value < 0 ? 0u - bits(value) : bits(value);
    if (n == 0) {
      n = m;
      continue;
    }
    for (;;) {
      uint32_t r = m % n;
      if (r == 0) break;
      m = n;
      n = r;
    }
  }
  return make_fixnum(static_cast<int32_t>(n));
}
