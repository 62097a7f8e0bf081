// Context frames and non-local exits.
//
// Transfer mechanism: each frame holds a resumption point and a transfer jumps to it: the
// compiler's own setjmp and longjmp, which save and restore only the stack and frame pointers
// (the routine that sets the point keeps nothing in registers across it, so a busy loop in it
// is better moved to a routine of its own), or, under AddressSanitizer, which must see every
// jump to unpoison the stack it abandons, the C library's _setjmp and _longjmp. Invariant: no
// routine that a transfer can jump over holds an object with a non-trivial destructor (no
// std::string, vector or smart pointer in a live frame between an eval and its return); the
// interpreter keeps such state in globals or in nodes. LeakSanitizer checks this on the whole
// suite. Locals of the creating routine that change after the resumption point is set and are read
// after a transfer lands must be volatile or live in protected cells.
//
// A frame saves eval_sp, the argument registers, the three environments and the break level; a
// transfer restores them from its landing frame, undoing dynamic bindings down to the saved
// dyn_env.
#pragma once

#include <csetjmp>
#include <cstdint>

#include "eval/errors.h"
#include "eval/eval.h"
#include "memory/alloc.h"
#include "memory/node.h"

#if defined(__SANITIZE_ADDRESS__)
#define NORVO_LIBC_JUMPS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define NORVO_LIBC_JUMPS 1
#endif
#endif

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
  CTX_LAZY = 0x0200,  // a block that is not in the chain of frames (see begin_lazy_block)
};

constexpr uint16_t CTX_BREAK_LOOP = CTX_BREAK | CTX_CONTINUE | CTX_CLEANUP;  // 0x00B0
constexpr uint16_t CTX_TOP_LEVEL = CTX_BREAK | CTX_TOPLEVEL | CTX_CLEANUP;   // 0x00D0

struct ContextFrame {
  uint16_t kind;
  Node* tag;
#ifdef NORVO_LIBC_JUMPS
  jmp_buf resume;
#else
  void* resume[5];  // what the compiler's setjmp stores
#endif
  ContextFrame* outer;
  Node*** saved_eval_sp;
  Node** saved_arg_cursor;
  int saved_arg_count;
  Node** saved_frame_ptr;
  Node** saved_arg_sp;
  Node* saved_var_env;
  Node* saved_fun_env;
  Node* saved_dyn_env;
  BindingFrame* saved_binding_frames;
  int saved_break_level;  // so that a transfer out of a break loop leaves its level too
};

extern ContextFrame* context_top;
extern Node* jump_value;
extern ContextFrame* jump_target;
extern int jump_kind;

// The kind bit of the transfer that is landing, which the resumption point reports.
extern int landing_kind;

// Fills the frame with its kind and tag and the state a transfer to it restores, all but the two
// environments; outer is the innermost frame now.
inline void save_transfer_state(ContextFrame* frame, int kind, Node* tag) {
  frame->kind = static_cast<uint16_t>(kind);
  frame->tag = tag;
  frame->saved_eval_sp = eval_sp;
  frame->saved_dyn_env = dyn_env;
  frame->saved_binding_frames = binding_frames;
  frame->outer = context_top;
  frame->saved_arg_cursor = arg_cursor;
  frame->saved_arg_count = arg_count;
  frame->saved_frame_ptr = frame_ptr;
  frame->saved_arg_sp = arg_sp;
  frame->saved_break_level = break_level;
}

// Fills the frame from the current state and makes it the innermost.
inline void begin_context(ContextFrame* frame, int kind, Node* tag) {
  save_transfer_state(frame, kind, tag);
  frame->saved_var_env = var_env;
  frame->saved_fun_env = fun_env;
  context_top = frame;
}
inline void end_context(ContextFrame* frame) { context_top = frame->outer; }

// A named closure's block, lazy: filled as begin_context fills a frame, but kept out of the chain
// (outer is the innermost frame when it began) and found through the binding frame that points
// at it; it has no resumption point. It begins just after that binding frame, which it saves, and
// the environments are those of the frame: the call restores them once the transfer has landed.
// A transfer to it restores the rest of the saved state as for any frame and then throws
// BlockLanding, which the routine that owns the block catches.
inline void begin_lazy_block(ContextFrame* frame, Node* name) {
  save_transfer_state(frame, CTX_RETURN | CTX_LAZY, name);
}
struct BlockLanding {
  ContextFrame* target;
};

// The resumption point must be set in the routine that owns the frame:
//   begin_context(&f, CTX_RETURN, name);
//   if (int code = RESUME_POINT(f)) { ... a transfer landed ... }
// It is 0 when set and the transfer's kind bit when one lands.
#ifdef NORVO_LIBC_JUMPS
#define RESUME_POINT(frame) _setjmp((frame).resume)
#else
#define RESUME_POINT(frame) (__builtin_setjmp((frame).resume) ? landing_kind : 0)
#endif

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
