// Analysed code: what the evaluator learns once about the forms of a closure body, so that
// running them again need not find out the same things (that a form is a call of a symbol, how
// many arguments it has, which of them are variables, constants or forms).
//
// The first call of a closure analyses its body: every cons in it gets a FormCode, found again
// through the cons's code index. eval_form runs a form through its code when it has one, and the
// code does exactly what the walking evaluator does with the form (the same frames, bindings,
// evaluation counts, hook and trace tests, at the same moments); only the questions about the
// form's shape are answered in advance.
//
// Invariants:
//  - A code stands for its conses only as they were when it was made: each of them has in_code
//    set, and a change through set_car or set_cdr discards every code (forms_changed). Atoms in
//    a form are its own, and a quoted datum is not part of the form, so changing those matters not.
//  - A code was chosen for the function its head named when it was made: the head has in_code
//    set, and a change of its function through set_sym_function discards every code. So while a
//    code stands, its head names the function it was made for (fun, for the codes that keep it).
//  - What a code does not capture is read when it runs: *TRACELIST*, the local functions, the
//    variables' bindings.
//  - A code may be discarded whenever Lisp code runs or a node is made. A routine that runs code
//    reads nothing of it after such a moment without first finding code_epoch unchanged; when it
//    has changed, it goes on as the walking evaluator, from the forms themselves.
#pragma once

#include <cstdint>

#include "memory/node.h"

enum ArgKind : uint8_t {
  ARG_VARIABLE,  // a symbol
  ARG_CONSTANT,  // any other atom, NIL included
  ARG_FORM,      // a call with a code of its own
  ARG_WALKED,    // a cons the walking evaluator takes
};

struct FormCode;

// An argument of a call: a variable's symbol, a constant, a walked form, or a form with a code.
struct ArgCode {
  Node* form;
  const FormCode* code;  // ARG_FORM: the form's code
  ArgKind kind;
};

constexpr int CODE_ARGS = 64;  // a call with more arguments is left to the walking evaluator
constexpr int32_t NOT_PURE = 1 << 20;

using CodeRun = Node* (*)(const FormCode*);
using CodePure = bool (*)(const FormCode*, Node**);

// A code is this header followed by its count arguments (none for a form the walking evaluator
// takes), in chunks of the code table; codes of few arguments are small, so that a body's codes
// stay close together in the caches.
struct FormCode {
  // Runs the form as eval_form would, its evaluation counted by the caller.
  CodeRun run;
  // For a pure form (see pure_evals): its value without frames, counting or polls, or false when
  // it cannot be had so (a variable unbound, a built-in not answering directly, the head naming
  // another function); null for other forms.
  CodePure pure;
  // For a pure call of one of the common operations: as pure, but a value that is a new fixnum is
  // made too, when no collection can come (the free list has a node); null for other forms. Only
  // for a caller that cannot fail once it has the value, so that the node is never made twice.
  CodePure pure_new;
  Node* fun;   // the function its head named when the form was analysed (and names now)
  Node* form;  // the cons
  // The form's car when the form is a call of a symbol with a proper list of at most CODE_ARGS
  // arguments; otherwise NIL, and the walking evaluator takes the form.
  Node* head;
  int16_t count;
  uint16_t units;  // the code's size in 8-byte units
  // For a call whose arguments are variables, constants and such calls, all of direct built-ins
  // on at most two arguments: the evaluations the walking evaluator makes for the arguments, and
  // the ArgStack slots its frames would take. NOT_PURE otherwise.
  int32_t pure_evals;
  int32_t pure_stack;
  // Runs left before the next attempt at a pure evaluation, after one failed (a built-in that
  // did not answer directly, such as arithmetic on floats or large numbers): failing again and
  // again would cost more than the frames it saves.
  mutable int32_t pure_backoff;
  // For a call whose arguments are all variables, constants and pure forms: the evaluations the
  // walking evaluator makes for them, and the ArgStack slots its frames would take from the
  // call's frame on. NOT_PURE otherwise.
  int32_t args_evals;
  int32_t args_stack;

  const ArgCode* args() const { return reinterpret_cast<const ArgCode*>(this + 1); }
  ArgCode* args() { return reinterpret_cast<ArgCode*>(this + 1); }
};
static_assert(sizeof(FormCode) % 8 == 0 && sizeof(ArgCode) % 8 == 0);

extern uint32_t code_epoch;  // changes whenever the codes are discarded

// The code of a cons, or null. A cons's code field is 1 + the code's place in the table, in
// 8-byte units (CODE_CHUNK_BITS of them per chunk), or 0; discarding the codes clears the field of
// every cons they stood for. Chunks never move while they are in use.
constexpr int CODE_CHUNK_BITS = 15;
constexpr uint32_t CODE_CHUNK_UNITS = 1u << CODE_CHUNK_BITS;
extern uint32_t code_end;  // the place after the last code made: 0 when there is none
extern uint64_t* code_chunks[];
inline const FormCode* code_of(const Node* form) {
  uint32_t i = form->code;
  if (i == 0 || i > code_end) return nullptr;
  --i;
  const FormCode* c = reinterpret_cast<const FormCode*>(
      &code_chunks[i >> CODE_CHUNK_BITS][i & (CODE_CHUNK_UNITS - 1)]);
  return c->form == form ? c : nullptr;
}

void choose_runner(FormCode* c);  // eval.cpp, once the code is complete

// For a special form that evaluates form as its first argument in a frame of frame_slots slots:
// the value of a pure form without that frame, counted as its evaluation, leaving sample_counter
// above 1; unbound_marker, having done nothing, when the frame could be seen (eval.cpp).
Node* pure_first_arg(Node* form, int frame_slots);

// Whether the cons has a code: the field of a cons is cleared whenever its code is discarded.
inline bool has_code(const Node* form) {
  uint32_t i = form->code;
  return i != 0 && i <= code_end;
}

// Analyses the body of a closure unless it has a code already or analysis is off.
void analyse_body_slow(Node* body);
inline void analyse_body(Node* body) {
  if (consp(body) && !has_code(body)) analyse_body_slow(body);
}

// Forgets every code without clearing the conses: at start-up and when the heap is replaced, whose
// conses are all new.
void reset_form_code();
