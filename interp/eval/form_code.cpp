// Analysis of closure bodies into codes, and their discarding.
#include "eval/form_code.h"

#include <algorithm>
#include <new>

#include "builtins/direct.h"
#include "eval/errors.h"
#include "symbols/system_symbols.h"

uint32_t code_epoch = 0;
uint32_t code_count = 0;

namespace {

constexpr uint32_t CODE_CHUNKS = 64;  // at most 65536 codes at once; then all are discarded
constexpr int MAX_DEPTH = 64;         // deeper forms are left to the walking evaluator
constexpr int BODY_BUDGET = 4096;     // codes made for one body at most
// A program that keeps changing analysed forms gets no more analysis: each change would
// discard the codes and each call make them anew.
constexpr int CHANGES_BEFORE_OFF = 10000;

int changes = 0;
bool analysis_on = true;

FormCode* new_code(Node* form) {
  if (code_count == CODE_CHUNKS * CODE_CHUNK_SIZE) return nullptr;
  uint32_t i = code_count;
  FormCode*& chunk = code_chunks[i >> CODE_CHUNK_BITS];
  if (!chunk) {
    chunk = new (std::nothrow) FormCode[CODE_CHUNK_SIZE];
    if (!chunk) return nullptr;
  }
  ++code_count;
  FormCode* c = &chunk[i & (CODE_CHUNK_SIZE - 1)];
  *c = FormCode{};
  c->form = form;
  c->pure_evals = NOT_PURE;
  choose_runner(c);  // the walking evaluator's, until the code is complete
  form->code = i + 1;
  form->in_code = 1;
  return c;
}

// The analysis may begin deep in a recursion; it stops short of the native stack's end.
bool room_to_analyse() {
  return static_cast<char*>(__builtin_frame_address(0)) > native_stack_limit + 65536;
}

bool frameless_function(Node* sym) {
  Node* fun = sym_function(sym);
  if (!fun || fun->type != SUBR) return false;
  return answered_without_frame(static_cast<uint32_t>(fun->subr.slot));
}

// What the walking evaluator would evaluate and push for the arguments when the call and all
// calls among its arguments are direct built-ins (see FormCode).
void find_purity(FormCode* c) {
  if (!c->head || c->count == 0 || c->count > 2 || !frameless_function(c->head)) return;
  int32_t evals = 0;
  int32_t stack = 3 + c->count;
  for (int i = 0; i < c->count; ++i) {
    const ArgCode& a = c->args[i];
    if (a.kind == ARG_FORM) {
      if (!a.code->pure) return;
      evals += 1 + a.code->pure_evals;
      stack = std::max(stack, 3 + i + a.code->pure_stack);
    } else if (a.kind == ARG_WALKED) {
      return;
    } else {
      evals += 1;
    }
  }
  c->pure_evals = evals;
  c->pure_stack = stack;
  c->fun = sym_function(c->head);
}

// The code of form and of the conses within it. Nothing here allocates nodes or runs Lisp code.
const FormCode* analyse(Node* form, int depth, int* budget) {
  if (const FormCode* known = code_of(form)) return known;
  if (depth > MAX_DEPTH || *budget <= 0 || !room_to_analyse()) return nullptr;
  --*budget;
  FormCode* c = new_code(form);
  if (!c) return nullptr;
  Node* head = form->pair.car;
  // A quoted datum is data, not forms: what it holds is neither analysed nor watched.
  bool quoted = head == s_QUOTE;
  if (consp(head) && !quoted) analyse(head, depth + 1, budget);
  int n = 0;
  Node* p = form->pair.cdr;
  for (; consp(p) && n <= CODE_ARGS; p = p->pair.cdr, ++n) {
    p->in_code = 1;
    Node* arg = p->pair.car;
    const FormCode* sub = nullptr;
    if (consp(arg) && !quoted) sub = analyse(arg, depth + 1, budget);
    if (n == CODE_ARGS) continue;
    ArgCode& a = c->args[n];
    a.form = arg;
    a.cell = p;
    if (symbolp(arg)) {
      a.kind = ARG_VARIABLE;
    } else if (!consp(arg)) {
      a.kind = ARG_CONSTANT;
    } else if (sub && sub->head) {
      a.kind = ARG_FORM;
      a.code = sub;
    } else {
      a.kind = ARG_WALKED;
    }
  }
  if (symbolp(head) && !p && n <= CODE_ARGS) {
    c->head = head;
    c->count = n;
    find_purity(c);
  } else if (!quoted) {
    // A longer or improper list: the rest of its elements may still be forms.
    for (int k = 0; consp(p) && k < BODY_BUDGET; p = p->pair.cdr, ++k) {
      p->in_code = 1;
      if (consp(p->pair.car)) analyse(p->pair.car, depth + 1, budget);
    }
  }
  choose_runner(c);
  return c;
}

}  // namespace

FormCode* code_chunks[CODE_CHUNKS] = {};

void analyse_body_slow(Node* body) {
  if (!analysis_on) return;
  if (code_count > (CODE_CHUNKS - 4) * CODE_CHUNK_SIZE) reset_form_code();
  int budget = BODY_BUDGET;
  analyse(body, 0, &budget);
}

void forms_changed() {
  if (code_count == 0) return;  // nothing stands for the forms now
  reset_form_code();
  if (++changes >= CHANGES_BEFORE_OFF) analysis_on = false;
}

void reset_form_code() {
  code_count = 0;
  ++code_epoch;
}
