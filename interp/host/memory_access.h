// A simulated one-megabyte real-mode memory for PEEK and POKE, and the far-address form of a
// node's place in the heap for ADDRESS-OF.
#pragma once

#include <cstdint>

struct Node;

// The physical address of a segment:offset far address (segment in the high 16 bits), or -1
// when the word there does not lie wholly inside the one megabyte.
int32_t real_mode_address(int32_t far_address);
int real_memory_read_word(int32_t physical);  // a little-endian word, 0 .. 65535
void real_memory_write_word(int32_t physical, int word);

// The far-address form of a node: equal for two values exactly when they are EQ, stable while
// the node lives, 0 for NIL.
int32_t node_far_address(const Node* n);
