// PEEK, POKE and ADDRESS-OF: a simulated one-megabyte real-mode memory with segment:offset
// addresses and little-endian words, and node addresses in the same form.
//
// The memory holds what a program of the old platform would find at start: the BIOS data area
// says 640 KB of memory and an 80-column colour text mode, and the timer count at 0040:006C
// follows the clock (18.2 ticks a second since midnight). Everything else starts as zeros and
// keeps whatever POKE stores.
#include "host/memory_access.h"

#include <sys/time.h>

#include <ctime>

#include "eval/errors.h"
#include "memory/alloc.h"
#include "symbols/args.h"
#include "symbols/builtin_list.h"

namespace {

constexpr int32_t MEMORY_SIZE = 1 << 20;
constexpr int32_t TIMER_COUNT = 0x46C;  // a 32-bit count at 0040:006C
constexpr int64_t TICKS_PER_DAY = 0x1800B0;

uint8_t* memory = nullptr;

void store_word(int32_t at, int word) {
  memory[at] = static_cast<uint8_t>(word & 0xFF);
  memory[at + 1] = static_cast<uint8_t>((word >> 8) & 0xFF);
}

uint8_t* real_memory() {
  if (!memory) {
    static uint8_t bytes[MEMORY_SIZE];
    memory = bytes;
    store_word(0x410, 0x0021);  // equipment: a colour display, 80 columns
    store_word(0x413, 640);     // kilobytes of conventional memory
    memory[0x449] = 3;          // video mode: 80 x 25 colour text
    store_word(0x44A, 80);      // columns
    memory[0x484] = 24;         // rows minus one
  }
  return memory;
}

// The ticks since local midnight, written where the BIOS keeps them.
void update_timer_count() {
  timeval now{};
  gettimeofday(&now, nullptr);
  time_t seconds = now.tv_sec;
  tm local{};
  localtime_r(&seconds, &local);
  int64_t ms = ((local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec) * int64_t{1000} +
               now.tv_usec / 1000;
  int64_t ticks = ms * TICKS_PER_DAY / 86400000;
  store_word(TIMER_COUNT, static_cast<int>(ticks & 0xFFFF));
  store_word(TIMER_COUNT + 2, static_cast<int>((ticks >> 16) & 0xFFFF));
}

// The physical address of a PEEK or POKE argument, or "bad argument" with it.
int32_t address_arg() {
  Node* address = next_fixnum();
  int32_t physical = real_mode_address(fixval(address));
  if (physical < 0) lisp_error("bad argument", address);
  return physical;
}

}  // namespace

int32_t real_mode_address(int32_t far_address) {
  uint32_t bits = static_cast<uint32_t>(far_address);
  int32_t physical = static_cast<int32_t>((bits >> 16) * 16 + (bits & 0xFFFF));
  return physical + 1 < MEMORY_SIZE ? physical : -1;
}

int real_memory_read_word(int32_t physical) {
  uint8_t* m = real_memory();
  if (physical + 1 >= TIMER_COUNT && physical < TIMER_COUNT + 4) update_timer_count();
  return m[physical] | m[physical + 1] << 8;
}

void real_memory_write_word(int32_t physical, int word) {
  real_memory();
  store_word(physical, word);
}

// The heap is numbered node by node through its segments in creation order (segments are
// never released while the interpreter runs, so a node keeps its number), counting from 1 so
// that only NIL gives 0. The number is split as a far address: 64K nodes to a segment.
int32_t node_far_address(const Node* n) {
  if (!n) return 0;
  int64_t before = 0;
  for (NodeSegment* seg = segment_list; seg; seg = seg->next) {
    if (n >= seg->nodes && n < seg->nodes + seg->count)
      return static_cast<int32_t>(before + (n - seg->nodes) + 1);
    before += seg->count;
  }
  return 0;  // not a node of the heap; never reached for a value
}

// PEEK address: the word there as a signed 16-bit number.
Node* builtin_peek() {
  int32_t physical = address_arg();
  last_arg();
  return make_fixnum(static_cast<int16_t>(real_memory_read_word(physical)));
}

// POKE address value: stores the low 16 bits of the value; returns the value.
Node* builtin_poke() {
  int32_t physical = address_arg();
  Node* value = next_fixnum();
  last_arg();
  real_memory_write_word(physical, fixval(value) & 0xFFFF);
  return value;
}

Node* builtin_address_of() {
  Node* v = next_arg();
  last_arg();
  return make_fixnum(node_far_address(v));
}
