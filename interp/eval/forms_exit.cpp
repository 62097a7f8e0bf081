// Blocks, catches and their exits: BLOCK, RETURN, RETURN-FROM, CATCH, THROW and
// UNWIND-PROTECT.
#include "eval/context.h"
#include "eval/errors.h"
#include "eval/eval.h"
#include "eval/forms.h"
#include "memory/alloc.h"
#include "symbols/args.h"
#include "symbols/builtin_list.h"
#include "symbols/system_symbols.h"

namespace {

// The value of a tag form, as eval gives it. The usual tag, a quoted symbol, is read in place:
// the walking evaluator takes (QUOTE datum) of the built-in QUOTE, when no name is traced and no
// local function exists, without anything that could be seen once it has found room for
// QUOTE's frame, and no poll is due at this evaluation.
inline Node* eval_tag(Node* form) {
  if (consp(form) && form->pair.car == s_QUOTE && sample_counter > 1 &&
      !(reinterpret_cast<uintptr_t>(*tracelist_value) | reinterpret_cast<uintptr_t>(fun_env))) {
    Node* rest = form->pair.cdr;
    Node* quote = sym_function(s_QUOTE);
    if (consp(rest) && !rest->pair.cdr && quote && quote->type == FSUBR &&
        quote->subr.handler == builtin_quote && arg_sp + 4 <= arg_limit) {
      --sample_counter;
      return rest->pair.car;
    }
  }
  return eval(form);
}

// The value of an optional value form and no further argument.
Node* exit_value() {
  Node* value = more_args() ? eval(next_arg()) : NIL;
  last_arg();
  return value;
}

}  // namespace

Node* builtin_block() {
  Node* name = next_arg();
  if (name && !symbolp(name)) bad_arg_type(name);
  ContextFrame block;
  begin_context(&block, CTX_RETURN, name);
  Node* value = RESUME_POINT(block) ? jump_value : eval_rest_args();
  end_context(&block);
  return value;
}

Node* builtin_return() { return_to_block(NIL, exit_value()); }

Node* builtin_return_from() {
  Node* name = next_symbol();  // a block named NIL is left with RETURN
  return_to_block(name, exit_value());
}

Node* builtin_catch() {
  Node* tag;
  protect(&tag);  // the frame is not a root
  tag = eval_tag(next_arg());
  ContextFrame frame;
  begin_context(&frame, CTX_THROW, tag);
  Node* value = RESUME_POINT(frame) ? jump_value : eval_rest_args();
  end_context(&frame);
  unprotect();
  return value;
}

Node* builtin_throw() {
  Node* tag;
  protect(&tag);
  tag = eval_tag(next_arg());
  Node* value = exit_value();
  unprotect();
  throw_to_catch(tag, value);
}

// A transfer that passes here lands first: the cleanup forms run and then the transfer goes
// on toward its own target. A transfer begun by a cleanup form replaces it.
Node* builtin_unwind_protect() {
  Node* value;
  protect(&value);
  value = next_arg();
  ContextFrame frame;
  ContextFrame* target = nullptr;
  int kind = 0;
  begin_context(&frame, CTX_UNWIND, NIL);
  if (RESUME_POINT(frame)) {
    target = jump_target;
    kind = jump_kind;
    value = jump_value;
  } else {
    value = eval(value);
  }
  end_context(&frame);
  while (more_args()) eval(next_arg());
  if (target) jump_to(target, kind, value);
  unprotect();
  return value;
}
