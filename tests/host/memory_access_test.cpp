// The simulated real-mode memory's addresses and words, and the far-address numbering of nodes
// through segments of any size.
#include "host/memory_access.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "memory/alloc.h"

namespace {

struct AddressCase {
  uint32_t far_address;
  int32_t physical;  // -1: the word does not lie inside the megabyte
};

TEST(RealModeMemory, FarAddressesMapToPhysicalOnes) {
  const AddressCase cases[] = {
      {0x00000000, 0x00000}, {0x0040006C, 0x0046C}, {0xB8000000, 0xB8000}, {0x12340005, 0x12345},
      {0x12300045, 0x12345}, {0x000FFFFF, 0x100EF}, {0xFFFF000E, 0xFFFFE}, {0xFFFF000F, -1},
      {0xFFFF0010, -1},      {0xFFFFFFFF, -1},      {0xF000FFFF, -1},      {0xEFFFFFFF, 0xFFFEF},
  };
  for (const AddressCase& c : cases)
    EXPECT_EQ(real_mode_address(static_cast<int32_t>(c.far_address)), c.physical)
        << std::hex << c.far_address;
}

TEST(RealModeMemory, WordsAreLittleEndianAndOverlap) {
  real_memory_write_word(0x20000, 0x1234);
  EXPECT_EQ(real_memory_read_word(0x20000), 0x1234);
  EXPECT_EQ(real_memory_read_word(0x20001) & 0xFF, 0x12);
  real_memory_write_word(0x20001, 0xABCD);
  EXPECT_EQ(real_memory_read_word(0x20000), 0xCD34);
  real_memory_write_word(0xFFFFE, 0xFFFF);
  EXPECT_EQ(real_memory_read_word(0xFFFFE), 0xFFFF);
}

// Segments chained by hand stand in for the heap, so that one of them can be larger than 64K
// nodes without building a heap of that size.
TEST(NodeFarAddress, EveryNodeOfEverySegmentHasItsOwnNumber) {
  const int32_t sizes[] = {3, 70000, 5};
  std::vector<std::vector<Node>> blocks;
  std::vector<NodeSegment> segments(3);
  for (int i = 0; i < 3; ++i) {
    blocks.emplace_back(static_cast<size_t>(sizes[i]));
    segments[i].count = sizes[i];
    segments[i].nodes = blocks.back().data();
    segments[i].next = i < 2 ? &segments[i + 1] : nullptr;
  }
  NodeSegment* saved = segment_list;
  segment_list = &segments[0];
  std::set<int32_t> seen;
  int32_t expected = 1;
  for (auto& block : blocks)
    for (Node& n : block) {
      int32_t a = node_far_address(&n);
      EXPECT_EQ(a, expected++);
      seen.insert(a);
    }
  EXPECT_EQ(node_far_address(&blocks[1][65532]) >> 16, 1);  // past 64K nodes: the next segment
  EXPECT_EQ(node_far_address(&blocks[1][65531]) >> 16, 0);
  EXPECT_EQ(node_far_address(nullptr), 0);
  segment_list = saved;
  EXPECT_EQ(seen.size(), static_cast<size_t>(3 + 70000 + 5));
}

}  // namespace
