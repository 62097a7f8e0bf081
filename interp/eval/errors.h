// The error routines. None returns, except lisp_cerror and break_here when the user continues
// from the break loop.
#pragma once

#include "memory/node.h"

extern int break_level;

// no_value is unbound_marker: an error without an offending value.
Node* no_value();

[[noreturn]] void lisp_error(const char* message, Node* value);
[[noreturn]] void lisp_fail(const char* message);
void lisp_cerror(const char* continue_message, const char* message, Node* value);
void break_here(const char* message, Node* value);
[[noreturn]] void abort_eval(const char* message);

void print_error(const char* header, const char* continue_message, const char* message,
                 Node* value);
void break_loop(const char* header, const char* continue_message, const char* message, Node* value,
                bool continuable);
void backtrace(int count);

// Guards the native stack against recursion that depends on the data.
extern char* native_stack_limit;  // the guard, or lower while an overflow is reported
extern char* native_stack_guard;
void init_stack_guard();
[[noreturn]] void native_stack_overflow();
inline void check_native_stack() {
  if (static_cast<char*>(__builtin_frame_address(0)) < native_stack_limit) native_stack_overflow();
}
