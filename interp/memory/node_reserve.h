// The node reserve: what lets the user go on when the node space is full and cannot grow.
//
// At the heap's ceiling a computation is abandoned with "insufficient node space". Two parts of
// a reserve set aside earlier are what the user has then:
//  - the general part goes onto the free list as the computation is abandoned, so that the top
//    level can read, evaluate and print small expressions;
//  - the prompt part is given only to the reader at a prompt, so that a line such as
//    (SETQ L NIL), which needs nodes to be read and none to be evaluated, can always be read
//    even after a later computation has used up the general part.
// A collection that leaves enough nodes free takes each part back. Both parts start outside the
// heap, in one block that joins the heap as an ordinary segment the first time it is needed.
#pragma once

constexpr int GENERAL_RESERVE_NODES = 1000;
constexpr int PROMPT_RESERVE_NODES = 200;

// A new heap (init_memory, and a restore that replaces the segments) calls this: the block
// again when it has joined the old heap, and no part held.
void init_node_reserve();
// Called when no node is free after collecting and growing. Returns only when the reader at a
// prompt may go on with the prompt part; otherwise abandons the computation.
void use_node_reserve();
void retake_node_reserve();  // after a collection: each part back when enough is free

// Set while the top level or a break loop reads an expression; end_prompt_read and a transfer
// clear it.
extern bool reading_at_prompt;
void end_prompt_read();
void end_reserve_use();  // a transfer has landed
