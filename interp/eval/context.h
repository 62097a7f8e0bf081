// Context frames and non-local exits.
//
// Transfer mechanism: each frame holds a _setjmp resumption point and a transfer _longjmps to
// it. Invariant: no routine that a transfer can jump over holds an object with a non-trivial
// destructor (no std::string, vector or smart pointer in a live frame between an eval and its
// return); the interpreter keeps such state in globals or in nodes. LeakSanitizer checks this
// on the whole suite. Locals of the creating routine that change after the resumption point is
// set and are read after a transfer lands must be volatile or live in protected cells.
//
// A frame saves eval_sp, the argument registers, the three environments and the break level; a
// transfer restores them from its landing frame, undoing dynamic bindings down to the saved
// dyn_env.
#pragma once

#include <csetjmp>
#include <cstdint>

#include "memory/node.h"

enum ContextKind : uint16_t {
  CTX_GO = 0x0001,
  CTX_RETURN = 0x0002,
  CTX_THROW = 0x0004,
  CTX_ERROR = 0x0008,
  CTX_CLEANUP = 0x0010,
  CTX_CONTINUE = 0x0020,
  CTX_TOPLEVEL = 0x0040,
  CTX_BREAK = 0x0080,
  CTX_UNWIND = 0x0100,
};

constexpr uint16_t CTX_BREAK_LOOP = CTX_BREAK | CTX_CONTINUE | CTX_CLEANUP;  // 0x00B0
constexpr uint16_t CTX_TOP_LEVEL = CTX_BREAK | CTX_TOPLEVEL | CTX_CLEANUP;   // 0x00D0

struct ContextFrame {
  uint16_t kind;
  Node* tag;
  jmp_buf resume;
  ContextFrame* outer;
  Node*** saved_eval_sp;
  Node** saved_arg_cursor;
  int saved_arg_count;
  Node** saved_frame_ptr;
  Node** saved_arg_sp;
  Node* saved_var_env;
  Node* saved_fun_env;
  Node* saved_dyn_env;
  struct BindingFrame* saved_binding_frames;
  int saved_break_level;  // so that a transfer out of a break loop leaves its level too
};

extern ContextFrame* context_top;
extern Node* jump_value;
extern ContextFrame* jump_target;
extern int jump_kind;

void begin_context(ContextFrame* frame, int kind, Node* tag);
void end_context(ContextFrame* frame);
// The resumption point must be set in the routine that owns the frame:
//   begin_context(&f, CTX_RETURN, name);
//   if (int code = RESUME_POINT(f)) { ... a transfer landed ... }
#define RESUME_POINT(frame) _setjmp((frame).resume)

[[noreturn]] void jump_to(ContextFrame* target, int kind, Node* value);
[[noreturn]] void go_to_tag(Node* label);
[[noreturn]] void return_to_block(Node* name, Node* value);
[[noreturn]] void throw_to_catch(Node* tag, Node* value);
void offer_to_errset(const char* message, Node* value);
[[noreturn]] void find_and_jump(int bits, const char* message);
[[noreturn]] void to_top_level();
[[noreturn]] void to_break_level();
[[noreturn]] void cleanup_break();
[[noreturn]] void continue_break();
