// Context frames and the transfers that land on them.
#include "eval/context.h"

#include "eval/errors.h"
#include "eval/eval.h"
#include "memory/alloc.h"
#include "streams/stream.h"

ContextFrame* context_top = nullptr;
Node* jump_value = NIL;
ContextFrame* jump_target = nullptr;
int jump_kind = 0;
int landing_kind = 0;

void jump_to(ContextFrame* target, int kind, Node* value) {
  // Unwind toward the target; an UNWIND-PROTECT on the way intercepts the transfer. A lazy block
  // stands between the frames that began before it and the rest.
  bool lazy = target->kind & CTX_LAZY;
  ContextFrame* stop = lazy ? target->outer : target;
  ContextFrame* landing = target;
  for (ContextFrame* f = context_top; f && f != stop; f = f->outer) {
    if (f->kind & CTX_UNWIND) {
      jump_target = target;
      jump_kind = kind;
      landing = f;
      break;
    }
  }
  lazy = landing->kind & CTX_LAZY;
  context_top = lazy ? landing->outer : landing;
  eval_sp = landing->saved_eval_sp;
  binding_frames = landing->saved_binding_frames;
  if (lazy) {
    var_env = &binding_frames->node;  // fun_env stays: the call sets both once it has landed
  } else {
    var_env = landing->saved_var_env;
    fun_env = landing->saved_fun_env;
  }
  dyn_unbind(landing->saved_dyn_env);
  arg_cursor = landing->saved_arg_cursor;
  arg_count = landing->saved_arg_count;
  frame_ptr = landing->saved_frame_ptr;
  arg_sp = landing->saved_arg_sp;
  break_level = landing->saved_break_level;
  jump_value = value;
  end_overflow_report();
  native_stack_limit = native_stack_guard;
  if (lazy) throw BlockLanding{landing};
#ifdef NORVO_LIBC_JUMPS
  _longjmp(landing->resume, kind);
#else
  landing_kind = kind;
  __builtin_longjmp(landing->resume, 1);
#endif
}

// The frame is left as it is: the transfer carries the label, and the tagbody finds the
// statement after it when the transfer lands. A clean-up form on the way may send the transfer
// elsewhere, and the tagbody must then still hold its whole body for later GOs.
void go_to_tag(Node* label) {
  for (ContextFrame* f = context_top; f; f = f->outer) {
    if (!(f->kind & CTX_GO)) continue;
    Node** statements = f->saved_arg_cursor;
    for (int i = 0; i < f->saved_arg_count; ++i)
      if (statements[i] == label) jump_to(f, CTX_GO, label);
  }
  lisp_fail("no target for GO");
}

namespace {

// Whether the frame was in the chain when the lazy block began.
bool began_before(const ContextFrame* frame, const ContextFrame* lazy) {
  for (const ContextFrame* f = lazy->outer; f; f = f->outer)
    if (f == frame) return true;
  return false;
}

}  // namespace

// The innermost block of the name: a frame in the chain, or a lazy block of a binding frame that
// began after it. The name's later calls set their blocks at once, so that a function left often
// by RETURN-FROM is left by the cheaper jump.
void return_to_block(Node* name, Node* value) {
  ContextFrame* found = nullptr;
  for (ContextFrame* f = context_top; f && !found; f = f->outer)
    if ((f->kind & CTX_RETURN) && f->tag == name) found = f;
  if (name) {
    for (BindingFrame* b = binding_frames; b; b = b->previous) {
      ContextFrame* lazy = b->block;
      if (!lazy || lazy->tag != name) continue;
      if (found && !began_before(found, lazy)) break;
      name->block_used = 1;
      found = lazy;
      break;
    }
  }
  if (found) jump_to(found, CTX_RETURN, value);
  lisp_fail("no target for RETURN");
}

void throw_to_catch(Node* tag, Node* value) {
  for (ContextFrame* f = context_top; f; f = f->outer)
    if ((f->kind & CTX_THROW) && f->tag == tag) jump_to(f, CTX_THROW, value);
  lisp_fail("no target for THROW");
}

void offer_to_errset(const char* message, Node* value) {
  for (ContextFrame* f = context_top; f; f = f->outer) {
    if (!(f->kind & CTX_ERROR)) continue;
    if (f->tag && message) print_error("error", nullptr, message, value);
    jump_to(f, CTX_ERROR, NIL);
  }
}

void find_and_jump(int bits, const char* message) {
  for (ContextFrame* f = context_top; f; f = f->outer)
    if (f->kind & bits) jump_to(f, bits, NIL);
  abort_eval(message);
}

void to_top_level() {
  text_to_stdout("[ back to top level ]\n");
  find_and_jump(CTX_TOPLEVEL, "no top level");
}

void to_break_level() { find_and_jump(CTX_BREAK, "no previous break level"); }

void cleanup_break() {
  text_to_stdout("[ back to previous break level ]\n");
  find_and_jump(CTX_CLEANUP, "not in a break loop");
}

void continue_break() { find_and_jump(CTX_CONTINUE, "not in a break loop"); }
