// Tagbodies and iteration special forms: TAGBODY, GO, PROG, PROG*, LOOP, DO, DO*, DOLIST and
// DOTIMES, and run_tagbody, which the others run their bodies with.
//
// A loop allocates nothing per iteration but the values its forms compute: its block and
// tagbody are context frames, and the parallel steps of DO wait on the ArgStack.
#include <climits>
#include <cstdint>
#include <new>

#include "eval/context.h"
#include "eval/errors.h"
#include "eval/eval.h"
#include "eval/form_code.h"
#include "eval/forms.h"
#include "host/console.h"
#include "memory/alloc.h"
#include "symbols/args.h"
#include "symbols/builtin_list.h"
#include "symbols/system_symbols.h"

namespace {

void run_labelled_tagbody();

// A body whose statements are all lists has no label, so no GO can land in it, and its
// statements run without a tagbody. A body is the argument frame's copy of its form's
// statements, which no Lisp code can change, so this holds for as long as the form runs.
bool has_labels(Node** body, int count) {
  for (int i = 0; i < count; ++i) {
    if (!consp(body[i])) return true;
  }
  return false;
}

// eval of a form that is a cons, which a body's statement without labels is: the same count
// and poll, without asking the form's kind.
inline Node* eval_cons(Node* form) {
  if (--sample_counter <= 0) return eval_polled_or_hooked(form);
  return eval_form(form);
}

inline void run_plain_statements(Node** body, int count) {
  for (int i = 0; i < count; ++i) eval_cons(body[i]);
}

// The same out of line, for DOLIST and DOTIMES: inline, their routine would need a larger frame
// for their result form than before.
[[gnu::noinline]] void run_plain_statements_apart(Node** body, int count) {
  run_plain_statements(body, count);
}

void run_labelled_body(Node** body, int count) {
  arg_cursor = body;
  arg_count = count;
  run_labelled_tagbody();
}

void run_body(Node** body, int count, bool labels) {
  if (labels)
    run_labelled_body(body, count);
  else
    run_plain_statements(body, count);
}

// The step form of a binding of a DO binding list, with its symbol in *sym; null for a binding
// without one. A binding whose head is not a symbol is its error.
inline Node* step_of(Node* binding, Node** sym) {
  if (!consp(binding)) return nullptr;
  *sym = binding->pair.car;
  if (!symbolp(*sym)) lisp_error("bad argument type", *sym);
  Node* rest = binding->pair.cdr;
  if (!consp(rest) || !consp(rest->pair.cdr)) return nullptr;
  return rest->pair.cdr->pair.car;
}

// Assigns the step forms of a DO binding list: sequentially, each at once; in parallel, all
// values first and then the assignments, in the reverse of the binding order. The pending
// (symbol, value) pairs of a parallel step wait on the ArgStack, above the current frame as a
// frame under construction does, so a step allocates nothing of its own. The newest value waits
// in a register until the next step form is found (finding it evaluates nothing), so the last
// one, assigned first, never goes on the stack. *cursor is a protected cell of the caller's,
// which holds the cell of the binding whose step form runs: a step form may change the list,
// and the walk goes on from that cell's rest. It is NIL again at the end.
//
// assign_pending assigns the pending pairs above pending, the newest value in held, as the walk
// ends.
[[gnu::noinline]] void assign_pending(Node** pending, Node* held) {
  if (arg_sp == pending) return;
  --arg_sp;
  set_env_value(*arg_sp, held);
  while (arg_sp > pending) {
    arg_sp -= 2;
    set_env_value(arg_sp[0], arg_sp[1]);
  }
}

// The walk of the parallel steps from cell on, the steps before it having left their pairs
// above pending and the newest value in held.
[[gnu::noinline]] void walk_parallel_steps(Node* cell, Node** pending, Node* held, Node** cursor) {
  for (; consp(cell); cell = cell->pair.cdr) {
    Node* sym;
    Node* step = step_of(cell->pair.car, &sym);
    if (!step) continue;
    if (arg_sp > pending) arg_push(held);
    arg_push(sym);  // the step form may cut an uninterned symbol out of the list
    *cursor = cell;
    held = eval(step);
  }
  *cursor = NIL;
  assign_pending(pending, held);
}

// What the walk of a DO binding list finds, kept while the list stays as it is, so that the
// steps of each iteration need not walk it. A change of the list is seen through analysed code
// (eval/form_code.h): while codes exist, changing a cons that has in_code set discards them all,
// which changes code_epoch. So a plan is made only of such conses while codes exist, and holds as
// long as code_epoch is the one it was made in; the steps check it after every evaluation and,
// once it has changed, go on as the walk from where they are.
struct PlannedStep {
  Node* cell;  // of the binding list, holding the binding
  Node* sym;
  Node* step;
  int32_t slot;  // of sym's newest binding in the loop's frame when planned, or -1
};

struct StepPlan {
  const BindingFrame* owner;  // the loop's frame
  Node* bindings;             // the list planned
  uint32_t code;              // its code index when planned
  int32_t collections;        // gc_count when planned
  uint32_t epoch;
  int32_t count;  // of planned steps; -1 when the list could not be planned in this epoch
  // Bindings in the loop's frame when planned, when every step's symbol has its newest binding
  // there; else -1, which no frame's count is.
  int32_t frame_count;
  int32_t pending_span;  // the entries the steps leave on the ArgStack above their start
  bool conses;           // every step form is a cons
  // The slot of the only step's symbol when frame_count holds and the step form is a cons, else -1.
  int32_t single_slot;
  PlannedStep steps[BINDING_FRAME_SLOTS + 1];  // ended by one whose sym is null
};

// The plans of the running loops, outermost first, in chunks made when first needed that never
// move. A loop's frame lies above the frames of the loops inside it on the native stack, so the
// plans whose frames lie at or below a loop's frame are its own and those of loops that have
// ended (a transfer may have passed them); a loop drops them when it begins and when it ends.
// When there is no room, a loop walks its list.
constexpr int PLAN_CHUNK = 256;
constexpr int PLAN_CHUNKS = 64;
StepPlan first_plans[PLAN_CHUNK];  // the usual depths need no more
StepPlan* plan_chunks[PLAN_CHUNKS] = {first_plans};
int step_plan_count = 0;
int plans_used = 0;  // plans below this one have been handed out before

inline StepPlan* plan_at(int i) { return &plan_chunks[i / PLAN_CHUNK][i % PLAN_CHUNK]; }

inline void drop_plans_from(const BindingFrame* frame) {
  const auto at = reinterpret_cast<uintptr_t>(frame);
  while (step_plan_count > 0 &&
         reinterpret_cast<uintptr_t>(plan_at(step_plan_count - 1)->owner) <= at)
    --step_plan_count;
}
[[gnu::noinline]] void end_plan(const BindingFrame* frame) { drop_plans_from(frame); }

// Room for one more plan, or null. A plan handed out for the first time plans nothing yet.
StepPlan* new_plan() {
  int i = step_plan_count;
  if (i == PLAN_CHUNK * PLAN_CHUNKS) return nullptr;
  StepPlan*& chunk = plan_chunks[i / PLAN_CHUNK];
  if (!chunk) chunk = new (std::nothrow) StepPlan[PLAN_CHUNK];
  if (!chunk) return nullptr;
  ++step_plan_count;
  StepPlan* plan = &chunk[i % PLAN_CHUNK];
  if (i >= plans_used) {
    plans_used = i + 1;
    plan->bindings = nullptr;
    plan->count = -1;
  }
  return plan;
}

// Fills plan from the binding list; false when a change of the list read could go unseen, or
// the list is not the usual kind (bindings whose head is not a symbol are the walk's error).
bool fill_plan(StepPlan* plan, Node* bindings) {
  if (code_end == 0) return false;  // no code would be discarded by a change
  const BindingFrame* f = plan->owner;
  bool in_slots = !f->materialized;
  int32_t n = 0;
  int cells = 0;
  plan->conses = true;
  for (Node* cell = bindings; consp(cell); cell = cell->pair.cdr) {
    if (!cell->in_code || ++cells > 64) return false;
    Node* binding = cell->pair.car;
    if (!consp(binding)) continue;
    Node* sym = binding->pair.car;
    if (!binding->in_code || !symbolp(sym)) return false;
    Node* rest = binding->pair.cdr;
    if (!consp(rest)) continue;
    if (!rest->in_code) return false;
    Node* last = rest->pair.cdr;
    if (!consp(last)) continue;
    if (!last->in_code || n == BINDING_FRAME_SLOTS) return false;
    PlannedStep& s = plan->steps[n++];
    s.cell = cell;
    s.sym = sym;
    s.step = last->pair.car;
    if (!consp(s.step)) plan->conses = false;
    s.slot = -1;
    if (!f->materialized) {
      for (int32_t i = f->count; --i >= 0;) {
        if (f->symbols[i] == sym) {
          s.slot = i;
          break;
        }
      }
    }
    if (s.slot < 0) in_slots = false;
  }
  plan->steps[n].sym = nullptr;
  plan->count = n;
  plan->frame_count = in_slots ? f->count : -1;
  plan->pending_span = 2 * n - 1;
  plan->single_slot = n == 1 && in_slots && consp(plan->steps[0].step) ? plan->steps[0].slot : -1;
  return true;
}

// Plans again once code_epoch has changed.
[[gnu::noinline]] void make_plan(StepPlan* plan, Node* bindings) {
  plan->epoch = code_epoch;
  plan->single_slot = -1;
  if (!fill_plan(plan, bindings)) plan->count = -1;
}

// The plan of a loop whose frame holds its bindings now, or null when there is no room. A loop
// that runs again at the same depth finds its plan still there: the list is the one planned
// when it begins at the same cons, which has the same code index and no collection has run
// since (either alone would do: a cons freed and made again gets a new index when it is
// analysed again in the same epoch, and every collection but those of the stress build is
// counted); while the epoch is the same the list is unchanged; and the loop's frame, made by
// the same bindings, holds them in the same slots.
[[gnu::noinline]] StepPlan* begin_plan(const BindingFrame* frame, Node* bindings) {
  drop_plans_from(frame);
  StepPlan* plan = new_plan();
  if (!plan) return nullptr;
  plan->owner = frame;
  const uint32_t code = consp(bindings) ? bindings->code : 0;
  if (plan->bindings == bindings && plan->epoch == code_epoch && plan->count >= 0 && code != 0 &&
      plan->code == code && plan->collections == gc_count && gc_count < INT32_MAX)
    return plan;
  plan->bindings = bindings;
  plan->code = code;
  plan->collections = gc_count;
  make_plan(plan, bindings);
  return plan;
}

// The end of planned steps whose values cannot go straight into the loop's frame, pending
// pairs and held as walk_parallel_steps leaves them: when the list may have changed, the walk
// goes on from the binding in *cursor; else the pairs are assigned as any assignment.
[[gnu::noinline]] void end_steps_apart(const StepPlan* plan, Node** pending, Node* held,
                                       Node** cursor) {
  if (code_epoch != plan->epoch) {
    walk_parallel_steps((*cursor)->pair.cdr, pending, held, cursor);
    return;
  }
  *cursor = NIL;
  assign_pending(pending, held);
}

// Whether the steps' values go straight into the loop's frame f: it is the current
// environment, not forwarding and holding the bindings it held when planned (so that each slot
// is still its symbol's newest binding).
inline bool steps_in_slots(const StepPlan* plan, const BindingFrame* f) {
  return var_env == &f->node && !f->materialized && f->count == plan->frame_count;
}

// The one step of a plan whose single_slot holds, as run_planned_steps runs it.
inline void run_single_step(const StepPlan* plan, Node** cursor) {
  const PlannedStep* s = plan->steps;
  arg_push(s->sym);
  *cursor = s->cell;
  Node* held = eval_cons(s->step);
  BindingFrame* f = const_cast<BindingFrame*>(plan->owner);
  if (code_epoch != plan->epoch || !steps_in_slots(plan, f)) {
    end_steps_apart(plan, arg_sp - 1, held, cursor);
    return;
  }
  *cursor = NIL;
  --arg_sp;
  f->values[plan->single_slot] = held;
}

// The parallel steps of a plan that holds in this epoch: as walk_parallel_steps, in the same
// order, with the same stack and the same evaluations. Below the pending pairs lies pending,
// found again from their number, so that little is kept across the evaluations. The values go
// straight into the loop's frame when that is the current environment, not forwarding and
// holding the bindings it held when planned (so that each slot is still its symbol's newest
// binding); else they are assigned as any assignment.
// With conses, every step form is one, evaluated as such.
template <bool conses>
inline void run_planned_steps_of(const StepPlan* plan, Node** cursor) {
  const PlannedStep* s = plan->steps;
  if (!s->sym) return;  // no step forms
  Node* held;
  for (;;) {
    arg_push(s->sym);
    *cursor = s->cell;
    held = conses ? eval_cons(s->step) : eval(s->step);
    if (!(++s)->sym || code_epoch != plan->epoch) break;
    arg_push(held);
  }
  if (code_epoch != plan->epoch) {
    end_steps_apart(plan, arg_sp - (2 * (s - plan->steps) - 1), held, cursor);
    return;
  }
  Node** const pending = arg_sp - plan->pending_span;
  BindingFrame* f = const_cast<BindingFrame*>(plan->owner);
  if (!steps_in_slots(plan, f)) {
    end_steps_apart(plan, pending, held, cursor);
    return;
  }
  *cursor = NIL;
  f->values[(--s)->slot] = held;
  for (Node** value = arg_sp - 2; value > pending; value -= 2) f->values[(--s)->slot] = *value;
  arg_sp = pending;
}

inline void run_planned_steps(const StepPlan* plan, Node** cursor) {
  if (plan->conses)
    run_planned_steps_of<true>(plan, cursor);
  else
    run_planned_steps_of<false>(plan, cursor);
}

// The steps of an iteration of DO: planned while the plan holds, else walked.
inline void do_steps_parallel(StepPlan* plan, Node* bindings, Node** cursor) {
  if (plan) {
    if (plan->epoch != code_epoch) make_plan(plan, bindings);
    if (plan->count < 2 && plan->single_slot >= 0) {
      run_single_step(plan, cursor);
      return;
    }
    if (plan->count >= 0) {
      run_planned_steps(plan, cursor);
      return;
    }
  }
  if (consp(bindings)) walk_parallel_steps(bindings, arg_sp, NIL, cursor);
}

void do_steps_sequential(Node* bindings, Node** cursor) {
  for (Node* cell = bindings; consp(cell); cell = cell->pair.cdr) {
    Node* sym;
    Node* step = step_of(cell->pair.car, &sym);
    if (!step) continue;
    *cursor = cell;
    protect_keep(&sym);
    Node* value = eval(step);
    set_env_value(sym, value);
    unprotect();
  }
  *cursor = NIL;
}

// A loop whose body may evaluate nothing polls for the break keys as eval would, so that it
// can be stopped.
inline void poll_as_eval() {
  if (--sample_counter <= 0) {
    sample_counter = *evalhook_value ? 0 : 100;  // held at 0 while the hook is set
    host_interrupt_check();
  }
}

// The body of LOOP, forever; only a transfer leaves it.
[[noreturn]] void loop_work(Node** body, int count) {
  bool evaluates = false;
  for (int i = 0; i < count; ++i) evaluates = evaluates || consp(body[i]);
  if (!evaluates) {
    for (;;) poll_as_eval();
  }
  for (;;) {
    for (int i = 0; i < count; ++i) {
      if (consp(body[i])) eval_cons(body[i]);
    }
  }
}

// Each looping form begins its block and then runs its work in a routine of its own, so that
// nothing the work changes lives in a register of the routine that holds the resumption point.
void prog_work(bool sequential, Node** cell) {
  BindingFrame frame;
  begin_binding_form(&frame, next_list(), sequential, cell);
  run_tagbody();
  end_binding_form(&frame);
}

Node* prog_common(bool sequential) {
  Node* unused;  // the eval stack is used as when the frame was a protected cons
  protect(&unused);
  ContextFrame block;
  begin_context(&block, CTX_RETURN, NIL);
  Node* value = NIL;
  if (RESUME_POINT(block)) {
    value = jump_value;  // the landing restored the outer var_env
  } else {
    prog_work(sequential, &unused);
  }
  end_context(&block);
  unprotect();
  return value;
}

// The loop of DO and DO*, whose binding list and end clause the argument registers have just
// passed: the frame's slots hold them, and Lisp code cannot change those. A routine of its own,
// so that what the loop keeps lives in registers, not in the frame of the routine that holds the
// resumption point; the cells it protects are dropped by the landing of a transfer.
template <bool sequential>
inline Node* do_loop(BindingFrame* frame) {
  Node** const body = arg_cursor;
  // The body's count and whether it has labels in one word, so that the loop's state fits in the
  // registers that calls keep: its routine's frame then holds little more than its protected cells.
  const unsigned shape =
      static_cast<unsigned>(arg_count) << 1 | (has_labels(body, arg_count) ? 1u : 0u);
  Node* cursor;  // the cell the consed frame took; the steps walk their list in it
  protect(&cursor);
  begin_binding_form(frame, body[-2], sequential, &cursor);
  // A loop without bindings has no steps to plan.
  StepPlan* plan = sequential || !body[-2] ? nullptr : begin_plan(frame, body[-2]);
  Node* test = safe_car(body[-1]);
  protect_keep(&test);   // read once; the loop may change the end clause it came from
  while (!eval(test)) {  // a NIL test loops until a transfer leaves
    if (shape >= 2) run_body(body, static_cast<int>(shape >> 1), (shape & 1) != 0);
    if (sequential) {
      do_steps_sequential(body[-2], &cursor);
      continue;
    }
    do_steps_parallel(plan, body[-2], &cursor);
  }
  unprotect(2);
  Node* value = eval_body(safe_cdr(body[-1]));
  end_binding_form(frame);
  if (plan) end_plan(frame);
  return value;
}

// DO's loop is a routine of its own. DO*'s stays inline: its sequential step protects one cell
// more, and apart the two frames would take more native stack than before.
template <bool sequential>
[[gnu::noinline]] Node* do_work(BindingFrame* frame) {
  return do_loop<sequential>(frame);
}
template <>
inline Node* do_work<true>(BindingFrame* frame) {
  return do_loop<true>(frame);
}

template <bool sequential>
Node* do_common() {
  next_list();  // the binding list and the end clause, read again by do_work
  next_list();
  BindingFrame frame;  // here: in do_work it would take more room
  ContextFrame block;
  begin_context(&block, CTX_RETURN, NIL);
  // After a transfer to the block, the loop's plan is left to be dropped by the next loop that
  // begins or ends at or above its frame.
  Node* value = RESUME_POINT(block) ? jump_value : do_work<sequential>(&frame);
  end_context(&block);
  return value;
}

// DOLIST and DOTIMES assign one binding on each iteration rather than making a frame per
// element, so closures made in the body share it.
struct CountedLoop {
  Node* var;     // protected: the form may cut the list that holds the variable
  Node* source;  // DOLIST: the rest of the list; DOTIMES: the count (protected)
  Node* result_forms;
  Node** body;
  int body_count;
  bool labels;
  BindingFrame frame;
};

// Reads (var form [result-form]) and makes the loop's frame; the caller protects loop->var,
// loop->source and loop->result_forms. The usual spec is read inline, the sublist routines left
// for its errors.
void begin_counted_loop(CountedLoop* loop, int source_type) {
  Node* spec = next_list();
  Node* var = safe_car(spec);
  loop->var = symbolp(var) ? var : form_match(SYMBOL, &spec);
  loop->result_forms = spec->pair.cdr;
  Node* rest = loop->result_forms;
  if (consp(rest)) {
    loop->result_forms = rest->pair.cdr;
    Node* source = eval(rest->pair.car);
    if (source_type == FIXNUM ? !fixnump(source) : !listp(source))
      lisp_error("bad argument type", source);
    loop->source = source;
  } else {  // its error
    loop->source = form_eval_match(source_type, &loop->result_forms);
  }
  loop->body = arg_cursor;
  loop->body_count = arg_count;
  loop->labels = has_labels(loop->body, loop->body_count);
  begin_binding_frame(&loop->frame, var_env);
  bind_into(&loop->frame.node, loop->var, NIL);
  var_env = &loop->frame.node;
}

Node* counted_loop_result(const CountedLoop* loop) {
  return consp(loop->result_forms) ? eval(car(loop->result_forms)) : NIL;
}

void run_counted_body(const CountedLoop* loop) {
  if (loop->labels)
    run_labelled_body(loop->body, loop->body_count);
  else
    run_plain_statements_apart(loop->body, loop->body_count);
}

Node* dolist_work(CountedLoop* loop) {
  for (; consp(loop->source); loop->source = cdr(loop->source)) {
    poll_as_eval();
    set_first_binding(&loop->frame, car(loop->source));
    run_counted_body(loop);
  }
  set_first_binding(&loop->frame, NIL);
  return counted_loop_result(loop);
}

Node* dotimes_work(CountedLoop* loop) {
  const int32_t n = fixval(loop->source);  // the whole 32-bit count, read once
  for (int32_t i = 0; i < n; ++i) {
    poll_as_eval();
    Node* number = make_fixnum(i);
    set_first_binding(&loop->frame, number);
    run_counted_body(loop);
  }
  set_first_binding(&loop->frame, loop->source);
  return counted_loop_result(loop);
}

// Protects var, source and result_forms (in that order, as three protects would) with one test of
// the room left.
inline void protect_loop_cells(CountedLoop* loop) {
  check_eval_room(3);
  loop->var = loop->source = loop->result_forms = NIL;
  eval_sp -= 3;
  eval_sp[2] = &loop->var;
  eval_sp[1] = &loop->source;
  eval_sp[0] = &loop->result_forms;
}

// The loop's frame keeps the environment outside it alive, and restores it at the end.
Node* counted_loop(bool times) {
  CountedLoop loop;
  protect_loop_cells(&loop);
  begin_counted_loop(&loop, times ? FIXNUM : ANY_LIST);
  ContextFrame block;
  begin_context(&block, CTX_RETURN, NIL);
  Node* value;
  if (RESUME_POINT(block)) {
    value = jump_value;
  } else {
    value = times ? dotimes_work(&loop) : dolist_work(&loop);
  }
  end_binding_frame(&loop.frame);
  var_env = loop.frame.outer;  // on the normal path and after a RETURN alike
  end_context(&block);
  unprotect(3);
  return value;
}

}  // namespace

Node* builtin_tagbody() {
  run_tagbody();
  return NIL;
}

Node* builtin_go() {
  Node* label = next_arg();
  last_arg();
  go_to_tag(label);
}

Node* builtin_prog() { return prog_common(false); }
Node* builtin_prog_star() { return prog_common(true); }
Node* builtin_do() { return do_common<false>(); }
Node* builtin_do_star() { return do_common<true>(); }
Node* builtin_dolist() { return counted_loop(false); }
Node* builtin_dotimes() { return counted_loop(true); }

// LOOP is a block but not a tagbody: its atoms are skipped, never GO targets.
Node* builtin_loop() {
  ContextFrame block;
  begin_context(&block, CTX_RETURN, NIL);
  if (!RESUME_POINT(block)) loop_work(arg_cursor, arg_count);
  end_context(&block);
  return jump_value;
}

namespace {

bool is_special_form(Node* fun, Builtin handler) {
  return fun && fun->type == FSUBR && fun->subr.handler == handler;
}

// Whether branch is (GO label) of the built-in GO with a label of this body: then *next is the
// index of the statement after the label.
[[gnu::always_inline]] inline bool is_local_go(Node* branch, Node** start, int start_count,
                                               int* next) {
  Node* go = symbolp(car(branch)) ? env_function(car(branch)) : NIL;
  if (!is_special_form(go, builtin_go) || !consp(cdr(branch)) || cdr(cdr(branch))) return false;
  Node* label = car(cdr(branch));
  for (int i = 0; i < start_count; ++i) {
    if (start[i] == label) {
      *next = i + 1;
      return true;
    }
  }
  return false;
}

// The frame of the statement (IF ...) whose IF is the built-in one. Out of line: the routine of
// the statement keeps no more across the evaluation of a branch.
[[gnu::noinline]] void push_if_frame(Node* statement) {
  push_args(env_function(statement->pair.car), statement->pair.cdr);
}

// The last statement (IF test (GO label)) whose GO was taken inside its body, remembered so
// that its shape need not be read again while it stays as it was: every cons of it that was read
// is part of analysed code, so that changing one changes code_epoch (eval/form_code.h). What its
// heads name and where its label is are found at each use. It is remembered outside the native
// frames of the bodies, which stay as small as they were: the innermost loop keeps it. A cons
// found at the same place is the statement only with the same code index: one freed and made
// again is analysed anew, in the same epoch under a new index, or not at all. It is remembered
// only while its heads name the built-in IF and GO in their cells and both head analysed forms:
// changing such a symbol's function discards every code, so while the epoch holds they still
// name them (the local functions, which could hide them, are asked at each use).
struct LocalGo {
  Node* statement;
  uint32_t code;  // the statement's code index
  uint32_t epoch;
  // sample_counter before the statement's test, should the label prove to be an outer body's;
  // kept here, not in the native frame of the body (a pure test runs no Lisp code meanwhile).
  int counter;
  // The parts of the statement, as they stand while the epoch holds.
  Node* test;
  Node* label;
  Node* if_head;  // NIL until a statement is remembered
};
LocalGo remembered_go = {NIL, 0, 0, 0, NIL, NIL, NIL};

// Whether a statement is passed to run_if_go. While the remembered statement's epoch holds, its
// head names the built-in IF, and a statement headed by any other symbol is evaluated as it
// stands: were that symbol another name of IF, evaluating it does what run_if_go would do.
inline bool may_be_if_go(Node* statement) {
  Node* if_head = remembered_go.if_head;
  return !if_head || code_epoch != remembered_go.epoch || statement->pair.car == if_head;
}

void remember_local_go(Node* statement) {
  Node* args = statement->pair.cdr;
  Node* then_cell = args->pair.cdr;
  Node* go = then_cell->pair.car;
  if (code_end == 0 || statement->code == 0 || !statement->in_code || !args->in_code ||
      !then_cell->in_code || !go->in_code || !go->pair.cdr->in_code)
    return;
  Node* if_head = statement->pair.car;
  Node* go_head = go->pair.car;
  if (!if_head->in_code || !go_head->in_code ||
      !is_special_form(sym_function(if_head), builtin_if) ||
      !is_special_form(sym_function(go_head), builtin_go))
    return;
  remembered_go.statement = statement;
  remembered_go.code = statement->code;
  remembered_go.epoch = code_epoch;
  remembered_go.test = args->pair.car;
  remembered_go.label = go->pair.cdr->pair.car;
  remembered_go.if_head = if_head;
}

// Runs the remembered statement as run_if_go would, while no local function could hide its
// heads, its test is answered as a pure form and its label is one of this body's: the index of the
// statement to run next, that after the label or next itself. -1, having done nothing,
// otherwise.
inline int run_local_go(Node* statement, Node** start, int start_count, int next) {
  if (statement != remembered_go.statement || statement->code != remembered_go.code ||
      code_epoch != remembered_go.epoch || fun_env || sample_counter <= 1)
    return -1;
  remembered_go.counter = sample_counter;
  --sample_counter;  // the statement's evaluation
  Node* test = pure_first_arg(remembered_go.test, 5);
  if (test == unbound_marker) {
    sample_counter = remembered_go.counter;
    return -1;
  }
  if (test) {
    Node* label = remembered_go.label;
    int i = 0;
    while (i < start_count && start[i] != label) ++i;
    if (i == start_count) {  // a label of an outer body: nothing done yet could be seen
      sample_counter = remembered_go.counter;
      return -1;
    }
    next = i + 1;
  }
  --sample_counter;  // the evaluation of NIL or of the GO
  return next;
}

// Runs a statement (IF test (GO label) [else]) whose IF and GO are the built-in special forms,
// taking the GO as a jump inside this body when the label is one of its own: the loop idiom
// then costs no transfer. Everything else is as evaluating the statement: IF gets its frame, a
// GO that leaves the body gets its own, every evaluation is counted, a hook or a break key takes
// the ordinary path. A pure test is answered without IF's frame, which nothing could see while
// it is evaluated; the frame is made only for a branch that is neither NIL nor a local GO. The
// argument registers are left as they are: only the routine of IF, which does not run, would
// read them. Returns false, having done nothing, when the statement is not of that shape;
// otherwise true, with *next the index of the statement after the label when the GO was taken
// here. A statement without an else branch whose GO was taken here is remembered.
bool run_if_go(Node* statement, Node** start, int start_count, int* next) {
  Node* head = statement->pair.car;
  if (!symbolp(head)) return false;
  Node* fun = env_function(head);  // most statements are not IF: this test rejects them first
  if (!is_special_form(fun, builtin_if)) return false;
  Node* args = statement->pair.cdr;
  if (!consp(args) || !consp(cdr(args))) return false;
  Node* then_form = car(cdr(args));
  Node* rest = cdr(cdr(args));
  if (!consp(then_form) || !symbolp(car(then_form)) ||
      !(rest == NIL || (consp(rest) && !cdr(rest))))
    return false;
  if (--sample_counter <= 0) {
    eval_polled_or_hooked(statement);
    return true;
  }
  Node* test = pure_first_arg(car(args), rest ? 6 : 5);
  if (test != unbound_marker) {  // sample_counter stays above 1
    // Nothing has changed since the shape was read. It is read again, so that less is kept
    // across the test and the native frame of a recursion through a branch is no larger.
    args = statement->pair.cdr;
    rest = cdr(cdr(args));
    Node* branch = test ? car(cdr(args)) : safe_car(rest);
    if (!branch || (test && is_local_go(branch, start, start_count, next))) {
      --sample_counter;  // the evaluation of NIL or of the GO
      if (test && !rest) remember_local_go(statement);
      return true;
    }
    push_if_frame(statement);
    eval(branch);
    pop_frame();
    return true;
  }
  int count = push_args(fun, statement->pair.cdr);
  test = eval(frame_ptr[3]);
  Node* branch = test ? frame_ptr[4] : (count == 3 ? frame_ptr[5] : NIL);
  bool evaluated = false;
  if (test && --sample_counter > 0) {
    // The test may have changed the form, so its shape is read again.
    if (is_local_go(branch, start, start_count, next)) {
      pop_frame();
      return true;
    }
    eval_form(branch);  // a label of an outer body takes the ordinary transfer
    evaluated = true;
  } else if (test) {
    ++sample_counter;  // eval counts this evaluation itself
  }
  if (!evaluated) eval(branch);
  pop_frame();
  return true;
}

}  // namespace

namespace {

// The statements of a body from index i on. A routine of its own: the one that sets a
// resumption point keeps nothing in registers. A GO that lands finds its label from the body's
// start, so the position is the routine's own.
[[gnu::noinline]] void run_statements(Node** start, int start_count, int i) {
  while (i < start_count) {
    Node* statement = start[i++];
    if (!consp(statement)) continue;  // any atom is a label
    int next = run_local_go(statement, start, start_count, i);
    if (next >= 0)
      i = next;
    else if (!may_be_if_go(statement) || !run_if_go(statement, start, start_count, &i))
      eval_cons(statement);
  }
}

}  // namespace

namespace {

// The tagbody of a body with labels: the target of a GO to any of them.
void run_labelled_tagbody() {
  ContextFrame body;
  begin_context(&body, CTX_GO, NIL);
  Node** const start = arg_cursor;
  const int start_count = arg_count;
  if (RESUME_POINT(body)) {
    // A GO landed here carrying its label, which go_to_tag found among these statements.
    int i = 0;
    while (i < start_count && start[i] != jump_value) ++i;
    run_statements(start, start_count, i + 1);
  } else {
    run_statements(start, start_count, 0);
  }
  arg_cursor = start + start_count;
  arg_count = 0;
  end_context(&body);
}

}  // namespace

void run_tagbody() {
  if (has_labels(arg_cursor, arg_count)) {
    run_labelled_tagbody();  // a tail call: the body costs no native stack of its own
    return;
  }
  Node** const statements = arg_cursor;
  const int count = arg_count;
  arg_cursor += count;
  arg_count = 0;
  run_body(statements, count, false);
}
