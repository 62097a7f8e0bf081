// The break loop, the backtrace, ERRSET and the error built-ins.
#include <cstdio>

#include "eval/context.h"
#include "eval/errors.h"
#include "eval/eval.h"
#include "streams/stream.h"
#include "symbols/args.h"
#include "symbols/builtin_list.h"
#include "symbols/symbol_table.h"
#include "symbols/system_symbols.h"
#include "symbols/toplevel.h"
#include "syntax/printer.h"
#include "syntax/reader.h"

// Reads, evaluates and prints forms until it is left. It returns to its caller only when the error
// is continued; end of input or a clean-up goes on to the break level outside through
// to_break_level.
void break_loop(const char* header, const char* continue_message, const char* message, Node* value,
                bool continuable) {
  print_error(header, continue_message, message, value);
  flush_console_input();
  Node* tracing = sym_value(s_TRACENABLE);
  if (tracing && tracing != unbound_marker) {
    Node* limit = sym_value(s_TRACELIMIT);
    backtrace(fixnump(limit) ? fixval(limit) : -1);  // a whole 32-bit limit
  }
  Node* expr;
  protect(&expr);
  // Raised before the context begins, so that a transfer landing here restores this loop's own
  // level.
  ++break_level;
  ContextFrame frame;
  begin_context(&frame, CTX_BREAK_LOOP, s_T);
  // Volatile, like input_seen, because a plain local changed after the resumption point is set may
  // lose its value when a transfer lands.
  volatile int code = 0;
  // An error that lands here before any input was read since the last one came before this
  // loop could read (the prompt failed, or the loop itself lies too deep for the reader): it
  // would come again for ever, so the loop is left as at end of input.
  volatile int64_t input_seen = input_count;
  for (;;) {
    if (int landed = RESUME_POINT(frame)) {
      if (landed == CTX_BREAK) {
        bool too_deep = prompt_read_overflowed && !room_to_read_at(__builtin_frame_address(0));
        if (too_deep || input_count == input_seen) {
          code = CTX_CLEANUP;
          break;
        }
        prompt_read_overflowed = false;
        input_seen = input_count;
      }
      if (landed == CTX_CLEANUP) {
        code = CTX_CLEANUP;
        break;
      }
      if (landed == CTX_CONTINUE) {
        if (continuable) {
          text_to_debug("[ continue from break loop ]\n");
          code = CTX_CONTINUE;
          break;
        }
        abort_eval("this error can't be continued");
      }
      flush_console_input();  // back at this level after an error
    }
    char prompt[24];
    snprintf(prompt, sizeof prompt, "%d> ", break_level);
    text_to_debug(prompt);
    if (!read_at_prompt(debug_stream(), &expr)) {
      code = CTX_CLEANUP;
      break;
    }
    Node* result = eval_recorded(expr);
    print_to_debug(result);
  }
  // The frame must be off the chain before to_break_level searches it, or the transfer would land
  // in this same loop again.
  end_context(&frame);
  --break_level;
  unprotect();
  if (code == CTX_CLEANUP) to_break_level();
}

// Walks from the innermost frame outward: frame[0] is the distance to the frame before it, and a
// null one ends the walk. A count of 2 shows at most two frames, while -1 is not counted down and
// so sets no limit.
void backtrace(int count) {
  for (Node** frame = frame_ptr; count != 0 && frame[0]; frame -= fixval(frame[0])) {
    text_to_stderr("Function: ");
    print_to_stderr(frame[1]);
    int n = fixval(frame[2]);
    if (n != 0) text_to_stderr("Arguments:\n");
    for (int i = 0; i < n; ++i) {
      text_to_stderr("  ");
      print_to_stderr(frame[3 + i]);
    }
    if (count > 0) --count;
  }
}

// The value comes wrapped in a list so that success differs from failure: a form giving NIL yields
// (NIL), an error yields NIL. With a NIL flag, offer_to_errset lands here without printing the
// message.
Node* builtin_errset() {
  Node* form = next_arg();
  Node* flag = more_args() ? next_arg() : s_T;
  last_arg();
  ContextFrame frame;
  begin_context(&frame, CTX_ERROR, flag);
  Node* result;
  if (RESUME_POINT(frame)) {
    result = NIL;
  } else {
    Node* value = eval(form);
    result = make_cons(value, NIL);
  }
  end_context(&frame);
  return result;
}

Node* builtin_error() {
  Node* message = next_string();
  Node* value = more_args() ? next_arg() : no_value();
  last_arg();
  lisp_error(str_text(message), value);
}

Node* builtin_cerror() {
  Node* continue_message = next_string();
  Node* message = next_string();
  Node* value = more_args() ? next_arg() : no_value();
  last_arg();
  lisp_cerror(str_text(continue_message), str_text(message), value);
  return NIL;
}

Node* builtin_break() {
  Node* message = more_args() ? next_string() : NIL;
  Node* value = more_args() ? next_arg() : no_value();
  last_arg();
  break_here(message ? str_text(message) : "**BREAK**", value);
  return NIL;
}

Node* builtin_clean_up() {
  last_arg();
  cleanup_break();
}

Node* builtin_top_level() {
  last_arg();
  to_top_level();
}

// When the transfer lands in break_loop, that loop returns to its caller if the error is
// continuable, and otherwise reports that it can't be continued.
Node* builtin_continue() {
  last_arg();
  continue_break();
}
