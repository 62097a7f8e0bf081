// Nodes: the tagged cell behind every value, its type codes, accessors and the heap invariants.
//
// Heap invariants (checked builds verify them after every collection):
//  - NIL is the null pointer; no node represents it. Test for null before reading a type.
//  - A free node has type FREE_NODE, car NIL, and is linked through its cdr on free_list.
//  - Between collections no node outside the two preallocated segments has a flag bit set.
//  - Every fixnum in -128..255 and every character is a node of the preallocated segments,
//    so EQ holds between equal small integers and between equal characters.
//  - Collections start only inside the constructors (alloc.cpp). Every node held in a local
//    variable across a constructor call must be protected: a routine protects what it creates
//    and still needs after its next allocation; keeping the arguments alive is the caller's job.
//  - A value read out of a reachable structure is safe only until Lisp code may run and change
//    that structure; protect it if eval, a hook or a :TEST function runs in between.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

struct Node;
using Builtin = Node* (*)();

enum NodeType : uint8_t {
  FREE_NODE = 0,
  SUBR = 1,
  FSUBR = 2,
  CONS = 3,
  SYMBOL = 4,
  FIXNUM = 5,
  FLONUM = 6,
  STRING = 7,
  OBJECT = 8,
  FILE_STREAM = 9,
  ARRAY = 10,
  CLOSURE = 11,
  CHARACTER = 12,
  UNNAMED_STREAM = 13,
  BINDING_FRAME = 14,    // never in the heap: variables of a running form (eval/binding_frame.h)
  FORWARDED_FRAME = 15,  // never in the heap: such a frame once its bindings have been consed
};

enum NodeFlag : uint8_t { FLAG_MARKED = 1, FLAG_VIA_CAR = 2 };

struct Node {
  uint8_t type;
  uint8_t flags;
  // Of a CONS: in_code is set once analysed code stands for it (eval/form_code.h), so that
  // changing it discards that code; code is the index of the code of the form it begins, or 0.
  // Of a SYMBOL, in_code is set once it heads such a form, so that changing its function
  // discards the codes.
  // Of a CLOSURE, code records the shape of its parameters once a call has found it
  // (eval/lambda_list.cpp). Both are 0 in a node the collector frees; no other type uses them.
  uint8_t in_code;
  // Of a SYMBOL: set once a RETURN-FROM has left a call of a closure it names, whose later calls
  // then set their block at once (eval/closure_call.h). No other type uses it.
  uint8_t block_used;
  uint32_t code;
  union {
    struct {
      Node* car;  // also the head of an UNNAMED-STREAM queue
      Node* cdr;  // also the tail of an UNNAMED-STREAM queue, and next_free of a free node
    } pair;
    struct {
      Builtin handler;
      int32_t slot;  // index into the function table; images store it in 16 bits
    } subr;
    struct {
      Node** data;  // vec_size elements, or null for size 0
      int32_t size;
    } vec;
    struct {
      char* bytes;     // always ends with a zero byte
      int32_t length;  // bytes including the terminating zero
    } str;
    struct {
      FILE* file;          // null once closed
      int32_t saved_char;  // pushed-back character: 0 none, -1 end of file, else 1..255
    } stream;
    int32_t int_value;
    double float_value;
    int32_t char_code;
  };
};

static_assert(sizeof(Node) == 24, "the fields before the union fill what would be padding");
static_assert(offsetof(Node, pair) == 8, "the fields before the union take eight bytes");

// Makes n a free node linked to next: the header (type, flags, in_code, block_used and code)
// and the car cleared together, with one 16-byte store where the machine has one, then the link.
inline void make_free_node(Node* n, Node* next) {
  static_assert(FREE_NODE == 0 && offsetof(Node, pair.car) + sizeof(Node*) == 16);
  std::memset(static_cast<void*>(n), 0, 16);
  n->pair.cdr = next;
}

constexpr Node* NIL = nullptr;

// Checked builds verify the type of every node an accessor touches, so that a pointer to a node
// that was swept (and is now free or reused) fails loudly instead of reading stale data.
#ifdef NORVO_CHECKS
[[noreturn]] void node_check_failed(const char* accessor, const Node* n);
#define NODE_CHECK(cond, accessor, n) ((cond) ? (void)0 : node_check_failed(accessor, n))
#else
#define NODE_CHECK(cond, accessor, n) ((void)0)
#endif

// Type tests; each accepts NIL.
inline int type_of(const Node* n) { return n ? n->type : -1; }
inline bool consp(const Node* n) { return n && n->type == CONS; }
inline bool atom(const Node* n) { return !consp(n); }
inline bool listp(const Node* n) { return !n || n->type == CONS; }
inline bool symbolp(const Node* n) { return n && n->type == SYMBOL; }  // non-NIL symbol
inline bool fixnump(const Node* n) { return n && n->type == FIXNUM; }
inline bool flonump(const Node* n) { return n && n->type == FLONUM; }
inline bool numberp(const Node* n) { return n && (n->type == FIXNUM || n->type == FLONUM); }
inline bool stringp(const Node* n) { return n && n->type == STRING; }
inline bool charp(const Node* n) { return n && n->type == CHARACTER; }
inline bool arrayp(const Node* n) { return n && n->type == ARRAY; }
inline bool closurep(const Node* n) { return n && n->type == CLOSURE; }
inline bool objectp(const Node* n) { return n && n->type == OBJECT; }
inline bool file_streamp(const Node* n) { return n && n->type == FILE_STREAM; }
inline bool unnamed_streamp(const Node* n) { return n && n->type == UNNAMED_STREAM; }
inline bool vector_like(const Node* n) {
  return n && (n->type == SYMBOL || n->type == OBJECT || n->type == ARRAY || n->type == CLOSURE);
}

// Pairs.
#define PAIR_CHECK(n, accessor) \
  NODE_CHECK(n && (n->type == CONS || n->type == UNNAMED_STREAM), accessor, n)
inline Node* car(const Node* n) {
  PAIR_CHECK(n, "car");
  return n->pair.car;
}
inline Node* cdr(const Node* n) {
  PAIR_CHECK(n, "cdr");
  return n->pair.cdr;
}
// Every change of a cons that Lisp code can reach goes through set_car or set_cdr, which
// discard the analysed code when the cons is part of a form it stands for.
void forms_changed();  // eval/form_code.cpp
inline void set_car(Node* n, Node* v) {
  PAIR_CHECK(n, "set_car");
  n->pair.car = v;
  if (n->in_code) forms_changed();
}
inline void set_cdr(Node* n, Node* v) {
  PAIR_CHECK(n, "set_cdr");
  n->pair.cdr = v;
  if (n->in_code) forms_changed();
}
// car and cdr that give NIL for NIL and for any atom.
inline Node* safe_car(const Node* n) { return consp(n) ? n->pair.car : NIL; }
inline Node* safe_cdr(const Node* n) { return consp(n) ? n->pair.cdr : NIL; }

// Vectors (SYMBOL, OBJECT, ARRAY, CLOSURE).
#define VECTOR_CHECK(n, i, accessor) \
  NODE_CHECK(vector_like(n) && i >= 0 && i < n->vec.size, accessor, n)
inline int32_t vec_size(const Node* n) {
  NODE_CHECK(vector_like(n), "vec_size", n);
  return n->vec.size;
}
inline Node* vec_ref(const Node* n, int32_t i) {
  VECTOR_CHECK(n, i, "vec_ref");
  return n->vec.data[i];
}
inline void vec_set(Node* n, int32_t i, Node* v) {
  VECTOR_CHECK(n, i, "vec_set");
  n->vec.data[i] = v;
}

// Symbol elements.
enum SymbolSlot { SYM_VALUE = 0, SYM_FUNCTION = 1, SYM_PLIST = 2, SYM_NAME = 3 };
inline Node* sym_value(const Node* s) { return s->vec.data[SYM_VALUE]; }
inline Node* sym_function(const Node* s) { return s->vec.data[SYM_FUNCTION]; }
inline Node* sym_plist(const Node* s) { return s->vec.data[SYM_PLIST]; }
inline Node* sym_name_string(const Node* s) { return s->vec.data[SYM_NAME]; }
inline const char* sym_name(const Node* s) { return s->vec.data[SYM_NAME]->str.bytes; }
// The one symbol whose assignments the evaluator must hear of at once (*EVALHOOK*, whose value
// decides the path of every evaluation): every store into a value cell goes through
// set_sym_value, which tells it, so that the evaluator need not read the cell each time.
extern Node* watched_symbol;
void watched_symbol_set();  // eval/eval.cpp
inline void set_sym_value(Node* s, Node* v) {
  s->vec.data[SYM_VALUE] = v;
  if (s == watched_symbol) watched_symbol_set();
}
// A symbol that heads a form analysed code stands for has in_code set: its codes were chosen for
// the function it named, so changing that function discards them.
inline void set_sym_function(Node* s, Node* v) {
  s->vec.data[SYM_FUNCTION] = v;
  if (s->in_code) forms_changed();
}
inline void set_sym_plist(Node* s, Node* v) { s->vec.data[SYM_PLIST] = v; }

// Closure elements.
enum ClosureSlot {
  CLO_NAME = 0,
  CLO_KIND = 1,
  CLO_REQUIRED = 2,
  CLO_OPTIONAL = 3,
  CLO_REST = 4,
  CLO_KEYS = 5,
  CLO_AUX = 6,
  CLO_BODY = 7,
  CLO_ENV = 8,
  CLO_FENV = 9,
  CLO_LAMBDA_LIST = 10,
  CLOSURE_SIZE = 11,
};

// Strings.
inline const char* str_text(const Node* s) { return s->str.bytes; }
inline char* str_bytes(Node* s) { return s->str.bytes; }
inline int32_t str_len(const Node* s) { return s->str.length - 1; }  // text bytes

// Numbers and characters.
inline int32_t fixval(const Node* n) { return n->int_value; }
inline double floval(const Node* n) { return n->float_value; }
inline int char_code(const Node* n) { return n->char_code; }
