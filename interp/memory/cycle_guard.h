// CycleGuard: notices that a walk along a chain of nodes has come round to a node it met before.
#pragma once

#include <cstdint>

#include "memory/node.h"

// Stops a walk along a chain that the program may have made circular: seen is true once the
// walk meets a node again. It keeps one marked node and moves the mark at every power of two
// steps (Brent), so a cycle is noticed within about twice the chain's length, for the price of
// a comparison and a count per step.
class CycleGuard {
 public:
  bool seen(const Node* n) {
    if (n == mark_) return true;
    if (++steps_ == power_) {
      mark_ = n;
      power_ *= 2;
      steps_ = 0;
    }
    return false;
  }

 private:
  const Node* mark_ = nullptr;
  int64_t power_ = 1;
  int64_t steps_ = 0;
};
