// Mark-and-sweep collector: marking from the roots, sweeping the segments, growing the heap.
#include "memory/gc.h"

#include <bit>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "eval/eval.h"
#include "memory/alloc.h"
#include "memory/node_reserve.h"
#include "streams/stream.h"
#include "symbols/symbol_table.h"
#include "symbols/system_symbols.h"
#include "symbols/toplevel.h"

namespace {

// Vectors whose elements are still to be marked, with the next index of each. Marking nests
// through vectors without native recursion, so deeply nested arrays cannot overflow the native
// stack, and this stack is a fixed block, so marking needs no memory that could be refused:
// when it is full, a vector is marked without being queued and the overflow is noted. Once the
// stack is empty, the heap is scanned for marked vectors with an unmarked element, which are
// marked from in turn, until a scan queues nothing that overflows. Vectors reached in
// allocation order lie in scan order, so one scan usually finishes even the deepest nesting.
struct PendingVector {
  Node* vec;
  int32_t next;
};
constexpr int MARK_STACK_SIZE = 1 << 14;
PendingVector mark_stack[MARK_STACK_SIZE];
int mark_stack_top = 0;
bool mark_stack_overflowed = false;

// Few enough to search on each registration; registration happens only at start-up.
constexpr int MAX_GLOBAL_ROOTS = 256;
Node** global_roots[MAX_GLOBAL_ROOTS];
int global_root_count = 0;

bool is_preallocated(const NodeSegment* seg) {
  return seg == fixnum_segment || seg == char_segment;
}

constexpr unsigned type_bit(int type) { return 1u << type; }
constexpr unsigned PAIR_TYPES = type_bit(CONS) | type_bit(UNNAMED_STREAM);
constexpr unsigned VECTOR_TYPES =
    type_bit(SYMBOL) | type_bit(OBJECT) | type_bit(ARRAY) | type_bit(CLOSURE);

// What the sweep must do more for a node than free it, by its type and flags read together as
// one little-endian 16-bit word (only FLAG_MARKED and FLAG_VIA_CAR exist, so ten bits hold them):
// keep it when marked, or release its storage first when its type owns storage outside the node.
// A dead node that owns nothing, the common case, is told from the others by one look-up.
static_assert(std::endian::native == std::endian::little);
static_assert(offsetof(Node, type) == 0 && offsetof(Node, flags) == 1);
static_assert((FLAG_MARKED | FLAG_VIA_CAR) < 4);
constexpr unsigned OWNER_TYPES = type_bit(STRING) | type_bit(SYMBOL) | type_bit(OBJECT) |
                                 type_bit(ARRAY) | type_bit(CLOSURE) | type_bit(FILE_STREAM);
struct SweepTable {
  bool more[1024];
  constexpr SweepTable() : more() {
    for (unsigned head = 0; head < 1024; ++head)
      more[head] = (head >> 8) != 0 || (head & 0xFF) >= 32 || ((OWNER_TYPES >> (head & 0xFF)) & 1u);
  }
};
constexpr SweepTable SWEEP_TABLE;

// An unmarked node has no flag set (FLAG_VIA_CAR is only ever set on a marked pair), so a leaf
// is marked by a single store.
inline bool needs_marking(const Node* n) { return n && !(n->flags & FLAG_MARKED); }

// True when nothing is left to do for a vector's element: it is NIL, marked, or a leaf (no pair,
// no vector), which is marked here.
inline bool done_as_leaf(Node* element) {
  if (!needs_marking(element)) return true;
  if (type_bit(element->type) & (PAIR_TYPES | VECTOR_TYPES)) return false;
  element->flags = FLAG_MARKED;
  return true;
}

// Marks the elements of a marked vector from index next on while they are NIL, marked or leaves,
// and queues the vector at the first that is not.
void mark_vector_from(Node* vec, int32_t next) {
  Node* const* elements = vec->vec.data;
  const int32_t size = vec->vec.size;
  while (next < size && done_as_leaf(elements[next])) ++next;
  if (next == size) return;
  if (mark_stack_top == MARK_STACK_SIZE) {
    mark_stack_overflowed = true;  // the rescan finds it: a marked vector with unmarked elements
    return;
  }
  mark_stack[mark_stack_top++] = {vec, next};
}

// Marks what a pointer leads to unless it is NIL, marked already or a pair, and returns true for
// an unmarked pair, which the caller marks by pointer reversal. Most symbols hold only leaves (a
// built-in, a name string, the unbound marker), so they are never queued; their four elements
// are tested here, without the call and the loop.
inline bool mark_unless_pair(Node* n) {
  if (!needs_marking(n)) return false;
  const unsigned bit = type_bit(n->type);
  if (bit & PAIR_TYPES) return true;
  n->flags = FLAG_MARKED;
  if (bit & VECTOR_TYPES) {
    Node* const* e = n->vec.data;
    if (n->vec.size == 4 && done_as_leaf(e[0]) && done_as_leaf(e[1]) && done_as_leaf(e[2]) &&
        done_as_leaf(e[3]))
      return false;
    mark_vector_from(n, 0);
  }
  return false;
}

// Marks an unmarked pair hanging from a car of a list's spine, and everything reachable from it
// through pairs, by pointer reversal. Only pairs are descended into: a car or cdr that is a leaf, a
// vector or marked already is dealt with where it is found, so a list of atoms is marked without
// reversing its cars. FLAG_VIA_CAR tells a pair on the way down by its car from one on the way down
// by its cdr.
void mark_reversing(Node* self) {
  Node* prev = NIL;
  for (;;) {
    // Down: self is an unmarked pair, marked before its car is looked at (a car may be self).
    self->flags = FLAG_MARKED;
    Node* first = self->pair.car;
    if (mark_unless_pair(first)) {
      self->flags = FLAG_MARKED | FLAG_VIA_CAR;
      self->pair.car = prev;
      prev = self;
      self = first;
      continue;
    }
    // Across and up: the car side of self is done.
    for (;;) {
      Node* rest = self->pair.cdr;
      if (mark_unless_pair(rest)) {
        self->pair.cdr = prev;
        prev = self;
        self = rest;
        break;
      }
      while (prev && !(prev->flags & FLAG_VIA_CAR)) {
        Node* back = prev->pair.cdr;
        prev->pair.cdr = self;
        self = prev;
        prev = back;
      }
      if (!prev) return;
      // prev was gone down by its car: restore it, then its cdr side is next.
      prev->flags = FLAG_MARKED;
      Node* back = prev->pair.car;
      prev->pair.car = self;
      self = prev;
      prev = back;
    }
  }
}

// Marks an unmarked pair and everything reachable from it. Nothing above the top-level spine of
// the list waits to be restored, so the spine is followed without reversal (and without the
// climb back); what hangs from its cars is marked by reversal.
void mark_pairs(Node* self) {
  for (;;) {
    self->flags = FLAG_MARKED;
    Node* first = self->pair.car;
    if (mark_unless_pair(first)) mark_reversing(first);
    Node* rest = self->pair.cdr;
    // The spine's next cons, unmarked, is the common case: tested for first.
    if (rest && rest->type == CONS && !rest->flags) {
      self = rest;
      continue;
    }
    if (!mark_unless_pair(rest)) return;
    self = rest;
  }
}

// Marks a root or an element: a pair with all it reaches, anything else by itself.
inline void mark_reached(Node* n) {
  if (mark_unless_pair(n)) mark_pairs(n);
}

// Marks from each queued vector's elements until the stack is empty. A vector queued by an
// element is worked through before the rest of the vector that led to it, so that the stack
// grows with the depth of nesting, not with the number of vectors.
void mark_queued_vectors() {
  while (mark_stack_top > 0) {
    const int at = mark_stack_top - 1;
    const Node* vec = mark_stack[at].vec;
    Node* const* elements = vec->vec.data;
    const int32_t size = vec->vec.size;
    int32_t next = mark_stack[at].next;
    while (next < size) {
      mark_reached(elements[next++]);
      if (mark_stack_top != at + 1) break;
    }
    if (next == size && mark_stack_top == at + 1)
      --mark_stack_top;
    else
      mark_stack[at].next = next;
  }
}

// Marks from the unmarked elements of every marked vector: those the stack had no room for.
void rescan_marked_vectors() {
  for (NodeSegment* seg = segment_list; seg; seg = seg->next) {
    if (is_preallocated(seg)) continue;
    Node* end = seg->nodes + seg->count;
    for (Node* n = seg->nodes; n < end; ++n) {
      if (!(n->flags & FLAG_MARKED) || !vector_like(n)) continue;
      for (int32_t i = 0; i < n->vec.size; ++i) {
        mark_reached(n->vec.data[i]);
        mark_queued_vectors();
      }
    }
  }
}

// Marks an unmarked node and everything reachable from it.
void mark_from(Node* root) {
  mark_reached(root);
  if (mark_stack_top > 0) mark_queued_vectors();
  while (mark_stack_overflowed) {
    mark_stack_overflowed = false;
    rescan_marked_vectors();
  }
}

void free_node_storage(Node* n) {
  switch (n->type) {
    case STRING:
      if (n->str.bytes) {
        bytes_allocated -= n->str.length;
        release_string_storage(n->str.bytes, n->str.length);
      }
      break;
    case SYMBOL:
    case OBJECT:
    case ARRAY:
    case CLOSURE:
      if (n->vec.size != 0 && n->vec.data) {
        bytes_allocated -= static_cast<int64_t>(n->vec.size) * static_cast<int64_t>(sizeof(Node*));
        free(n->vec.data);
      }
      break;
    case FILE_STREAM:
      // The console handles stay open: they belong to the process, not to the stream node.
      if (n->stream.file && !console_file(n->stream.file)) fclose(n->stream.file);
      break;
    default:
      break;
  }
}

#ifdef NORVO_CHECKS
bool in_heap(const Node* n) {
  for (NodeSegment* seg = segment_list; seg; seg = seg->next)
    if (n >= seg->nodes && n < seg->nodes + seg->count) return true;
  return false;
}

void check_reference(const Node* from, const Node* to) {
  if (!to) return;
  if (!in_heap(to) || to->type == FREE_NODE) {
    fprintf(stderr, "heap check: node %p (type %d) refers to a bad node %p\n",
            static_cast<const void*>(from), from->type, static_cast<const void*>(to));
    abort();
  }
}

// Walks the whole heap: flags clear, free nodes well formed and counted, no reference to a
// free node or outside the heap.
void check_heap() {
  int32_t free_seen = 0;
  for (Node* n = free_list; n; n = n->pair.cdr) {
    if (n->type != FREE_NODE || n->pair.car || n->flags) {
      fprintf(stderr, "heap check: bad node on the free list\n");
      abort();
    }
    ++free_seen;
  }
  if (free_seen != free_count) {
    fprintf(stderr, "heap check: free count %d, free list %d\n", free_count, free_seen);
    abort();
  }
  for (NodeSegment* seg = segment_list; seg; seg = seg->next) {
    if (is_preallocated(seg)) continue;
    for (int32_t i = 0; i < seg->count; ++i) {
      Node* n = &seg->nodes[i];
      if (n->flags) {
        fprintf(stderr, "heap check: flag left set\n");
        abort();
      }
      if (n->type == CONS || n->type == UNNAMED_STREAM) {
        check_reference(n, n->pair.car);
        check_reference(n, n->pair.cdr);
      } else if (vector_like(n)) {
        for (int32_t k = 0; k < n->vec.size; ++k) check_reference(n, n->vec.data[k]);
      }
    }
  }
}
#endif

void reclaim() {
  mark_node(obarray_symbol);
  for (int i = 0; i < global_root_count; ++i) mark_node(*global_roots[i]);
  mark_node(var_env);
  mark_node(fun_env);
  mark_node(dyn_env);
  mark_binding_frames();  // var_env and saved cells may point at them: never swept
  for (Node*** p = eval_sp; p < eval_top; ++p) mark_node(**p);
  for (Node** p = arg_base; p < arg_sp; ++p) mark_node(*p);
  sweep_nodes();
#ifdef NORVO_CHECKS
  check_heap();
#endif
}

// The count of collections stops at the largest it can hold rather than wrapping: a long run
// with a nearly full heap collects at almost every allocation.
void count_collection() {
  if (gc_count < INT32_MAX) ++gc_count;
}

bool gc_flag_set() {
  return s_GC_FLAG && sym_value(s_GC_FLAG) && sym_value(s_GC_FLAG) != unbound_marker;
}

// The message and the hook. They run after the sweep, when allocation is possible again; with
// nothing free they are skipped, since printing or calling would only collect once more.
void report_and_hook(int32_t total, int32_t free_after_sweep) {
  if (!free_list) return;
  char text[64];
  if (gc_flag_set()) {
    snprintf(text, sizeof text, "[ gc: total %ld, ", static_cast<long>(total));
    text_to_stdout(text);
  }
  if (s_GC_HOOK) {
    Node* hook = sym_value(s_GC_HOOK);
    if (hook && hook != unbound_marker) {
      Node* a;
      Node* b;
      check_eval_room(3);
      protect_keep(&hook);  // making the numbers may run a nested hook that changes *GC-HOOK*
      protect(&a);
      protect(&b);
      a = make_fixnum(total);
      b = make_fixnum(free_after_sweep);
      call_function2(hook, a, b);
      unprotect(3);
    }
  }
  if (gc_flag_set()) {
    snprintf(text, sizeof text, "%ld free ]\n", static_cast<long>(free_after_sweep));
    text_to_stdout(text);
  }
}

}  // namespace

void clear_gc_roots() {
  for (int i = 0; i < global_root_count; ++i) *global_roots[i] = NIL;
  var_env = fun_env = dyn_env = NIL;
  binding_frames = nullptr;
  s_GC_FLAG = NIL;
  s_GC_HOOK = NIL;
}

void add_global_root(Node** cell) {
  for (int i = 0; i < global_root_count; ++i)
    if (global_roots[i] == cell) return;
  if (global_root_count == MAX_GLOBAL_ROOTS) fatal_error("too many global roots");
  global_roots[global_root_count++] = cell;
}

void mark_node(Node* root) {
  if (needs_marking(root)) mark_from(root);  // most roots are NIL or marked already
}

void sweep_nodes() {
  // The free list is threaded through the dead nodes in address order, each one linked to the
  // one before, so that the last node freed is handed out first. The live ones are counted
  // rather than the dead: there are fewer of them, and a marked node has a flag to clear anyway.
  Node* list = NIL;
  int32_t swept = 0;
  int32_t live = 0;
  auto sweep = [&list, &live](Node* n) {
    uint16_t head;
    std::memcpy(&head, n, sizeof head);
    if (SWEEP_TABLE.more[head & 0x3FF]) {
      if (n->flags) {  // only FLAG_MARKED outlives marking
        n->flags = 0;
        ++live;
        return;
      }
      free_node_storage(n);
    }
    make_free_node(n, list);
    list = n;
  };
  for (NodeSegment* seg = segment_list; seg; seg = seg->next) {
    if (is_preallocated(seg)) continue;
    swept += seg->count;
    Node* n = seg->nodes;
    int32_t left = seg->count;
    // Four at a time: the loop's own test and step are then a small part of each node's cost.
    for (; left >= 4; left -= 4, n += 4) {
      sweep(n);
      sweep(n + 1);
      sweep(n + 2);
      sweep(n + 3);
    }
    for (; left > 0; --left, ++n) sweep(n);
  }
  free_list = list;
  free_count = swept - live;
}

// Here the free list never runs dry before the heap is full, so find_memory alone would never
// see the free nodes that let the reserve be taken back.
void stress_collect() {
  reclaim();
  retake_node_reserve();
}

void collect_garbage() {
  reclaim();
  count_collection();
  retake_node_reserve();
  report_and_hook(node_count, free_count);
}

bool add_node_segment() {
  if (node_segment_size <= 0) return false;
  if (static_cast<int64_t>(node_count) + node_segment_size > MAX_HEAP_NODES) return false;
  return new_free_node_segment(node_segment_size) != nullptr;
}

void add_segment_to_free_list(NodeSegment* seg) {
  for (int32_t i = 0; i < seg->count; ++i) {
    Node* n = &seg->nodes[i];
    n->pair.cdr = free_list;
    free_list = n;
  }
}

void find_memory() {
  reclaim();
  count_collection();
  int32_t total = node_count;
  int32_t free_after_sweep = free_count;
  // Grow until at least three quarters of the ordinary heap are free, so that the cost of a
  // collection stays proportional to the allocation it makes room for, however much is live.
  auto ordinary = [] { return node_count - FIXNUM_SEGMENT_SIZE - CHAR_SEGMENT_SIZE; };
  while (free_count < node_segment_size || 4 * static_cast<int64_t>(free_count) < 3 * ordinary()) {
    if (!add_node_segment()) break;
  }
  retake_node_reserve();
  report_and_hook(total, free_after_sweep);
}

void print_memory_stats() {
  char text[80];
  snprintf(text, sizeof text, "Nodes:       %ld\n", static_cast<long>(node_count));
  text_to_stdout(text);
  snprintf(text, sizeof text, "Free nodes:  %ld\n", static_cast<long>(free_count));
  text_to_stdout(text);
  snprintf(text, sizeof text, "Segments:    %d\n", segment_count);
  text_to_stdout(text);
  snprintf(text, sizeof text, "Allocate:    %d\n", node_segment_size);
  text_to_stdout(text);
  snprintf(text, sizeof text, "Total:       %ld\n", static_cast<long>(bytes_allocated));
  text_to_stdout(text);
  snprintf(text, sizeof text, "Collections: %d\n", gc_count);
  text_to_stdout(text);
}

#ifdef NORVO_CHECKS
void node_check_failed(const char* accessor, const Node* n) {
  fprintf(stderr, "node check: %s of node %p with type %d\n", accessor, static_cast<const void*>(n),
          n ? n->type : -1);
  abort();
}
#endif
