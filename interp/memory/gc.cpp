// Mark-and-sweep collector: marking from the roots, sweeping the segments, growing the heap.
#include "memory/gc.h"

#include <cstdio>
#include <cstdlib>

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

void queue_vector(Node* v) {
  if (mark_stack_top == MARK_STACK_SIZE) {
    mark_stack_overflowed = true;
    return;
  }
  mark_stack[mark_stack_top++] = {v, 0};
}

// Few enough to search on each registration; registration happens only at start-up.
constexpr int MAX_GLOBAL_ROOTS = 256;
Node** global_roots[MAX_GLOBAL_ROOTS];
int global_root_count = 0;

bool is_preallocated(const NodeSegment* seg) {
  return seg == fixnum_segment || seg == char_segment;
}

// Marks one node and everything reachable from it through pairs by pointer reversal. Vector-like
// nodes reached on the way are marked and queued for their elements.
void mark_pairs(Node* root) {
  Node* prev = NIL;
  Node* self = root;
  for (;;) {
    // Descend.
    while (self && !(self->flags & FLAG_MARKED)) {
      if (self->type == CONS || self->type == UNNAMED_STREAM) {
        if (self->pair.car) {
          self->flags |= FLAG_MARKED | FLAG_VIA_CAR;
          Node* next = self->pair.car;
          self->pair.car = prev;
          prev = self;
          self = next;
          continue;
        }
        if (self->pair.cdr) {
          self->flags |= FLAG_MARKED;
          Node* next = self->pair.cdr;
          self->pair.cdr = prev;
          prev = self;
          self = next;
          continue;
        }
        self->flags |= FLAG_MARKED;
        break;
      }
      self->flags |= FLAG_MARKED;
      if (vector_like(self) && self->vec.size > 0) queue_vector(self);
      break;
    }
    // Ascend.
    for (;;) {
      if (!prev) return;
      if (prev->flags & FLAG_VIA_CAR) {
        prev->flags &= static_cast<uint8_t>(~FLAG_VIA_CAR);
        Node* back = prev->pair.car;
        prev->pair.car = self;
        if (prev->pair.cdr) {
          Node* next = prev->pair.cdr;
          prev->pair.cdr = back;
          self = next;
          break;  // descend the cdr side
        }
        self = prev;
        prev = back;
      } else {
        Node* back = prev->pair.cdr;
        prev->pair.cdr = self;
        self = prev;
        prev = back;
      }
    }
  }
}

// Marks from each queued vector's elements until the stack is empty.
void mark_queued_vectors() {
  while (mark_stack_top > 0) {
    PendingVector& top = mark_stack[mark_stack_top - 1];
    if (top.next >= top.vec->vec.size) {
      --mark_stack_top;
      continue;
    }
    Node* element = top.vec->vec.data[top.next++];
    if (element) mark_pairs(element);  // may queue more vectors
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
        Node* element = n->vec.data[i];
        if (element && !(element->flags & FLAG_MARKED)) {
          mark_pairs(element);
          mark_queued_vectors();
        }
      }
    }
  }
}

void free_node_storage(Node* n) {
  switch (n->type) {
    case STRING:
      if (n->str.bytes) {
        bytes_allocated -= n->str.length;
        free(n->str.bytes);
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
  if (!root) return;
  mark_pairs(root);
  mark_queued_vectors();
  while (mark_stack_overflowed) {
    mark_stack_overflowed = false;
    rescan_marked_vectors();
  }
}

void sweep_nodes() {
  // Types whose nodes own storage outside the node.
  constexpr unsigned owners =
      1u << STRING | 1u << SYMBOL | 1u << OBJECT | 1u << ARRAY | 1u << CLOSURE | 1u << FILE_STREAM;
  Node* list = NIL;
  int32_t count = 0;
  for (NodeSegment* seg = segment_list; seg; seg = seg->next) {
    if (is_preallocated(seg)) continue;
    Node* end = seg->nodes + seg->count;
    for (Node* n = seg->nodes; n < end; ++n) {
      if (n->flags & FLAG_MARKED) {
        n->flags = 0;
        continue;
      }
      if ((owners >> n->type) & 1u) free_node_storage(n);
      n->type = FREE_NODE;
      n->pair.car = NIL;
      n->pair.cdr = list;
      list = n;
      ++count;
    }
  }
  free_list = list;
  free_count = count;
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
  NodeSegment* seg = new_node_segment(node_segment_size);
  if (!seg) return false;
  add_segment_to_free_list(seg);
  return true;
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
