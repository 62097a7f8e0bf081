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
// Set when the reader at a prompt ran out of one of the three stacks: the break loop that
// prompted lies too deep to read, and the error goes back through the break levels to the first
// one with room to read.
extern bool prompt_read_overflowed;
void note_stack_overflow();  // sets prompt_read_overflowed when the reader at a prompt overflowed
// An eighth of each stack above the current one and of the native stack above frame.
bool room_to_read_at(const void* frame);
// The native stack pointer where the hardware has one to read: unlike the frame's address, it
// needs no frame pointer in the routine that asks, which the evaluator's small runners then go
// without.
[[gnu::always_inline]] inline char* native_stack_pointer() {
#if defined(__x86_64__)
  char* sp;
  asm volatile("mov %%rsp, %0" : "=r"(sp));
  return sp;
#elif defined(__aarch64__)
  char* sp;
  asm volatile("mov %0, sp" : "=r"(sp));
  return sp;
#else
  return static_cast<char*>(__builtin_frame_address(0));
#endif
}
[[gnu::always_inline]] inline void check_native_stack() {
  if (native_stack_pointer() < native_stack_limit) native_stack_overflow();
}
