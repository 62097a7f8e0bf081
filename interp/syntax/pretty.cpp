// The pretty printer behind PPRINT: a list whose flat size reaches the limit is broken over
// lines, its elements aligned under the second element when the head is an atom, else one
// column right of the opening parenthesis.
//
// The state is global for the duration of one PPRINT call, so PPRINT is not reentrant.
#include <cstdint>

#include "eval/errors.h"
#include "memory/alloc.h"
#include "streams/stream.h"
#include "symbols/args.h"
#include "symbols/builtin_list.h"
#include "syntax/printer.h"

namespace {

Node* pp_stream = NIL;  // kept alive by builtin_pprint's protected cell
// 64 bits, as output_count: an atom's printed form may be longer than a fixnum can count.
int64_t pp_margin = 0;
int64_t pp_column = 0;  // characters written since PPRINT's last newline
int32_t pp_flat_limit = 40;

void pp_char(int c) {
  stream_put_char(pp_stream, c);
  ++pp_column;
}

void pp_newline() {
  print_newline(pp_stream);
  for (pp_column = 0; pp_column < pp_margin; ++pp_column) stream_put_char(pp_stream, ' ');
}

void pp_atom(Node* x) {
  int64_t n = flat_length(x);  // measured first: printing may run code that frees x
  print_value(pp_stream, x, true);
  pp_column += n;
}

void pp_list(Node* x);

void pp_expr(Node* x) {
  if (consp(x))
    pp_list(x);
  else
    pp_atom(x);
}

// Every sub-list is measured with a full flat print, so the cost grows with the square of the
// nesting depth.
void pp_list(Node* x) {
  check_native_stack();
  protect_keep(&x);  // output may run Lisp code (a break loop, a collection's hook)
  int64_t n = flat_length(x);
  if (n < pp_flat_limit) {
    print_value(pp_stream, x, true);
    pp_column += n;
    unprotect();
    return;
  }
  int64_t saved_margin = pp_margin;
  pp_char('(');
  if (atom(car(x))) {
    pp_atom(car(x));
    pp_char(' ');
    pp_margin = pp_column;
    x = cdr(x);
  } else {
    pp_margin = pp_column;
  }
  for (; consp(x); x = cdr(x)) {
    pp_expr(car(x));
    if (consp(cdr(x))) pp_newline();
  }
  if (x) {
    pp_char(' ');
    pp_char('.');
    pp_char(' ');
    pp_atom(x);
  }
  pp_char(')');
  pp_margin = saved_margin;
  unprotect();
}

}  // namespace

// A PPRINT run from Lisp code that an inner output started (a hook, a break loop) gets state of
// its own: the outer one's is put back afterwards, so it never writes to a stream that is gone.
Node* builtin_pprint() {
  Node* expression = next_arg();
  Node* stream;
  Node* outer_stream = pp_stream;
  protect(&stream);
  protect_keep(&outer_stream);
  int64_t outer_margin = pp_margin;
  int64_t outer_column = pp_column;
  stream = more_args() ? get_stream_arg() : stdout_stream();
  last_arg();
  pp_stream = stream;
  pp_margin = 0;
  pp_column = 0;
  pp_flat_limit = 40;
  pp_expr(expression);
  pp_newline();
  pp_stream = outer_stream;
  pp_margin = outer_margin;
  pp_column = outer_column;
  unprotect(2);
  return NIL;
}
