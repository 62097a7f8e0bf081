// Gives back every segment and what hangs off its nodes, so that each test can start from a new
// heap and the leak checker sees nothing left behind.
#pragma once

#include <cstdlib>

#include "memory/alloc.h"

inline void free_whole_heap() {
  NodeSegment* seg = segment_list;
  while (seg) {
    NodeSegment* next = seg->next;
    if (seg != fixnum_segment && seg != char_segment) {
      for (int32_t i = 0; i < seg->count; ++i) {
        Node* n = &seg->nodes[i];
        if (n->type == STRING) release_string_storage(n->str.bytes, n->str.length);
        if (vector_like(n) && n->vec.size > 0) free(n->vec.data);
      }
    }
    free(seg);
    seg = next;
  }
  segment_list = last_segment = fixnum_segment = char_segment = nullptr;
  free_list = NIL;
}
