// Mark-and-sweep collection: marking from the roots with pointer reversal, sweeping the
// segments, growing the node space, and the memory built-ins' support.
#pragma once

#include <cstdint>

#ifdef NORVO_GC_STRESS
constexpr bool GC_STRESS = true;  // collect at every node, string and vector allocation
#else
constexpr bool GC_STRESS = false;
#endif

void collect_garbage();  // with the *GC-FLAG* message and the *GC-HOOK* call
void stress_collect();   // a silent collection that the stress build runs at every allocation
void find_memory();      // collect, then grow the node space when too little is free
bool add_node_segment();
void add_segment_to_free_list(struct NodeSegment* seg);  // last node first
void clear_gc_roots();  // the registers and every global root below become NIL
// Cells outside the heap that hold nodes the interpreter refers to directly (the system
// symbols, the obarray symbol, a transfer's value). Every collection marks what they hold,
// whatever the obarray holds now: Lisp code can take any symbol out of it. Registering a cell
// again has no effect; a cell stays registered for the life of the process.
void add_global_root(struct Node** cell);
void print_memory_stats();
void mark_node(struct Node* root);
void sweep_nodes();
