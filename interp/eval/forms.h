// Routines the special-form files share: taking elements of unevaluated sublists, making
// bindings from a binding list, and running the rest of an argument frame as a tagbody.
#pragma once

#include "memory/node.h"

// The type argument of form_match and form_eval_match that accepts NIL or a CONS; any other
// type argument is a node type code and requires a non-NIL node of that type.
constexpr int ANY_LIST = -2;

// Each takes the element at the front of the list held in *rest and leaves the rest of the list
// there. An empty (or dotted) rest is "too few arguments" with the rest; a mismatch is "bad
// argument type" with the element (for form_eval_match, with its value).
Node* form_match(int type, Node** rest);
Node* form_eval_arg(Node** rest);
Node* form_eval_match(int type, Node** rest);

// Binds each element of a binding list (SYM or (SYM VALUE-FORM)) into frame, a var_env frame
// the caller keeps alive. Value forms are evaluated in the current var_env.
void do_bindings(Node* bindings, Node* frame);

// The variable frame of LET, LET*, PROG, PROG*, DO and DO*, in front of var_env, holding the
// bindings of their binding list. Sequentially, each value form sees the bindings before it;
// otherwise the frame becomes current after the last. The end puts var_env back. The caller's
// argument frame holds the binding list's first cons, and cell is a protected cell of the
// caller's, which is NIL again once the bindings are made.
struct BindingFrame;
void begin_binding_form(BindingFrame* frame, Node* bindings, bool sequential, Node** cell);
void end_binding_form(BindingFrame* frame);

// Evaluates the unread arguments in order: the value of the last, NIL when there are none.
Node* eval_rest_args();

// Runs the unread arguments (arg_cursor, arg_count) as the statements and labels of a tagbody,
// the target of GO for its labels. Leaves the argument registers at the end of the body.
void run_tagbody();
