// The set of enabled commands that menus, the status line and key bindings follow.
#pragma once

#include <bitset>
#include <cstdint>
#include <initializer_list>

class TCommandSet {
 public:
  // Only 0..255 can be disabled; every other command is always enabled.
  static constexpr int kDisableable = 256;

  TCommandSet() { bits_.set(); }
  bool has(uint16_t cmd) const { return cmd >= kDisableable || bits_.test(cmd); }
  void enable(uint16_t cmd) {
    if (cmd < kDisableable) bits_.set(cmd);
  }
  void disable(uint16_t cmd) {
    if (cmd < kDisableable) bits_.reset(cmd);
  }
  void enable(std::initializer_list<uint16_t> cmds) {
    for (uint16_t c : cmds) enable(c);
  }
  void disable(std::initializer_list<uint16_t> cmds) {
    for (uint16_t c : cmds) disable(c);
  }
  friend bool operator==(const TCommandSet&, const TCommandSet&) = default;

 private:
  std::bitset<kDisableable> bits_;
};
