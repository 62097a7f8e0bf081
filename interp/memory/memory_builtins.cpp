// The memory built-ins: GC, EXPAND, ALLOC and ROOM.
#include "eval/errors.h"
#include "memory/alloc.h"
#include "memory/gc.h"
#include "symbols/args.h"
#include "symbols/builtin_list.h"

Node* builtin_gc() {
  last_arg();
  collect_garbage();
  return NIL;
}

Node* builtin_expand() {
  int32_t n = 1;
  // The whole 32-bit count: the heap's own ceiling stops a count that asks for too much.
  if (more_args()) n = fixval(next_fixnum());
  last_arg();
  int32_t added = 0;
  while (added < n && add_node_segment()) ++added;
  return make_fixnum(added);
}

// Sizes outside what one segment can sensibly hold are refused; 0 disables expansion.
Node* builtin_alloc() {
  Node* n = next_fixnum();
  last_arg();
  if (fixval(n) < 0 || fixval(n) > MAX_SEGMENT_SIZE) lisp_error("bad argument", n);
  int32_t previous = node_segment_size;
  node_segment_size = fixval(n);
  return make_fixnum(previous);
}

Node* builtin_room() {
  if (more_args()) next_arg();
  last_arg();
  print_memory_stats();
  return NIL;
}
