// Collector tests: pointer reversal leaves every structure as it was, sweep and free-list
// order, the first collection after start and the growth of the node space.
#include "memory/gc.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <vector>

#include "eval/eval.h"
#include "free_heap.h"
#include "memory/alloc.h"
#include "memory/node.h"
#include "symbols/symbol_table.h"
#include "symbols/system_symbols.h"

namespace {

bool is_preallocated(const Node* n) {
  auto in = [n](const NodeSegment* s) { return n >= s->nodes && n < s->nodes + s->count; };
  return in(fixnum_segment) || in(char_segment);
}

// The shape of a structure: every node reachable from a root and the pointers it holds.
struct Shape {
  std::map<Node*, std::vector<Node*>> pointers;
};

Shape take_shape(Node* root) {
  Shape shape;
  std::vector<Node*> todo{root};
  while (!todo.empty()) {
    Node* n = todo.back();
    todo.pop_back();
    if (!n || shape.pointers.count(n)) continue;
    std::vector<Node*>& held = shape.pointers[n];
    if (n->type == CONS || n->type == UNNAMED_STREAM) {
      held = {n->pair.car, n->pair.cdr};
    } else if (vector_like(n)) {
      held.assign(n->vec.data, n->vec.data + n->vec.size);
    }
    for (Node* child : held) todo.push_back(child);
  }
  return shape;
}

class Heap : public ::testing::Test {
 protected:
  void SetUp() override {
    init_memory();
    init_evaluator();
    build_fresh_workspace();
  }
  void TearDown() override { free_whole_heap(); }
};

// Every free node of the ordinary segments, in address order through the segment list.
std::vector<Node*> free_nodes_in_address_order() {
  std::vector<Node*> result;
  for (NodeSegment* seg = segment_list; seg; seg = seg->next) {
    if (seg == fixnum_segment || seg == char_segment) continue;
    for (int32_t i = 0; i < seg->count; ++i)
      if (seg->nodes[i].type == FREE_NODE) result.push_back(&seg->nodes[i]);
  }
  return result;
}

TEST_F(Heap, MarkingRestoresEveryPointerItReversed) {
  // Lists, dotted lists, shared tails, a cycle through the cdrs and one through a car, vectors
  // inside lists and lists inside vectors, strings, big numbers and symbols.
  Node* root;
  Node* shared;
  Node* v;
  Node* x;
  Node* t;
  Node* inner;
  Node* cycle;
  protect(&root);
  protect(&shared);
  protect(&v);
  protect(&x);
  protect(&t);
  protect(&inner);
  protect(&cycle);
  t = make_fixnum(100000);
  shared = make_string("tail");
  shared = make_cons(shared, NIL);
  shared = make_cons(t, shared);
  x = make_cons(make_fixnum(1), make_fixnum(2));  // a dotted pair
  t = make_flonum(2.5);
  t = make_cons(t, shared);  // a second list ending in the shared tail
  t = make_cons(t, NIL);
  t = make_cons(shared, t);
  x = make_cons(x, t);
  v = new_vector(4);
  vec_set(v, 0, x);
  vec_set(v, 1, shared);
  t = make_symbol("UNINTERNED");
  vec_set(v, 3, t);
  inner = new_vector(2);  // a list inside a vector inside a list inside a vector
  t = make_unnamed_stream();
  t = make_cons(t, NIL);
  t = make_cons(make_fixnum(7), t);
  vec_set(inner, 0, t);
  cycle = make_cons(make_fixnum(5), NIL);
  cycle = make_cons(make_fixnum(4), cycle);
  cycle = make_cons(make_fixnum(3), cycle);
  set_cdr(cdr(cdr(cycle)), cycle);
  vec_set(inner, 1, cycle);
  t = make_cons(inner, NIL);
  t = make_cons(inner, t);
  vec_set(v, 2, t);
  t = new_vector(0);
  root = make_cons(t, NIL);
  t = intern("DEEP");
  t = make_cons(t, NIL);
  t = make_cons(t, NIL);
  t = make_cons(t, NIL);
  root = make_cons(t, root);
  root = make_cons(x, root);
  root = make_cons(v, root);
  t = make_cons(NIL, NIL);
  set_car(t, t);  // a cycle through a car
  root = make_cons(t, root);
  unprotect(7);  // nothing below allocates

  Shape before = take_shape(root);
  ASSERT_GT(before.pointers.size(), 30u);
  for (auto& [node, held] : before.pointers) {
    if (!is_preallocated(node)) {
      ASSERT_EQ(node->flags, 0) << "flag set before marking";
    }
  }

  mark_node(root);

  Shape after = take_shape(root);
  EXPECT_EQ(before.pointers, after.pointers);
  for (auto& [node, held] : after.pointers) EXPECT_EQ(node->flags, FLAG_MARKED);

  sweep_nodes();
  for (auto& [node, held] : after.pointers) {
    if (is_preallocated(node)) continue;
    EXPECT_NE(node->type, FREE_NODE);
    EXPECT_EQ(node->flags, 0);
  }
  EXPECT_EQ(take_shape(root).pointers, before.pointers);
}

TEST_F(Heap, MarkingALongCdrChainAndADeepCarChainNeedsNoNativeStack) {
  // The stress build collects at every cons, so it builds shorter chains.
  const int length = GC_STRESS ? 5000 : 200000;
  Node* longest;
  Node* deepest;
  protect(&longest);
  protect(&deepest);
  for (int i = 0; i < length; ++i) longest = make_cons(NIL, longest);
  for (int i = 0; i < length; ++i) deepest = make_cons(deepest, NIL);
  collect_garbage();
  int n = 0;
  for (Node* p = longest; p; p = cdr(p)) ++n;
  EXPECT_EQ(n, length);
  n = 0;
  for (Node* p = deepest; p; p = car(p)) ++n;
  EXPECT_EQ(n, length);
  unprotect(2);
}

// Marking queues vectors on a stack of fixed size, so that it needs no memory the host could
// refuse (a growing stack used to abort the process under an address-space limit). Chains of
// vectors nested deeper than that stack, linked along the heap's scan order and against it,
// survive a collection whole. A vector's leaves are marked before it is queued, from its first
// element that is not a leaf on, so the chains are also built with a leaf (a big number) ahead
// of the link and the list it holds.
TEST_F(Heap, VectorsNestedDeeperThanTheMarkStackSurviveWhole) {
  // Collecting at each of the hundreds of thousands of allocations would take many minutes.
  if (GC_STRESS) GTEST_SKIP() << "not in the collect-at-every-allocation build";
  const int depth = 100000;
  struct Layout {
    bool along_scan_order;
    int size, link, list, leaf;  // leaf -1: none
  };
  for (Layout layout : {Layout{true, 2, 0, 1, -1}, Layout{false, 2, 0, 1, -1},
                        Layout{true, 3, 2, 1, 0}, Layout{false, 3, 2, 1, 0}}) {
    Node* all;
    Node* head;
    protect(&all);
    protect(&head);
    all = new_vector(depth);
    for (int i = 0; i < depth; ++i) {
      Node* v = new_vector(layout.size);  // all holds the earlier ones
      vec_set(all, i, v);
      Node* c = make_cons(NIL, NIL);
      vec_set(v, layout.list, c);
      if (layout.leaf >= 0) {
        Node* number = make_fixnum(100000 + i);
        vec_set(v, layout.leaf, number);
      }
    }
    for (int i = 0; i + 1 < depth; ++i) {
      int from = layout.along_scan_order ? depth - 1 - i : i;
      int to = layout.along_scan_order ? from - 1 : from + 1;
      vec_set(vec_ref(all, from), layout.link, vec_ref(all, to));
    }
    head = vec_ref(all, layout.along_scan_order ? depth - 1 : 0);
    all = NIL;
    collect_garbage();
    int n = 0;
    for (Node* v = head; v; v = vec_ref(v, layout.link)) {
      ASSERT_EQ(type_of(v), ARRAY);
      if (vec_ref(v, layout.link)) {
        ASSERT_EQ(type_of(vec_ref(v, layout.list)), CONS);
        if (layout.leaf >= 0) {
          ASSERT_EQ(type_of(vec_ref(v, layout.leaf)), FIXNUM);
        }
      }
      ++n;
    }
    EXPECT_EQ(n, depth) << (layout.along_scan_order ? "along" : "against") << " the scan order, "
                        << layout.size << " elements";
    unprotect(2);
    collect_garbage();
  }
}

// Segments of sizes that are not a multiple of four (ALLOC sets any size), each with every other
// node kept live, check the sweep at the end of a segment and between live nodes.
TEST_F(Heap, SweepThreadsTheFreeListBackwardsSoTheLastFreedIsHandedOutFirst) {
  for (int32_t size : {DEFAULT_SEGMENT_SIZE, 1, 2, 3, 5, 7}) {
    node_segment_size = size;
    ASSERT_TRUE(add_node_segment());
    Node* kept;
    protect(&kept);
    for (int32_t i = 0; i < size; ++i) {
      Node* cell = make_cons(NIL, NIL);
      if (i % 2 == 0) {
        set_cdr(cell, kept);
        kept = cell;
      }
    }
    collect_garbage();
    std::vector<Node*> in_order = free_nodes_in_address_order();
    ASSERT_FALSE(in_order.empty());
    ASSERT_EQ(static_cast<int32_t>(in_order.size()), free_count) << "segments of " << size;
    std::vector<Node*> listed;
    for (Node* n = free_list; n; n = n->pair.cdr) {
      EXPECT_EQ(n->type, FREE_NODE);
      EXPECT_EQ(n->pair.car, NIL);
      listed.push_back(n);
    }
    EXPECT_EQ(listed, std::vector<Node*>(in_order.rbegin(), in_order.rend()))
        << "segments of " << size;
    int32_t live = 0;
    for (Node* k = kept; k; k = cdr(k)) ++live;
    EXPECT_EQ(live, (size + 1) / 2) << "segments of " << size;
    EXPECT_EQ(make_cons(NIL, NIL), in_order.back());
    unprotect();
  }
}

TEST_F(Heap, ANewSegmentHandsOutItsLastNodeFirst) {
  int32_t nodes_before = node_count;
  int32_t segments_before = segment_count;
  ASSERT_TRUE(add_node_segment());
  EXPECT_EQ(segment_count, segments_before + 1);
  EXPECT_EQ(node_count, nodes_before + node_segment_size);
  ASSERT_EQ(last_segment->count, node_segment_size);
  Node* last = &last_segment->nodes[last_segment->count - 1];
  EXPECT_EQ(free_list, last);
  Node* first;
  protect(&first);
  first = alloc_node(CONS);
  EXPECT_EQ(first, last);
  EXPECT_EQ(alloc_node(CONS), last - 1);
  unprotect();
}

TEST_F(Heap, AddingASegmentFailsWhenExpansionIsOff) {
  node_segment_size = 0;
  int32_t segments_before = segment_count;
  EXPECT_FALSE(add_node_segment());
  EXPECT_EQ(segment_count, segments_before);
}

TEST_F(Heap, AfterBuildingALargeLiveListACollectionLeavesHalfTheHeapFree) {
  const int length = GC_STRESS ? 5000 : 300000;
  Node* big;
  protect(&big);
  for (int i = 0; i < length; ++i) big = make_cons(make_fixnum(i & 0xff), big);
  find_memory();
  int32_t ordinary = node_count - FIXNUM_SEGMENT_SIZE - CHAR_SEGMENT_SIZE;
  EXPECT_GE(2 * static_cast<int64_t>(free_count), ordinary);
  EXPECT_GE(free_count, node_segment_size);
  int n = 0;
  for (Node* p = big; p; p = cdr(p)) ++n;
  EXPECT_EQ(n, length);
  unprotect();
}

// Without a workspace nothing is live, so the first allocation finds the free list empty.
class BareHeap : public ::testing::Test {
 protected:
  void SetUp() override {
    init_memory();
    init_evaluator();
  }
  void TearDown() override { free_whole_heap(); }
};

TEST_F(BareHeap, TheFirstAllocationCollectsOnceAndAddsOneSegment) {
  EXPECT_EQ(gc_count, 0);
  EXPECT_EQ(segment_count, 2);
  EXPECT_EQ(node_count, FIXNUM_SEGMENT_SIZE + CHAR_SEGMENT_SIZE);
  EXPECT_EQ(free_list, NIL);
  Node* first = make_cons(NIL, NIL);
  EXPECT_EQ(gc_count, 1);
  EXPECT_EQ(segment_count, 3);
  EXPECT_EQ(node_count, FIXNUM_SEGMENT_SIZE + CHAR_SEGMENT_SIZE + DEFAULT_SEGMENT_SIZE);
  EXPECT_EQ(free_count, DEFAULT_SEGMENT_SIZE - 1);
  EXPECT_EQ(first, &last_segment->nodes[DEFAULT_SEGMENT_SIZE - 1]);
}

TEST_F(BareHeap, SmallIntegersAndCharactersAreThePreallocatedNodes) {
  EXPECT_EQ(make_fixnum(-128), &fixnum_segment->nodes[0]);
  EXPECT_EQ(make_fixnum(255), &fixnum_segment->nodes[FIXNUM_SEGMENT_SIZE - 1]);
  EXPECT_EQ(make_char(0), &char_segment->nodes[0]);
  EXPECT_EQ(make_char(255), &char_segment->nodes[255]);
  EXPECT_EQ(gc_count, 0) << "shared nodes cost no allocation";
  Node* big = make_fixnum(256);
  EXPECT_FALSE(is_preallocated(big));
  EXPECT_EQ(fixval(big), 256);
}

}  // namespace
