// Analysis of closure bodies into codes, and their discarding.
#include "eval/form_code.h"

#include <algorithm>
#include <new>

#include "builtins/direct.h"
#include "eval/errors.h"
#include "symbols/builtin_list.h"
#include "symbols/system_symbols.h"

uint32_t code_epoch = 0;
uint32_t code_end = 0;

namespace {

constexpr uint32_t CODE_CHUNKS = 64;  // at most 16 MB of codes at once; then all are discarded
constexpr int MAX_DEPTH = 64;         // deeper forms are left to the walking evaluator
constexpr int BODY_BUDGET = 4096;     // codes made for one body at most
// A program that keeps changing analysed forms gets no more analysis: each change would
// discard the codes and each call make them anew.
constexpr int CHANGES_BEFORE_OFF = 10000;

int changes = 0;
bool analysis_on = true;
uint32_t chunk_used[CODE_CHUNKS];  // units taken in each chunk, up to the one code_end is in

// A new code for form with room for count arguments, placed after the last one (in the next
// chunk when it does not fit in this one), or null when the table is full.
FormCode* new_code(Node* form, int count) {
  uint32_t units = static_cast<uint32_t>((sizeof(FormCode) + count * sizeof(ArgCode)) / 8);
  uint32_t chunk = code_end >> CODE_CHUNK_BITS;
  uint32_t place = code_end & (CODE_CHUNK_UNITS - 1);
  if (place + units > CODE_CHUNK_UNITS) {
    ++chunk;
    place = 0;
  }
  if (chunk >= CODE_CHUNKS) return nullptr;
  uint64_t*& memory = code_chunks[chunk];
  if (!memory) {
    memory = new (std::nothrow) uint64_t[CODE_CHUNK_UNITS];
    if (!memory) return nullptr;
  }
  uint32_t start = chunk << CODE_CHUNK_BITS | place;
  code_end = start + units;
  chunk_used[chunk] = place + units;
  auto* c = new (&memory[place]) FormCode{};
  for (int i = 0; i < count; ++i) new (&c->args()[i]) ArgCode{};
  c->form = form;
  c->units = static_cast<uint16_t>(units);
  c->pure_evals = NOT_PURE;
  c->args_evals = NOT_PURE;
  choose_runner(c);  // the walking evaluator's, until the code is complete
  form->code = start + 1;
  form->in_code = 1;
  return c;
}

// Discards every code, clearing the code field of each cons a code stands for (a cons the
// collector has freed since has it cleared already, and a node it was made again into either has
// a code of its own, cleared here too, or a field no code uses).
void discard_codes() {
  if (code_end == 0) return;
  uint32_t last = (code_end - 1) >> CODE_CHUNK_BITS;
  for (uint32_t chunk = 0; chunk <= last; ++chunk) {
    for (uint32_t place = 0; place < chunk_used[chunk];) {
      auto* c = reinterpret_cast<FormCode*>(&code_chunks[chunk][place]);
      uint32_t index = (chunk << CODE_CHUNK_BITS | place) + 1;
      if (c->form->code == index) c->form->code = 0;
      place += c->units;
    }
  }
  reset_form_code();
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

// What the walking evaluator would evaluate and push for the arguments when each of them is a
// variable, a constant or a pure form (see FormCode::args_evals).
void find_argument_purity(FormCode* c) {
  int32_t evals = 0;
  int32_t stack = 3 + c->count;
  for (int i = 0; i < c->count; ++i) {
    const ArgCode& a = c->args()[i];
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
  c->args_evals = evals;
  c->args_stack = stack;
}

// A call of a direct built-in on at most two arguments, each a variable, a constant or a pure
// form, is pure itself (see FormCode).
void find_purity(FormCode* c) {
  if (c->head == s_QUOTE && c->count == 1) {
    // Evaluated with no frame, when there is room for one: its value is its datum.
    Node* fun = sym_function(c->head);
    if (fun && fun->type == FSUBR && fun->subr.handler == builtin_quote) {
      c->pure_evals = 0;
      c->pure_stack = 4;
      c->fun = fun;
    }
    return;
  }
  if (!c->head || c->count == 0 || c->count > 2 || c->args_evals == NOT_PURE ||
      !frameless_function(c->head))
    return;
  c->pure_evals = c->args_evals;
  c->pure_stack = c->args_stack;
  c->fun = sym_function(c->head);
}

// The code of form and of the conses within it. Nothing here allocates nodes or runs Lisp code.
const FormCode* analyse(Node* form, int depth, int* budget) {
  if (const FormCode* known = code_of(form)) return known;
  if (depth > MAX_DEPTH || *budget <= 0 || !room_to_analyse()) return nullptr;
  Node* head = form->pair.car;
  int n = 0;
  Node* p = form->pair.cdr;
  for (; consp(p) && n <= CODE_ARGS; p = p->pair.cdr) ++n;
  bool call = symbolp(head) && !p && n <= CODE_ARGS;
  --*budget;
  FormCode* c = new_code(form, call ? n : 0);
  if (!c) return nullptr;
  // A quoted datum is data, not forms: what it holds is neither analysed nor watched.
  bool quoted = head == s_QUOTE;
  if (consp(head) && !quoted) analyse(head, depth + 1, budget);
  n = 0;
  p = form->pair.cdr;
  for (; consp(p) && n <= CODE_ARGS; p = p->pair.cdr, ++n) {
    p->in_code = 1;
    Node* arg = p->pair.car;
    const FormCode* sub = nullptr;
    if (consp(arg) && !quoted) sub = analyse(arg, depth + 1, budget);
    if (!call) continue;
    ArgCode& a = c->args()[n];
    a.form = arg;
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
  if (call) {
    c->head = head;
    head->in_code = 1;  // the code depends on the function the head names now
    c->count = static_cast<int16_t>(n);
    find_argument_purity(c);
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

uint64_t* code_chunks[CODE_CHUNKS] = {};

void analyse_body_slow(Node* body) {
  if (!analysis_on) return;
  if (code_end > (CODE_CHUNKS - 4) * CODE_CHUNK_UNITS) discard_codes();
  int budget = BODY_BUDGET;
  analyse(body, 0, &budget);
}

void forms_changed() {
  if (code_end == 0) return;  // nothing stands for the forms now
  discard_codes();
  if (++changes >= CHANGES_BEFORE_OFF) analysis_on = false;
}

void reset_form_code() {
  code_end = 0;
  ++code_epoch;
}
