// The error routines and the report format.
#include "eval/errors.h"

#include <sys/resource.h>

#include "eval/context.h"
#include "eval/eval.h"
#include "host/native_stack.h"
#include "memory/alloc.h"
#include "memory/node_reserve.h"
#include "streams/stream.h"
#include "symbols/symbol_table.h"
#include "symbols/system_symbols.h"

int break_level = 0;
namespace {
char* native_stack_reserve_end = nullptr;
size_t native_stack_reserve = 0;
}  // namespace
bool prompt_read_overflowed = false;
char* native_stack_limit = nullptr;
char* native_stack_guard = nullptr;

Node* no_value() { return unbound_marker; }

namespace {
bool break_enabled() {
  Node* v = sym_value(s_BREAKENABLE);
  return v && v != unbound_marker;
}
}  // namespace

void print_error(const char* header, const char* continue_message, const char* message,
                 Node* value) {
  text_to_stderr(header);
  text_to_stderr(": ");
  text_to_stderr(message);
  if (value != no_value()) {
    text_to_stderr(" - ");
    print_to_stderr(value);
  } else {
    text_to_stderr("\n");
  }
  if (continue_message) {
    text_to_stderr("if continued: ");
    text_to_stderr(continue_message);
    text_to_stderr("\n");
  }
}

// The offending value may be fresh, and reporting it may allocate (a string stream as
// *ERROR-OUTPUT*), so it is protected for the whole report; the transfer drops the protection.
void lisp_error(const char* message, Node* value) {
  protect_keep(&value);
  if (break_enabled()) {
    break_loop("error", nullptr, message, value, false);
  } else {
    offer_to_errset(message, value);
    print_error("error", nullptr, message, value);
  }
  to_break_level();
}

void lisp_fail(const char* message) { lisp_error(message, no_value()); }

void lisp_cerror(const char* continue_message, const char* message, Node* value) {
  protect_keep(&value);
  if (break_enabled()) {
    break_loop("error", continue_message, message, value, true);
    unprotect();
    return;
  }
  offer_to_errset(message, value);
  print_error("error", nullptr, message, value);
  to_break_level();
}

void break_here(const char* message, Node* value) {
  protect_keep(&value);
  break_loop("break", "return from BREAK", message, value, true);
  unprotect();
}

void abort_eval(const char* message) {
  offer_to_errset(message, no_value());
  print_error("error", nullptr, message, no_value());
  to_break_level();
}

void unbound_variable_error(Node* sym) {
  lisp_cerror("try evaluating symbol again", "unbound variable", sym);
}

void unbound_function_error(Node* sym) {
  lisp_cerror("try evaluating symbol again", "unbound function", sym);
}

// The guard lies a reserve above the real bottom of the stack, which the host reports: the
// stack limit is charged from the top of the stack, above main's frame, where the arguments and
// the environment lie, and they may take much of it. The reserve leaves room below the guard
// for the deepest routine that does not check (the printer of one atom, a host call, an error
// report). An unlimited stack is used down to 256 MB below here.
void init_stack_guard() {
  char* here = static_cast<char*>(__builtin_frame_address(0));
  constexpr size_t MOST = 256u << 20;
  char* lowest = nullptr;
  char* top = nullptr;
  if (!host_stack_bounds(&lowest, &top) || here <= lowest || here >= top) {
    // Unknown bounds: the limit is counted from here.
    rlimit limit{};
    size_t size = 8u << 20;
    if (getrlimit(RLIMIT_STACK, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
      size = static_cast<size_t>(limit.rlim_cur);
    top = here;
    lowest = here - (size < MOST ? size : MOST);
  }
  if (static_cast<size_t>(here - lowest) > MOST) lowest = here - MOST;
  size_t size = static_cast<size_t>(top - lowest);
  size_t reserve = size / 8;
  if (reserve < (32u << 10)) reserve = 32u << 10;
  if (reserve > (1u << 20)) reserve = 1u << 20;
  native_stack_guard = lowest + reserve < here ? lowest + reserve : here;
  native_stack_reserve = reserve;
  native_stack_limit = native_stack_guard;
  native_stack_reserve_end = native_stack_guard - reserve / 2;
}

// The report may use half of the reserve.
void native_stack_overflow() {
  native_stack_limit = native_stack_reserve_end;
  note_stack_overflow();
  abort_eval("evaluation stack overflow");
}

void note_stack_overflow() {
  if (reading_at_prompt) prompt_read_overflowed = true;
}

bool room_to_read_at(const void* frame) {
  return static_cast<const char*>(frame) > native_stack_guard + native_stack_reserve &&
         eval_sp - eval_base > EVAL_STACK_SIZE / 8 && arg_top - arg_sp > ARG_STACK_SIZE / 8;
}
