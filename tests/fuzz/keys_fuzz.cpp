// Fuzz target for the key decoder: arbitrary bytes, where 0xFF followed by another byte stands
// for a pause in the input (0xFF 0xFF for the byte itself). Every key delivered must be a code
// 0-255 or an extended key with a scan code 1-255, a byte or pause completes at most two keys,
// and after a pause nothing is held.
#include <cstddef>
#include <cstdint>

#include "host/keys.h"

namespace {

void check(const DecodedKeys& keys) {
  if (keys.count < 0 || keys.count > 2) __builtin_trap();
  for (int i = 0; i < keys.count; ++i) {
    int key = keys.key[i];
    if (key < 0 || key > EXTENDED_KEY + 255 || key == EXTENDED_KEY) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  KeyDecoder decoder;
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0xFF && i + 1 < size && data[i + 1] != 0xFF) {
      check(decoder.pause());
      if (decoder.pending()) __builtin_trap();
      continue;
    }
    if (data[i] == 0xFF) ++i;
    check(decoder.feed(data[i < size ? i : size - 1]));
  }
  check(decoder.pause());
  if (decoder.pending()) __builtin_trap();
  return 0;
}
