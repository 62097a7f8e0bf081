// Symbol table tests: the hash of names, which images and the bucket layout depend on.
#include "symbols/symbol_table.h"

#include <gtest/gtest.h>

namespace {

TEST(HashName, FoldsTheNameIntoSixteenSignedBits) {
  struct Case {
    const char* name;
    int buckets;
    int expected;
  };
  const Case cases[] = {
      {"A", 199, 65},    {"AB", 199, 127},         // (65 * 4) xor 66 = 326
      {"", 199, 0},      {"ABCDEFGHIJ", 199, 76},  // the accumulator wraps at 16 bits
      {"\xc8", 199, 56},                           // a byte above 127 counts as negative: -56
      {"A", -199, 65},   {"*OBARRAY*", 199, 75},  {"AB", 7, 4},
  };
  for (const Case& c : cases) EXPECT_EQ(hash_name(c.name, c.buckets), c.expected) << c.name;
}

}  // namespace
