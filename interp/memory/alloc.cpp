// Node allocation: segments, the free list, the constructors and the interpreter stacks.
#include "memory/alloc.h"

#include <cstdlib>
#include <cstring>

#include "eval/errors.h"
#include "memory/gc.h"
#include "memory/node_reserve.h"
#include "symbols/symbol_table.h"
#include "symbols/toplevel.h"

// Keeps the heap of nodes as a chain of segments and hands out single nodes from one free list
// threaded through their cdrs. When that list is empty, find_memory collects and may grow the
// heap, and the node reserve is the last resort. Strings and vectors also own storage outside
// their node, which the sweep gives back when the node dies. Since allocating may collect, a
// half-built node sits in a protected cell with fields the collector can already read. init_memory
// must run before the constructors, as it makes the shared nodes and both stacks.
NodeSegment* segment_list = nullptr;
NodeSegment* last_segment = nullptr;
NodeSegment* fixnum_segment = nullptr;
NodeSegment* char_segment = nullptr;
Node* fixnum_nodes = nullptr;
Node* char_nodes = nullptr;
Node* free_list = NIL;
int32_t free_count = 0;
int32_t node_count = 0;
int32_t segment_count = 0;
int32_t node_segment_size = DEFAULT_SEGMENT_SIZE;
int64_t bytes_allocated = 0;
int32_t gc_count = 0;
int32_t stack_factor = 1;

Node*** eval_base = nullptr;
Node*** eval_limit = nullptr;
Node*** eval_top = nullptr;
Node*** eval_sp = nullptr;
Node** arg_base = nullptr;
Node** arg_top = nullptr;
Node** arg_sp = nullptr;
Node** frame_ptr = nullptr;
Node** arg_limit = nullptr;
namespace {
Node*** eval_block = nullptr;  // eval_base minus the reserve
}  // namespace

// Opens the reserves of both stacks, whichever ran out, because the report may protect cells and
// push arguments too. The limits must move before abort_eval, or its work could overflow again at
// once.
void eval_stack_overflow() {
  eval_limit = eval_block;
  arg_limit = arg_top + STACK_RESERVE;
  note_stack_overflow();
  abort_eval("evaluation stack overflow");
}
void arg_stack_overflow() {
  eval_limit = eval_block;
  arg_limit = arg_top + STACK_RESERVE;
  note_stack_overflow();
  abort_eval("argument stack overflow");
}
// eval_sp and arg_sp must already be back within the ordinary stacks; otherwise the next protect
// or arg_push reports an overflow again.
void end_overflow_report() {
  eval_limit = eval_base;
  arg_limit = arg_top;
  end_reserve_use();
}

namespace {
size_t segment_bytes(int32_t n) {
  return sizeof(NodeSegment) + static_cast<size_t>(n) * sizeof(Node);
}
}  // namespace

NodeSegment* allocate_node_segment(int32_t n) {
  if (n < 0) return nullptr;
  auto* seg = static_cast<NodeSegment*>(calloc(1, segment_bytes(n)));
  if (!seg) return nullptr;
  seg->count = n;
  seg->next = nullptr;
  seg->nodes = reinterpret_cast<Node*>(seg + 1);
  return seg;
}

// Linking is what lets the sweep find the nodes, since it walks segment_list. The nodes are not
// put on the free list here; new_free_node_segment threads its own.
void link_node_segment(NodeSegment* seg) {
  if (last_segment)
    last_segment->next = seg;
  else
    segment_list = seg;
  last_segment = seg;
  bytes_allocated += static_cast<int64_t>(segment_bytes(seg->count));
  node_count += seg->count;
  free_count += seg->count;
  ++segment_count;
}

NodeSegment* new_node_segment(int32_t n) {
  NodeSegment* seg = allocate_node_segment(n);
  if (seg) link_node_segment(seg);
  return seg;
}

NodeSegment* new_free_node_segment(int32_t n) {
  if (n < 0) return nullptr;
  // Each node is written whole here, so the block need not be zero-filled first.
  auto* seg = static_cast<NodeSegment*>(malloc(segment_bytes(n)));
  if (!seg) return nullptr;
  seg->count = n;
  seg->next = nullptr;
  seg->nodes = reinterpret_cast<Node*>(seg + 1);
  Node* list = free_list;
  // Each node points to the one before it: for n = 3 the list becomes node 2, node 1, node 0, then
  // the old free list.
  for (Node *node = seg->nodes, *end = node + n; node < end; ++node) {
    make_free_node(node, list);
    list = node;
  }
  free_list = list;
  link_node_segment(seg);
  return seg;
}

void reset_stacks() {
  eval_sp = eval_top;
  arg_sp = arg_base;
  *arg_sp++ = NIL;  // the bottom pseudo-frame, whose link slot is NIL
  frame_ptr = arg_base;
}

void init_memory() {
  segment_list = last_segment = nullptr;
  free_list = NIL;
  bytes_allocated = 0;
  node_count = free_count = 0;
  gc_count = 0;
  segment_count = 0;
  node_segment_size = DEFAULT_SEGMENT_SIZE;

  fixnum_segment = new_node_segment(FIXNUM_SEGMENT_SIZE);
  if (!fixnum_segment) fatal_error("insufficient memory");
  for (int i = 0; i < FIXNUM_SEGMENT_SIZE; ++i) {
    fixnum_segment->nodes[i].type = FIXNUM;
    // Node 0 holds -128 and node 383 holds 255, so small_fixnum(5) finds its node at index 133.
    fixnum_segment->nodes[i].int_value = i + FIXNUM_CACHE_LOW;
  }
  char_segment = new_node_segment(CHAR_SEGMENT_SIZE);
  if (!char_segment) fatal_error("insufficient memory");
  fixnum_nodes = fixnum_segment->nodes;
  char_nodes = char_segment->nodes;
  for (int i = 0; i < CHAR_SEGMENT_SIZE; ++i) {
    char_segment->nodes[i].type = CHARACTER;
    char_segment->nodes[i].char_code = i;
  }

  obarray_symbol = NIL;
  clear_gc_roots();
  init_node_reserve();

  // With a factor of 1 the EvalStack block has 2100 cells: the reserve is 0..99, eval_base is at
  // 100 and eval_top at 2100. The ArgStack grows upward, so its reserve is at the other end, slots
  // 1000..1099.
  const int32_t eval_size = EVAL_STACK_SIZE * stack_factor;
  const int32_t arg_size = ARG_STACK_SIZE * stack_factor;
  // A later call reuses the blocks of the first, so stack_factor must not have changed: the bounds
  // below are computed from it.
  if (!eval_block)
    eval_block = static_cast<Node***>(calloc(eval_size + STACK_RESERVE, sizeof(Node**)));
  if (!arg_base) arg_base = static_cast<Node**>(calloc(arg_size + STACK_RESERVE, sizeof(Node*)));
  if (!eval_block || !arg_base) fatal_error("insufficient memory");
  eval_base = eval_block + STACK_RESERVE;
  eval_top = eval_base + eval_size;
  arg_top = arg_base + arg_size;
  // Sets both limits from the bounds just computed, so it cannot come earlier.
  end_overflow_report();
  reset_stacks();
}

Node* alloc_node(int type) {
  if (GC_STRESS) stress_collect();
  if (!free_list) {
    find_memory();
    // The hook that find_memory may call can use up the nodes it found, so the list is tested
    // again.
    if (!free_list) use_node_reserve();  // returns only with nodes free
  }
  Node* n = free_list;
  free_list = n->pair.cdr;
  --free_count;
  n->type = static_cast<uint8_t>(type);
  // The cdr still holds the free-list link, which the collector would follow if the node became a
  // pair.
  n->pair.cdr = NIL;
  return n;
}

Node* make_cons_slow(Node* a, Node* d) {
  if (GC_STRESS || !free_list) {
    // a and d may be referred to from nowhere else, so their cells are made roots while a
    // collection can run.
    check_eval_room(2);
    protect_keep(&a);
    protect_keep(&d);
    if (GC_STRESS) stress_collect();
    if (!free_list) find_memory();
    unprotect(2);
    if (!free_list) use_node_reserve();  // returns only with nodes free
  }
  Node* n = free_list;
  free_list = n->pair.cdr;
  --free_count;
  n->type = CONS;
  n->pair.car = a;
  n->pair.cdr = d;
  return n;
}

namespace {
// alloc_node without its call when the free list has a node: numbers are made often enough for
// the call to count. The node is left as alloc_node leaves it (cdr NIL).
inline Node* alloc_number_node(uint8_t type) {
  Node* node = pop_free_node();
  if (!node) return alloc_node(type);
  node->type = type;
  node->pair.cdr = NIL;
  return node;
}
}  // namespace

Node* make_big_fixnum(int32_t n) {
  Node* node = alloc_number_node(FIXNUM);
  node->int_value = n;
  return node;
}

Node* make_flonum(double x) {
  Node* node = alloc_number_node(FLONUM);
  node->float_value = x;
  return node;
}

Node* make_char(int code) {
  if (code < 0 || code > 255) lisp_error("character code out of range", make_fixnum(code));
  return char_node(code);
}

namespace {
// The pools: texts of up to POOLED_STRING_SIZE bytes take a piece of the next multiple of
// STRING_GRAIN bytes, cut from blocks that are never given back; a released piece goes on its
// size's free list, linked through its first bytes. The sanitizer build uses the host's
// allocator for every text, so that it sees each use of released storage.
#ifdef NORVO_SANITIZE
constexpr int32_t POOLED_STRING_SIZE = 0;
#else
constexpr int32_t POOLED_STRING_SIZE = 64;
#endif
constexpr int32_t STRING_GRAIN = 16;
constexpr int32_t STRING_BLOCK_SIZE = 1 << 16;
struct FreePiece {
  FreePiece* next;
};
static_assert(STRING_GRAIN >= sizeof(FreePiece));
// Indexed by size class: 1..4 for pieces of 16, 32, 48 and 64 bytes. Entry 0 stays unused.
FreePiece* free_pieces[POOLED_STRING_SIZE / STRING_GRAIN + 1];
char* block_next = nullptr;  // the unused part of the newest block
char* block_end = nullptr;

// 1 for the shortest texts, and for a length of 0, which only a damaged image could give.
inline int32_t size_class(int32_t n) {
  // Rounds up to whole grains: 17 gives (17 + 15) / 16 = 2, and 64 gives 79 / 16 = 4.
  return n <= STRING_GRAIN ? 1 : (n + STRING_GRAIN - 1) / STRING_GRAIN;
}

char* cut_piece(int32_t size) {
  // Both pointers start null, so the first call gets a block. Pieces are multiples of 16 bytes,
  // which keeps each aligned for the link. After 1365 pieces of 48 bytes, 16 bytes remain and are
  // passed over by the next request for 48.
  if (block_end - block_next < size) {
    // The rest of the old block, less than a piece of this size, is left unused.
    char* block = static_cast<char*>(malloc(STRING_BLOCK_SIZE));
    if (!block) return nullptr;
    block_next = block;
    block_end = block + STRING_BLOCK_SIZE;
  }
  char* piece = block_next;
  block_next += size;
  return piece;
}
}  // namespace

char* take_string_storage(int32_t n) {
  if (n > POOLED_STRING_SIZE) return static_cast<char*>(malloc(static_cast<size_t>(n)));
  const int32_t c = size_class(n);
  if (FreePiece* piece = free_pieces[c]) {
    free_pieces[c] = piece->next;
    return reinterpret_cast<char*>(piece);
  }
  return cut_piece(c * STRING_GRAIN);
}

// n alone decides where the storage goes: 40 bytes came from class 3 and return there, while 65 go
// to free.
void release_string_storage(char* bytes, int32_t n) {
  if (n > POOLED_STRING_SIZE) {
    free(bytes);
    return;
  }
  auto* piece = reinterpret_cast<FreePiece*>(bytes);
  const int32_t c = size_class(n);
  piece->next = free_pieces[c];
  free_pieces[c] = piece;
}

char* alloc_string_bytes(int32_t n) {
  if (n <= 0 || n > MAX_STRING_SIZE) lisp_fail("insufficient string space");
  char* bytes = take_string_storage(n);
  if (GC_STRESS) stress_collect();
  // The collection may refill the pools and free larger texts, so one more try is worthwhile.
  if (!bytes) {
    collect_garbage();
    if (!bytes) bytes = take_string_storage(n);
    if (!bytes) lisp_fail("insufficient string space");
  }
  // Counts the n bytes asked for, not the rounded piece, to match what free_node_storage
  // subtracts.
  bytes_allocated += n;
  return bytes;
}

Node* new_string(int32_t n) {
  Node* s;
  protect(&s);
  s = alloc_node(STRING);
  // Until the storage is there, the node must look empty: should the allocation fail, a later
  // sweep finds no bytes to release.
  s->str.bytes = nullptr;
  s->str.length = 0;
  char* bytes = alloc_string_bytes(n);
  bytes[0] = 0;
  s->str.bytes = bytes;
  s->str.length = n;
  unprotect();
  return s;
}

// The length includes the final zero, so "abc" is stored with length 4. new_string may collect
// before the copy, so text must not lie in an unprotected string.
Node* make_string_n(const char* text, int32_t n) {
  Node* s = new_string(n + 1);
  memcpy(s->str.bytes, text, static_cast<size_t>(n));
  s->str.bytes[n] = 0;
  return s;
}

Node* make_string(const char* text) {
  return make_string_n(text, static_cast<int32_t>(strlen(text)));
}

Node* new_vector(int32_t n) {
  if (n < 0) lisp_error("bad array size", make_fixnum(n));
  if (n > MAX_VECTOR_SIZE) lisp_fail("insufficient vector space");
  Node* v;
  protect(&v);
  v = alloc_node(ARRAY);
  v->vec.data = nullptr;
  // With size 0 the collector reads no elements while the storage is being obtained. A vector of
  // size 0 stays like this and owns none.
  v->vec.size = 0;
  if (n > 0) {
    // Zero-filled, so every element is NIL and can be marked before the caller has stored
    // anything.
    Node** data = static_cast<Node**>(calloc(static_cast<size_t>(n), sizeof(Node*)));
    if (GC_STRESS) stress_collect();
    if (!data) {
      find_memory();
      if (!data) data = static_cast<Node**>(calloc(static_cast<size_t>(n), sizeof(Node*)));
      if (!data) lisp_fail("insufficient vector space");
    }
    v->vec.data = data;
    v->vec.size = n;
    bytes_allocated += static_cast<int64_t>(n) * static_cast<int64_t>(sizeof(Node*));
  }
  unprotect();
  return v;
}

Node* make_symbol_node(const char* name) {
  Node* sym;
  protect(&sym);
  sym = new_vector(4);
  // Only the type changes: the collector treats symbols, objects and closures as vectors, so the
  // storage is marked and freed the same way.
  sym->type = SYMBOL;
  sym->vec.data[SYM_VALUE] = unbound_marker;
  sym->vec.data[SYM_FUNCTION] = unbound_marker;
  // May collect; sym is protected and its slots are already valid, so it survives with its name
  // still NIL.
  Node* str = make_string(name);
  sym->vec.data[SYM_NAME] = str;
  unprotect();
  return sym;
}

Node* make_subr(Builtin handler, int type, int slot) {
  Node* n = alloc_node(type);
  n->subr.handler = handler;
  n->subr.slot = slot;
  return n;
}

Node* make_file_stream(FILE* file) {
  Node* n = alloc_node(FILE_STREAM);
  // The node now owns the file: the sweep closes it when the node dies, unless it is a console
  // handle.
  n->stream.file = file;
  n->stream.saved_char = 0;
  return n;
}

Node* make_unnamed_stream() {
  Node* n = alloc_node(UNNAMED_STREAM);
  // The collector follows both fields as it does for a cons, so they must be valid before the next
  // collection.
  n->pair.car = NIL;
  n->pair.cdr = NIL;
  return n;
}

// Slot 0 holds the class, so n counts only the slots after it, which start as NIL.
Node* new_object(Node* cls, int32_t n) {
  Node* obj = new_vector(n + 1);
  obj->type = OBJECT;
  obj->vec.data[0] = cls;
  return obj;
}

// The four values are stored only after new_vector, which may collect. Nothing allocates after
// that, so c itself needs no protection here, but the caller must protect it before allocating
// again.
Node* new_closure(Node* name, Node* kind, Node* env, Node* fenv) {
  Node* c = new_vector(CLOSURE_SIZE);
  c->type = CLOSURE;
  c->vec.data[CLO_NAME] = name;
  c->vec.data[CLO_KIND] = kind;
  c->vec.data[CLO_ENV] = env;
  c->vec.data[CLO_FENV] = fenv;
  return c;
}
