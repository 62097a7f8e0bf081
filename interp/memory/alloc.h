// Node allocation: segments, the free list, the constructors, and the two interpreter stacks
// whose contents are the collector's roots (the EvalStack of protected cells, the ArgStack).
#pragma once

#include <cstdint>

#include "memory/node.h"

// A block of nodes from the host heap. Segments are chained in creation order; the order
// matters to workspace images. A segment is never released while the interpreter runs.
struct NodeSegment {
  int32_t count;
  NodeSegment* next;
  Node* nodes;  // count nodes, stored in the same block right after this header
};

constexpr int FIXNUM_CACHE_LOW = -128;
constexpr int FIXNUM_CACHE_HIGH = 255;
constexpr int FIXNUM_SEGMENT_SIZE = FIXNUM_CACHE_HIGH - FIXNUM_CACHE_LOW + 1;  // 384
constexpr int CHAR_SEGMENT_SIZE = 256;
constexpr int DEFAULT_SEGMENT_SIZE = 2000;
constexpr int EVAL_STACK_SIZE = 2000;
constexpr int ARG_STACK_SIZE = 1000;
// Sizes beyond these are refused as a lack of space rather than attempted.
constexpr int32_t MAX_VECTOR_SIZE = 1 << 26;
constexpr int32_t MAX_STRING_SIZE = 1 << 30;
constexpr int32_t MAX_SEGMENT_SIZE = 1 << 24;
// The node space stops growing here (about 3 GB of nodes), so that a request for more than the
// host can hold is refused as "insufficient node space" rather than by the host killing us.
constexpr int64_t MAX_HEAP_NODES = int64_t{1} << 27;

// Allocation state.
extern NodeSegment* segment_list;
extern NodeSegment* last_segment;
extern NodeSegment* fixnum_segment;
extern NodeSegment* char_segment;
extern Node* free_list;
extern int32_t free_count;
extern int32_t node_count;
extern int32_t segment_count;
extern int32_t node_segment_size;
extern int64_t bytes_allocated;
extern int32_t gc_count;

// The EvalStack: 2000 addresses of protected value cells, growing downward from eval_top.
// Below eval_base lies a reserve that only the report of an overflow may use, so that the
// report itself (which may print into a string stream or call a hook) cannot overflow again;
// eval_limit is eval_base, or the bottom of the reserve while an overflow is reported.
extern Node*** eval_base;
extern Node*** eval_limit;
extern Node*** eval_top;
extern Node*** eval_sp;

// The ArgStack: 1000 node slots growing upward; the collector marks arg_base .. arg_sp.
extern Node** arg_base;
extern Node** arg_top;
extern Node** arg_sp;
extern Node** frame_ptr;
extern Node** arg_limit;  // arg_top, or the end of the ArgStack's reserve during a report
constexpr int STACK_RESERVE = 100;
// Both stacks are made stack_factor times their sizes above; set before init_memory, for
// programs that recurse deeper than the sizes allow (the -s option). Never changed later.
extern int32_t stack_factor;
constexpr int32_t MAX_STACK_FACTOR = 64;
void end_overflow_report();  // a transfer has landed: the reserves are closed again

[[noreturn]] void eval_stack_overflow();
[[noreturn]] void arg_stack_overflow();

// protect registers a local value cell as a root and sets it to NIL; unprotect pops cells.
// Pair each protect with an unprotect in the same routine; a non-local exit restores eval_sp.
inline void protect(Node** cell) {
  if (eval_sp <= eval_limit) eval_stack_overflow();
  *cell = NIL;
  *--eval_sp = cell;
}
// As protect, but keeps the cell's current value (for arguments already held).
inline void protect_keep(Node** cell) {
  if (eval_sp <= eval_limit) eval_stack_overflow();
  *--eval_sp = cell;
}
inline void unprotect(int n = 1) { eval_sp += n; }
// Checks that n cells are free before protecting several at once.
inline void check_eval_room(int n) {
  if (eval_sp - n < eval_limit) eval_stack_overflow();
}

inline void arg_push(Node* v) {
  if (arg_sp >= arg_limit) arg_stack_overflow();
  *arg_sp++ = v;
}

// Start-up and reset.
void init_memory();   // the preallocated segments and both stacks; fatal when refused
void reset_stacks();  // empty EvalStack, ArgStack back to its bottom NIL entry

// Constructors. All may collect unless stated.
Node* alloc_node(int type);
Node* make_cons_slow(Node* a, Node* d);
Node* make_big_fixnum(int32_t n);
Node* make_flonum(double x);
Node* make_char(int code);  // never allocates; code outside 0..255 is an error
Node* make_string(const char* text);
Node* make_string_n(const char* text, int32_t n);  // n bytes of text, zero appended
Node* new_string(int32_t n);                       // n bytes of storage holding ""
char* alloc_string_bytes(int32_t n);
// The storage of a string's n bytes, without a collection; null when the host refuses it.
// Short texts come from pools of a few fixed sizes, which a collection refills, so that the
// strings that programs make and drop by the thousand cost no call of the host's allocator;
// storage from here goes back only through release_string_storage, with the same n.
char* take_string_storage(int32_t n);
void release_string_storage(char* bytes, int32_t n);
Node* make_symbol_node(const char* name);
Node* make_subr(Builtin handler, int type, int slot);
Node* make_file_stream(FILE* file);
Node* make_unnamed_stream();
Node* new_vector(int32_t n);
Node* new_object(Node* cls, int32_t n);                            // callers protect cls
Node* new_closure(Node* name, Node* kind, Node* env, Node* fenv);  // callers protect the four
NodeSegment* new_node_segment(int32_t n);       // allocate_node_segment, then link_node_segment
NodeSegment* allocate_node_segment(int32_t n);  // a zero-filled block outside the heap, or null
void link_node_segment(NodeSegment* seg);       // appends it to the heap and counts its nodes
// A segment of n free nodes linked into the heap and onto the free list, last node first, as
// add_segment_to_free_list leaves a zero-filled one; null when the host refuses the memory.
NodeSegment* new_free_node_segment(int32_t n);

// The nodes of the two preallocated segments, set whenever the segments are made.
extern Node* fixnum_nodes;
extern Node* char_nodes;

// The shared node of a small integer; valid only for -128..255.
inline Node* small_fixnum(int n) { return &fixnum_nodes[n - FIXNUM_CACHE_LOW]; }
inline Node* char_node(int code) { return &char_nodes[code]; }

// The free list's first node, taken off it and counted, or NIL when a collection may be due:
// the free list is empty, or this is the stress build, where every allocation collects. The
// node is still FREE_NODE with car NIL; the caller gives it its type and fields.
inline Node* pop_free_node() {
#ifndef NORVO_GC_STRESS
  if (Node* n = free_list) {
    free_list = n->pair.cdr;
    --free_count;
    return n;
  }
#endif
  return NIL;
}

// A new FIXNUM made as make_big_fixnum makes it, when the free list has a node for it; else NIL,
// and nothing is made: making it could collect (always so in the stress build).
inline Node* new_fixnum_without_collection(int32_t n) {
  Node* node = pop_free_node();
  if (node) {
    node->type = FIXNUM;
    node->pair.cdr = NIL;
    node->int_value = n;
  }
  return node;
}

// A new list of the n values, made of the same nodes in the same order as n calls of make_cons
// from the last value back would make it, when the free list holds them all; else NIL, and
// nothing is made (always so in the stress build, where every allocation collects).
inline Node* new_list_without_collection(Node* const* values, int n) {
#ifndef NORVO_GC_STRESS
  if (n > 0 && free_count >= n) {  // free_count is the length of the free list
    Node* node = free_list;
    Node* list = NIL;
    for (int i = n - 1; i >= 0; --i) {
      Node* next = node->pair.cdr;
      node->type = CONS;
      node->pair.car = values[i];
      node->pair.cdr = list;
      list = node;
      node = next;
    }
    free_list = node;
    free_count -= n;
    return list;
  }
#endif
  (void)values;
  (void)n;
  return NIL;
}

// A new cons; protects a and d itself while it may collect. The free-list case is inline.
inline Node* make_cons(Node* a, Node* d) {
  if (Node* n = pop_free_node()) {
    n->type = CONS;
    n->pair.car = a;
    n->pair.cdr = d;
    return n;
  }
  return make_cons_slow(a, d);
}

// The shared node for -128..255, else a new FIXNUM.
inline Node* make_fixnum(int32_t n) {
  if (n >= FIXNUM_CACHE_LOW && n <= FIXNUM_CACHE_HIGH) return small_fixnum(n);
  return make_big_fixnum(n);
}
