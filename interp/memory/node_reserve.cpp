// The node reserve: its two parts, their release at the heap's ceiling and their return.
#include "memory/node_reserve.h"

#include "eval/context.h"
#include "eval/errors.h"
#include "memory/alloc.h"
#include "memory/gc.h"
#include "symbols/toplevel.h"

bool reading_at_prompt = false;

namespace {

NodeSegment* reserve_block = nullptr;  // outside the heap until first needed
// Held parts are lists of conses, so that the collector keeps them; NIL when given out.
Node* general_part = NIL;
Node* prompt_part = NIL;
bool reporting_exhaustion = false;  // between the abort and the landing of its transfer
bool prompt_part_given = false;     // to the reader now reading

// A part of n nodes taken off the free list, or NIL when fewer than at_least are free.
Node* take_part(int n, int at_least) {
  if (free_count < at_least || free_count < n) return NIL;
  Node* part = NIL;
  for (int i = 0; i < n; ++i) {
    Node* cell = free_list;
    free_list = cell->pair.cdr;
    cell->type = CONS;
    cell->pair.car = NIL;
    cell->pair.cdr = part;
    part = cell;
  }
  free_count -= n;
  return part;
}

void give_part(Node** part) {
  while (Node* cell = *part) {
    *part = cell->pair.cdr;
    cell->type = FREE_NODE;
    cell->pair.car = NIL;
    cell->pair.cdr = free_list;
    free_list = cell;
    ++free_count;
  }
}

// The block joins the heap as an ordinary segment and its nodes become the two held parts.
void bring_in_block() {
  link_node_segment(reserve_block);
  add_segment_to_free_list(reserve_block);
  reserve_block = nullptr;
  general_part = take_part(GENERAL_RESERVE_NODES, 0);
  prompt_part = take_part(PROMPT_RESERVE_NODES, 0);
}

}  // namespace

void init_node_reserve() {
  add_global_root(&general_part);
  add_global_root(&prompt_part);
  general_part = prompt_part = NIL;
  reading_at_prompt = reporting_exhaustion = false;
  if (!reserve_block) {
    reserve_block = allocate_node_segment(GENERAL_RESERVE_NODES + PROMPT_RESERVE_NODES);
    if (!reserve_block) fatal_error("insufficient memory");
  }
}

void use_node_reserve() {
  if (reserve_block) bring_in_block();
  if (reading_at_prompt && prompt_part) {
    give_part(&prompt_part);
    prompt_part_given = true;
    return;
  }
  if (reading_at_prompt && general_part) {
    give_part(&general_part);
    return;
  }
  give_part(&general_part);
  if (reporting_exhaustion) {
    // The report itself found no node (it writes to a string stream): the computation is
    // abandoned without it rather than failing again inside it for ever.
    offer_to_errset(nullptr, no_value());
    to_break_level();
  }
  reporting_exhaustion = true;
  abort_eval("insufficient node space");
}

// A part comes back only when as many nodes again stay free.
void retake_node_reserve() {
  if (reserve_block) return;
  if (!prompt_part) prompt_part = take_part(PROMPT_RESERVE_NODES, 2 * PROMPT_RESERVE_NODES);
  if (!general_part) general_part = take_part(GENERAL_RESERVE_NODES, 2 * GENERAL_RESERVE_NODES);
}

void end_reserve_use() {
  reading_at_prompt = reporting_exhaustion = false;
  end_prompt_read();
}

// What the reader left of the prompt part goes back into it, so that the evaluation of what
// was read cannot use it up.
void end_prompt_read() {
  reading_at_prompt = false;
  if (!prompt_part_given) return;
  prompt_part_given = false;
  int left = free_count < PROMPT_RESERVE_NODES ? free_count : PROMPT_RESERVE_NODES;
  prompt_part = take_part(left, 0);
}
