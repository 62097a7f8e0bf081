// List built-ins: the CAR/CDR family, construction, search, substitution, removal, mapping,
// destructive updates and SORT.
//
// Walking rule: every loop here follows a list only while the current value is a CONS, so a
// dotted tail ends the walk without an error. Recursion happens only on cars (SUBST, SUBLIS,
// SORT's partitions); cdr chains are followed by loops, so long lists cost no native stack.
#include <cstdint>

#include "builtins/direct.h"
#include "builtins/frame_call.h"
#include "eval/errors.h"
#include "eval/eval.h"
#include "host/console.h"
#include "memory/alloc.h"
#include "memory/node.h"
#include "symbols/args.h"
#include "symbols/builtin_list.h"

namespace {

// ---------------------------------------------------------------------------------------------
// Test calls

// How a test is carried out. Calling EQ, EQL or EQUAL through a frame runs no Lisp code and
// gives the same answer as the equality routine itself, so those are compared directly.
enum TestKind : uint8_t { TEST_CALL, TEST_EQ, TEST_EQL, TEST_EQUAL };

struct Test {
  Node* function;
  bool sense;  // the test matches when the truth of its result equals this
  TestKind kind;
};

TestKind classify_test(Node* function) {
  Node* f = symbolp(function) ? sym_function(function) : function;
  if (type_of(f) != SUBR) return TEST_CALL;
  if (f->subr.handler == builtin_eql) return TEST_EQL;
  if (f->subr.handler == builtin_eq) return TEST_EQ;
  if (f->subr.handler == builtin_equal) return TEST_EQUAL;
  return TEST_CALL;
}

Test make_test(Node* function, bool sense) {
  return Test{function, sense, classify_test(function)};
}

// :TEST / :TEST-NOT among the unread arguments, EQL by default. The default is the content of
// EQL's function cell, which no frame holds, so callers protect test.function: a test call may
// redefine EQL.
Test keyword_test() {
  bool sense = true;
  Node* function = get_test_function(&sense);
  return make_test(function, sense);
}

// The calling protocol for computed values, written out for the test, predicate and mapping
// calls of the inner loops: room for the whole frame is checked first, the slots are filled,
// and the link is stored once the frame is on the stack (a link above 255 allocates, and by
// then every slot is marked).
inline Node* frame_number(int32_t n) {
  return n <= FIXNUM_CACHE_HIGH ? small_fixnum(n) : make_fixnum(n);
}

inline void make_frame_current(Node** frame, int count) {
  frame[2] = frame_number(count);
  frame[0] = frame_number(static_cast<int32_t>(frame - frame_ptr));
  frame_ptr = frame;
}

// The call of a mapping frame begun at the top of the stack and not yet current, whose function
// is a built-in that the evaluator would answer from the arguments (such as 1+ or CONS):
// answered so here, as apply_frame would find the function, and the frame dropped; a new node
// is made with the frame current, as the routine makes it. False leaves the frame begun for
// apply_frame. The test calls do without it: their state would enlarge the native frame of
// every call that recurses through a test closure, and a comparison of fixnums, the test that
// matters, is made before any frame (test2_holds).
[[gnu::always_inline]] inline bool answered_directly(Node** frame, int count, Node** value) {
  Node* f = frame[1];
  if (symbolp(f)) f = sym_function(f);
  if (!f || f->type != SUBR) return false;
  frame[1] = f;  // as apply_frame stores it: a collection in the call sees the built-in
  int32_t number;
  switch (direct_builtin_call(f, frame + 3, count, value, &number)) {
    case DIRECT_VALUE:
      arg_sp = frame;
      return true;
    case DIRECT_NEW_FIXNUM:
      // A node on the free list is taken without a collection, so nothing could see the frame.
      if (Node* n = new_fixnum_without_collection(number)) {
        *value = n;
        arg_sp = frame;
        return true;
      }
      make_frame_current(frame, count);
      *value = make_fixnum(number);
      pop_frame();
      return true;
    case NOT_DIRECT_CALL:
      break;
  }
  return false;
}

// Calls function with (a b). The caller keeps function, a and b reachable.
Node* apply_test2(Node* function, Node* a, Node* b) {
  Node** frame = arg_sp;
  if (arg_limit - frame < 5) arg_stack_overflow();
  frame[0] = NIL;
  frame[1] = function;
  frame[2] = NIL;
  frame[3] = a;
  frame[4] = b;
  arg_sp = frame + 5;
  make_frame_current(frame, 2);
  return apply_frame(2);
}

Node* apply_test1(Node* function, Node* a) {
  Node** frame = arg_sp;
  if (arg_limit - frame < 4) arg_stack_overflow();
  frame[0] = NIL;
  frame[1] = function;
  frame[2] = NIL;
  frame[3] = a;
  arg_sp = frame + 4;
  make_frame_current(frame, 1);
  return apply_frame(1);
}

// Whether (function a b) is true. A built-in comparison of two fixnums is made here: apply_frame
// would find the same built-in, and its call can neither fail, allocate nor evaluate.
inline bool test2_holds(Node* function, Node* a, Node* b) {
  if (fixnump(a) && fixnump(b)) {
    Node* f = symbolp(function) ? sym_function(function) : function;
    bool truth;
    if (type_of(f) == SUBR && direct_fixnum_comparison(f, fixval(a), fixval(b), &truth))
      return truth;
  }
  return apply_test2(function, a, b) != NIL;
}

inline bool test_matches(const Test& test, Node* a, Node* b) {
  bool truth;
  switch (test.kind) {
    case TEST_EQ:
      truth = a == b;
      break;
    case TEST_EQL:
      truth = eql(a, b);
      break;
    case TEST_EQUAL:
      truth = equal(a, b);
      break;
    default:
      truth = test2_holds(test.function, a, b);
      break;
  }
  return truth == test.sense;
}

// What REMOVE, DELETE and their -IF forms ask of each element: a two-argument test against an
// item, or a one-argument predicate.
struct ElementTest {
  Test test;
  Node* item;
  bool one_arg;
};

inline bool element_matches(const ElementTest& t, Node* element) {
  if (t.one_arg) return (apply_test1(t.test.function, element) != NIL) == t.test.sense;
  return test_matches(t.test, t.item, element);
}

// ---------------------------------------------------------------------------------------------
// The CAR/CDR family

// Follows path, innermost operation first: 'a' takes the car, 'd' the cdr. Running into NIL
// gives NIL; running into another atom with letters left is an error.
inline Node* cxr_walk(const char* path, Node* value) {
  for (; *path; ++path) {
    if (consp(value)) {
      value = *path == 'a' ? car(value) : cdr(value);
    } else if (value == NIL) {
      return NIL;
    } else {
      lisp_fail("bad argument");
    }
  }
  return value;
}

Node* cxr_builtin(const char* path) {
  Node* list = next_list();
  last_arg();
  return cxr_walk(path, list);
}

// ---------------------------------------------------------------------------------------------
// Helpers shared by several built-ins

// Appends a new cons holding value to the list whose first cons is *head and last is *tail.
// *head must be a protected cell; value is protected by make_cons.
inline void append_element(Node** head, Node** tail, Node* value) {
  Node* cell = make_cons(value, NIL);
  if (*tail) {
    set_cdr(*tail, cell);
  } else {
    *head = cell;
  }
  *tail = cell;
}

// NTH and NTHCDR: the place reached after n cdrs, or earlier at the first non-CONS.
Node* nth_place() {
  int32_t n = fixval(next_fixnum());
  Node* list = next_list();
  last_arg();
  if (n < 0) lisp_fail("bad argument");
  while (n > 0 && consp(list)) {
    list = cdr(list);
    --n;
  }
  return list;
}

// A new list of the elements that do not match.
Node* remove_matching(const ElementTest& t, Node* list) {
  Node* result;
  Node* tail = NIL;  // reachable from result
  protect(&result);
  protect_keep(&list);  // a test function may unlink the rest of the list
  for (; consp(list); list = cdr(list)) {
    Node* element = car(list);
    if (!element_matches(t, element)) append_element(&result, &tail, element);
  }
  unprotect(2);
  return result;
}

// delete_matching for an item compared by EQ or EQL (matches): no Lisp code runs and nothing is
// allocated, so nothing can collect or change the list, and the walk needs no cells. (EQUAL
// polls the break keys, and a break loop may change the list.)
template <class Matches>
Node* delete_compared(Matches matches, Node* list) {
  Node* result = list;
  while (consp(result) && matches(result->pair.car)) result = result->pair.cdr;
  if (consp(result)) {
    Node* last = result;
    for (Node* rest = result->pair.cdr; consp(rest); rest = rest->pair.cdr) {
      if (matches(rest->pair.car))
        set_cdr(last, rest->pair.cdr);
      else
        last = rest;
    }
  }
  return result;
}

// EQL is EQ but for numbers; a fixnum item is compared by its value without a call per element.
Node* delete_compared(TestKind kind, Node* item, bool sense, Node* list) {
  if (kind == TEST_EQ || !numberp(item))
    return delete_compared([item, sense](Node* x) { return (x == item) == sense; }, list);
  if (item->type == FIXNUM) {
    const int32_t n = item->int_value;
    return delete_compared(
        [n, sense](Node* x) { return (x && x->type == FIXNUM && x->int_value == n) == sense; },
        list);
  }
  return delete_compared([item, sense](Node* x) { return eql(item, x) == sense; }, list);
}

// The list with the matching elements unlinked; the conses are reused.
Node* delete_matching(const ElementTest& t, Node* list) {
  if (!t.one_arg) {
    switch (t.test.kind) {
      case TEST_EQ:
      case TEST_EQL:
        return delete_compared(t.test.kind, t.item, t.test.sense, list);
      default:
        break;
    }
  }
  Node* result;
  Node* last;
  Node* rest;
  check_eval_room(3);
  protect(&result);
  protect(&last);
  protect(&rest);
  result = list;
  while (consp(result) && element_matches(t, car(result))) result = cdr(result);
  if (consp(result)) {
    last = result;
    for (rest = cdr(result); consp(rest); rest = cdr(rest)) {
      if (element_matches(t, car(rest))) {
        set_cdr(last, cdr(rest));
      } else {
        last = rest;
      }
    }
  }
  unprotect(3);
  return result;
}

// SUBST and SUBLIS rebuild a tree, asking replacement_for at every subtree.
struct Substitution {
  Test test;
  Node* new_value;  // SUBST
  Node* old_value;  // SUBST
  Node* alist;      // SUBLIS; NIL for SUBST
  bool by_alist;
};

bool replacement_for(const Substitution& s, Node* subtree, Node** replacement) {
  if (!s.by_alist) {
    if (!test_matches(s.test, subtree, s.old_value)) return false;
    *replacement = s.new_value;
    return true;
  }
  Node* entries = s.alist;
  Node* entry;
  protect_keep(&entries);  // a test function may change the alist
  protect(&entry);         // or cut the entry being tested out of it
  bool found = false;
  for (; consp(entries); entries = cdr(entries)) {
    entry = car(entries);
    if (consp(entry) && test_matches(s.test, subtree, car(entry))) {
      *replacement = cdr(entry);
      found = true;
      break;
    }
  }
  unprotect(2);
  return found;
}

// The test sees each subtree before its car and its cdr: the recursion descends the car, the
// loop follows the cdr chain, in the order a fully recursive walk would take.
Node* substitute(const Substitution& s, Node* tree) {
  check_native_stack();
  Node* result;
  Node* tail = NIL;  // reachable from result
  protect(&result);
  protect_keep(&tree);
  Node* end = NIL;
  for (;;) {
    if (replacement_for(s, tree, &end)) break;
    if (!consp(tree)) {
      end = tree;
      break;
    }
    append_element(&result, &tail, substitute(s, car(tree)));
    tree = cdr(tree);
  }
  if (tail) {
    set_cdr(tail, end);
  } else {
    result = end;
  }
  unprotect(2);
  return result;
}

// The next mapping frame's arguments, at frame + 3 (the frame begun at the top of the stack,
// its first three slots filled): the cars (OnCars) or the conses at each list's position, each
// position stepped on. False, with the frame not pushed, once a list has ended; the positions
// of the lists before it have been stepped on then. With room, the caller has found the stack
// to hold every argument, so that no slot needs its own test.
template <bool OnCars>
[[gnu::always_inline]] inline bool next_map_arguments(Node** frame, Node** lists, int count,
                                                      bool room) {
  for (int i = 0; i < count; ++i) {
    Node* list = lists[i];
    if (!consp(list)) return false;
    if (!room && frame + 3 + i >= arg_limit) arg_stack_overflow();
    frame[3 + i] = OnCars ? list->pair.car : list;
    lists[i] = list->pair.cdr;
  }
  arg_sp = frame + 3 + count;
  return true;
}

// Appends value to the list being collected whose first cons is *head and last is tail. The
// list is in no frame and no form until it is returned, so its conses are linked directly.
inline void append_collected(Node** head, Node** tail, Node* value) {
  Node* cell = make_cons(value, NIL);
  if (*tail)
    (*tail)->pair.cdr = cell;
  else
    *head = cell;
  *tail = cell;
}

// MAPC, MAPCAR, MAPL and MAPLIST. The current position in each list is kept in scratch slots
// pushed on the ArgStack above this built-in's frame: the collector marks them, each call
// frame's link steps over them, and an error landing restores arg_sp past them. A mapping of a
// built-in asks for direct answers (ByBuiltin); one of a closure does not, and keeps the smaller
// native frame that every call recursing through the mapped function stacks up. One list is
// the common case, and two the next: each has its own loop (Count 1 or 2; 0 for any number).
template <bool OnCars, bool Collect, bool ByBuiltin, int Count>
[[gnu::noinline]] Node* map_lists_of(Node* function, Node* first, Node** lists, int count) {
  if (Count) count = Count;
  Node* result;
  Node* tail = NIL;  // reachable from result
  protect(&result);
  for (;;) {
    Node** frame = arg_sp;
    const bool room = frame + 3 + count <= arg_limit;
    if (!room && arg_limit - frame < 3) arg_stack_overflow();
    frame[0] = NIL;
    frame[1] = function;
    frame[2] = NIL;
    if (!next_map_arguments<OnCars>(frame, lists, count, room)) break;
    Node* value;
    if (!ByBuiltin || !answered_directly(frame, count, &value)) {
      Node** outer = frame_ptr;
      make_frame_current(frame, count);
      value = ByBuiltin ? apply_frame(count) : apply_current_frame(frame, count, outer);
    }
    if (Collect) append_collected(&result, &tail, value);
  }
  unprotect();
  arg_sp = lists;
  return Collect ? result : first;
}

template <bool OnCars, bool Collect, bool ByBuiltin>
Node* map_lists() {
  Node* function = next_arg();
  Node* first = next_list();
  Node** lists = arg_sp;
  arg_push(first);
  while (more_args()) arg_push(next_list());
  int count = static_cast<int>(arg_sp - lists);
  switch (count) {
    case 1:
      return map_lists_of<OnCars, Collect, ByBuiltin, 1>(function, first, lists, 1);
    case 2:
      return map_lists_of<OnCars, Collect, ByBuiltin, 2>(function, first, lists, 2);
    default:
      return map_lists_of<OnCars, Collect, ByBuiltin, 0>(function, first, lists, count);
  }
}

// The comparison of two fixnums that a call of predicate would make through a built-in, or
// NOT_DIRECT. It holds until Lisp code runs, since only Lisp code can redefine the predicate.
direct_builtins::Op fixnum_comparison_of(Node* predicate) {
  using namespace direct_builtins;
  Node* f = symbolp(predicate) ? sym_function(predicate) : predicate;
  if (type_of(f) != SUBR) return NOT_DIRECT;
  uint32_t slot = static_cast<uint32_t>(f->subr.slot);
  if (slot >= FUNCTION_TABLE_SIZE) return NOT_DIRECT;
  bool truth;
  return compares_fixnums(ops[slot], 0, 0, &truth) ? ops[slot] : NOT_DIRECT;
}

template <direct_builtins::Op Comparison>
inline bool fixnum_compare(int32_t a, int32_t b) {
  bool truth = false;
  direct_builtins::compares_fixnums(Comparison, a, b, &truth);
  return truth;
}

// The unread rest of a list being partitioned and the two partitions: three protected cells.
struct Partition {
  Node* rest;
  Node* smaller;
  Node* larger;
};

// SORT's partition step: moves the conses from *rest onto *smaller or *larger by whether
// (predicate element pivot-element) holds, answering from the fixnums while the predicate's
// comparison is Comparison. Pushing onto a partition's front reverses it. When a call leaves
// the predicate comparing otherwise, returns the new comparison (NOT_DIRECT: none) with *rest
// at the cons still to be placed; else places all and returns Comparison. The three cells are
// protected, and only a call can collect or run Lisp code, so the walk keeps its state in
// locals and stores it into the cells before each call.
template <direct_builtins::Op Comparison>
direct_builtins::Op partition_by(Node* pivot, Node* predicate, Partition* cells) {
  using namespace direct_builtins;
  Node* rest = cells->rest;
  Node* smaller = cells->smaller;
  Node* larger = cells->larger;
  Node* pivot_element = car(pivot);
  bool pivot_fixnum = fixnump(pivot_element);
  Op comparison = Comparison;
  while (consp(rest)) {
    Node* element = car(rest);
    bool before;
    if (pivot_fixnum && fixnump(element)) {
      before = fixnum_compare<Comparison>(fixval(element), fixval(pivot_element));
    } else {
      *cells = Partition{rest, smaller, larger};
      before = apply_test2(predicate, element, pivot_element) != NIL;
      comparison = fixnum_comparison_of(predicate);
      pivot_element = car(pivot);  // the call may have changed it
      pivot_fixnum = fixnump(pivot_element);
    }
    Node* next = cdr(rest);  // read after the call: only rest's cdr keeps the unread part alive
    if (before) {
      set_cdr(rest, smaller);
      smaller = rest;
    } else {
      set_cdr(rest, larger);
      larger = rest;
    }
    rest = next;
    if (comparison != Comparison) break;
  }
  *cells = Partition{rest, smaller, larger};
  return comparison;
}

// The partition steps while the predicate is a comparison of fixnums: from *rest on, until the
// conses are all placed or a call has left the predicate no comparison (NOT_DIRECT).
[[gnu::noinline]] void partition_directly(Node* pivot, Node* predicate, Partition* cells) {
  using namespace direct_builtins;
  Op comparison = fixnum_comparison_of(predicate);
  while (consp(cells->rest)) {
    switch (comparison) {
      case LESS:
        comparison = partition_by<LESS>(pivot, predicate, cells);
        break;
      case GREATER:
        comparison = partition_by<GREATER>(pivot, predicate, cells);
        break;
      case LESS_OR_EQUAL:
        comparison = partition_by<LESS_OR_EQUAL>(pivot, predicate, cells);
        break;
      case GREATER_OR_EQUAL:
        comparison = partition_by<GREATER_OR_EQUAL>(pivot, predicate, cells);
        break;
      case NUM_EQUAL:
        comparison = partition_by<NUM_EQUAL>(pivot, predicate, cells);
        break;
      case NUM_NOT_EQUAL:
        comparison = partition_by<NUM_NOT_EQUAL>(pivot, predicate, cells);
        break;
      default:
        return;
    }
  }
}

// Places the conses left from *rest on by a call of the predicate for each, as test2_holds
// decides: for a predicate that has stopped being a comparison of fixnums in the middle of a
// partition.
[[gnu::noinline]] void partition_by_calls(Node* pivot, Node* predicate, Partition* cells) {
  while (consp(cells->rest)) {
    Node* cell = cells->rest;
    bool before = test2_holds(predicate, car(cell), car(pivot));
    Node* next = cdr(cell);  // read after the call: only rest's cdr keeps the unread part alive
    Node** partition = before ? &cells->smaller : &cells->larger;
    set_cdr(cell, *partition);
    *partition = cell;
    cells->rest = next;
  }
}

// The sorted partitions joined around the pivot: smaller, then pivot, then larger.
inline Node* join_sorted(Node* smaller, Node* pivot, Node* larger) {
  set_cdr(pivot, larger);
  if (smaller == NIL) return pivot;
  Node* last = smaller;
  while (consp(cdr(last))) last = cdr(last);
  set_cdr(last, pivot);
  return smaller;
}

// Quicksort on the list's own conses. Each partition is built by pushing onto its front, which
// reverses it; elements for which (predicate element pivot-element) is false go after the
// pivot. The caller's cell keeps the list (whose first cons becomes the pivot) reachable; the
// three cells here hold the unread rest and the two partitions.
Node* sort_list(Node* list, Node* predicate) {
  check_native_stack();
  Node* rest;
  Node* smaller;
  Node* larger;
  check_eval_room(3);
  protect(&rest);
  protect(&smaller);
  protect(&larger);
  Node* result = list;
  if (consp(list) && consp(cdr(list))) {
    Node* pivot = list;
    rest = cdr(list);
    // The loop is here, not in a routine of its own, so that a predicate that sorts again
    // stacks up no more native frames per level than it must.
    while (consp(rest)) {
      bool before = test2_holds(predicate, car(rest), car(pivot));
      Node* next = cdr(rest);  // read after the call: only rest's cdr keeps the unread part alive
      if (before) {
        set_cdr(rest, smaller);
        smaller = rest;
      } else {
        set_cdr(rest, larger);
        larger = rest;
      }
      rest = next;
    }
    smaller = sort_list(smaller, predicate);
    larger = sort_list(larger, predicate);
    result = join_sorted(smaller, pivot, larger);
  }
  unprotect(3);
  return result;
}

Node* sort_compared(Node* list, Node* predicate);

// A partition sorted by sort_compared while the predicate compares fixnums, else by sort_list.
inline Node* sort_partition(Node* list, Node* predicate) {
  if (fixnum_comparison_of(predicate) != direct_builtins::NOT_DIRECT)
    return sort_compared(list, predicate);
  return sort_list(list, predicate);
}

// sort_list for a predicate that compares fixnums (such as <): the same partitions, in the
// same order, with the comparisons of fixnums made without calls. Its native frame is no
// larger than sort_list's, so that a long sorted list recurses as deep before the native
// stack's end.
Node* sort_compared(Node* list, Node* predicate) {
  if (!consp(list) || !consp(cdr(list))) return list;  // sorted as it is
  check_native_stack();
  Partition cells;
  check_eval_room(3);
  protect(&cells.rest);
  protect(&cells.smaller);
  protect(&cells.larger);
  Node* pivot = list;
  cells.rest = cdr(list);
  partition_directly(pivot, predicate, &cells);
  if (consp(cells.rest)) partition_by_calls(pivot, predicate, &cells);
  cells.smaller = sort_partition(cells.smaller, predicate);
  cells.larger = sort_partition(cells.larger, predicate);
  Node* result = join_sorted(cells.smaller, pivot, cells.larger);
  unprotect(3);
  return result;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// CAR and CDR are the hottest built-ins: the common case of one argument is decided inline.

Node* builtin_car() {
  if (arg_count == 1) {
    Node* list = *arg_cursor;
    if (consp(list)) return car(list);
    if (list == NIL) return NIL;
  }
  return cxr_builtin("a");
}

Node* builtin_cdr() {
  if (arg_count == 1) {
    Node* list = *arg_cursor;
    if (consp(list)) return cdr(list);
    if (list == NIL) return NIL;
  }
  return cxr_builtin("d");
}

// Each path lists the operations innermost first, the name's middle letters read backwards.
Node* builtin_caar() { return cxr_builtin("aa"); }
Node* builtin_cadr() { return cxr_builtin("da"); }
Node* builtin_cdar() { return cxr_builtin("ad"); }
Node* builtin_cddr() { return cxr_builtin("dd"); }
Node* builtin_caaar() { return cxr_builtin("aaa"); }
Node* builtin_caadr() { return cxr_builtin("daa"); }
Node* builtin_cadar() { return cxr_builtin("ada"); }
Node* builtin_caddr() { return cxr_builtin("dda"); }
Node* builtin_cdaar() { return cxr_builtin("aad"); }
Node* builtin_cdadr() { return cxr_builtin("dad"); }
Node* builtin_cddar() { return cxr_builtin("add"); }
Node* builtin_cdddr() { return cxr_builtin("ddd"); }
Node* builtin_caaaar() { return cxr_builtin("aaaa"); }
Node* builtin_caaadr() { return cxr_builtin("daaa"); }
Node* builtin_caadar() { return cxr_builtin("adaa"); }
Node* builtin_caaddr() { return cxr_builtin("ddaa"); }
Node* builtin_cadaar() { return cxr_builtin("aada"); }
Node* builtin_cadadr() { return cxr_builtin("dada"); }
Node* builtin_caddar() { return cxr_builtin("adda"); }
Node* builtin_cadddr() { return cxr_builtin("ddda"); }
Node* builtin_cdaaar() { return cxr_builtin("aaad"); }
Node* builtin_cdaadr() { return cxr_builtin("daad"); }
Node* builtin_cdadar() { return cxr_builtin("adad"); }
Node* builtin_cdaddr() { return cxr_builtin("ddad"); }
Node* builtin_cddaar() { return cxr_builtin("aadd"); }
Node* builtin_cddadr() { return cxr_builtin("dadd"); }
Node* builtin_cdddar() { return cxr_builtin("addd"); }
Node* builtin_cddddr() { return cxr_builtin("dddd"); }

// ---------------------------------------------------------------------------------------------
// Construction

Node* builtin_cons() {
  Node* a = next_arg();
  Node* d = next_arg();
  last_arg();
  return make_cons(a, d);
}

// Built from the last argument back, so each cons is the one before's cdr; make_cons protects
// the list built so far.
Node* builtin_list() {
  Node* result = NIL;
  for (int i = arg_count - 1; i >= 0; --i) result = make_cons(arg_cursor[i], result);
  arg_cursor += arg_count;
  arg_count = 0;
  return result;
}

Node* builtin_append() {
  if (!more_args()) return NIL;
  Node* result;
  Node* tail = NIL;  // reachable from result
  Node* list;
  protect(&result);
  protect(&list);  // a collection's hook may cut the list being copied
  while (arg_count > 1) {
    for (list = next_arg(); consp(list); list = cdr(list)) {
      append_element(&result, &tail, car(list));
    }
  }
  Node* last = next_arg();
  if (tail) {
    set_cdr(tail, last);
  } else {
    result = last;
  }
  unprotect(2);
  return result;
}

Node* builtin_reverse() {
  Node* list = next_list();
  last_arg();
  Node* result = NIL;
  protect_keep(&list);  // a collection's hook may cut the list being copied
  for (; consp(list); list = cdr(list)) result = make_cons(car(list), result);
  unprotect();
  return result;
}

// ---------------------------------------------------------------------------------------------
// Access and search

Node* builtin_last() {
  Node* list = next_list();
  last_arg();
  while (consp(list) && cdr(list) != NIL) {
    host_poll_stop();  // a circular list never ends
    list = cdr(list);
  }
  return list;
}

Node* builtin_nth() {
  Node* place = nth_place();
  return consp(place) ? car(place) : place;
}

Node* builtin_nthcdr() { return nth_place(); }

Node* builtin_member() {
  Node* item = next_arg();
  Node* list = next_list();
  Test test = keyword_test();
  protect_keep(&test.function);
  protect_keep(&list);  // a test function may unlink the rest of the list
  for (; consp(list); list = cdr(list)) {
    host_poll_stop();
    if (test_matches(test, item, car(list))) break;
  }
  unprotect(2);
  return consp(list) ? list : NIL;
}

Node* builtin_assoc() {
  Node* item = next_arg();
  Node* alist = next_list();
  Test test = keyword_test();
  protect_keep(&test.function);
  Node* found = NIL;
  Node* entry;
  protect_keep(&alist);  // a test function may unlink the rest of the alist
  protect(&entry);       // or the entry being tested
  for (; consp(alist); alist = cdr(alist)) {
    host_poll_stop();
    entry = car(alist);
    if (consp(entry) && test_matches(test, item, car(entry))) {
      found = entry;
      break;
    }
  }
  unprotect(3);
  return found;
}

Node* builtin_length() {
  Node* value = next_arg();
  last_arg();
  int32_t n = 0;
  switch (type_of(value)) {
    case -1:  // NIL
      break;
    case STRING:
      n = str_len(value);
      break;
    case ARRAY:
      n = vec_size(value);
      break;
    case CONS:
      // No list holds more conses than the heap has nodes: a longer walk is going round a
      // circle, which would otherwise count forever and overflow the count.
      for (; consp(value); value = cdr(value)) {
        host_poll_stop();
        if (++n > MAX_HEAP_NODES) lisp_fail("bad argument");
      }
      break;
    default:
      bad_arg_type(value);
  }
  return make_fixnum(n);
}

// ---------------------------------------------------------------------------------------------
// Substitution

Node* builtin_subst() {
  Substitution s;
  s.new_value = next_arg();
  s.old_value = next_arg();
  Node* tree = next_arg();
  s.test = keyword_test();
  s.alist = NIL;
  s.by_alist = false;
  protect_keep(&s.test.function);
  Node* result = substitute(s, tree);
  unprotect();
  return result;
}

Node* builtin_sublis() {
  Substitution s;
  s.alist = next_list();
  Node* tree = next_arg();
  s.test = keyword_test();
  s.new_value = NIL;
  s.old_value = NIL;
  s.by_alist = true;
  protect_keep(&s.test.function);
  Node* result = substitute(s, tree);
  unprotect();
  return result;
}

// ---------------------------------------------------------------------------------------------
// Removal

namespace {

// REMOVE and DELETE: item, list, test keywords; surplus arguments are ignored.
Node* remove_or_delete(Node* (*walk)(const ElementTest&, Node*)) {
  ElementTest t;
  t.item = next_arg();
  Node* list = next_list();
  t.test = keyword_test();
  t.one_arg = false;
  protect_keep(&t.test.function);
  Node* result = walk(t, list);
  unprotect();
  return result;
}

}  // namespace

Node* builtin_remove() { return remove_or_delete(remove_matching); }
Node* builtin_delete() { return remove_or_delete(delete_matching); }

namespace {

// The -IF forms: predicate, list, no more. sense true drops the elements the predicate
// accepts, false those it refuses.
ElementTest predicate_test(bool sense, Node** list) {
  Node* predicate = next_arg();
  *list = next_list();
  last_arg();
  return ElementTest{Test{predicate, sense, TEST_CALL}, NIL, true};
}

}  // namespace

Node* builtin_remove_if() {
  Node* list;
  ElementTest t = predicate_test(true, &list);
  return remove_matching(t, list);
}

Node* builtin_remove_if_not() {
  Node* list;
  ElementTest t = predicate_test(false, &list);
  return remove_matching(t, list);
}

Node* builtin_delete_if() {
  Node* list;
  ElementTest t = predicate_test(true, &list);
  return delete_matching(t, list);
}

Node* builtin_delete_if_not() {
  Node* list;
  ElementTest t = predicate_test(false, &list);
  return delete_matching(t, list);
}

// ---------------------------------------------------------------------------------------------
// Mapping

namespace {

// Whether the function to map is a built-in, or a symbol naming one as the mapping begins. A
// symbol whose function changes meanwhile is still called rightly either way: a direct answer
// is asked of what the symbol names at each call.
bool maps_builtin() {
  Node* f = arg_count > 0 ? arg_cursor[0] : NIL;
  if (symbolp(f)) f = sym_function(f);
  return type_of(f) == SUBR;
}

template <bool OnCars, bool Collect>
Node* map_lists() {
  return maps_builtin() ? map_lists<OnCars, Collect, true>() : map_lists<OnCars, Collect, false>();
}

}  // namespace

Node* builtin_mapc() { return map_lists<true, false>(); }
Node* builtin_mapcar() { return map_lists<true, true>(); }
Node* builtin_mapl() { return map_lists<false, false>(); }
Node* builtin_maplist() { return map_lists<false, true>(); }

// ---------------------------------------------------------------------------------------------
// Destructive operations

Node* builtin_rplaca() {
  Node* cell = next_cons();
  Node* value = next_arg();
  last_arg();
  set_car(cell, value);
  return cell;
}

Node* builtin_rplacd() {
  Node* cell = next_cons();
  Node* value = next_arg();
  last_arg();
  set_cdr(cell, value);
  return cell;
}

// Links every CONS argument after the last cons of the one before; other atoms before the last
// argument are skipped. Nothing is allocated.
Node* builtin_nconc() {
  if (!more_args()) return NIL;
  Node* result = NIL;
  Node* tail = NIL;
  while (arg_count > 1) {
    Node* list = next_arg();
    if (!consp(list)) continue;
    if (tail) {
      set_cdr(tail, list);
    } else {
      result = list;
    }
    while (consp(cdr(list))) {
      host_poll_stop();
      list = cdr(list);
    }
    tail = list;
  }
  Node* last = next_arg();
  if (tail) {
    set_cdr(tail, last);
  } else {
    result = last;
  }
  return result;
}

Node* builtin_sort() {
  Node* list = next_list();
  Node* predicate = next_arg();
  last_arg();
  return sort_partition(list, predicate);
}
