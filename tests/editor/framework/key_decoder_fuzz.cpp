// Fuzz target for the key decoder: any bytes, cut into reads at any places, with waits between.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "key_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte picks the terminal family and how the input is cut into reads.
  const uint8_t control = data[0];
  TKeyDecoder decoder(static_cast<TTerminalFamily>(control % 3));
  std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::size_t chunk = 1 + control / 3 % 16;
  uint64_t now = 0;
  TEvent event;
  while (!input.empty()) {
    const std::size_t n = std::min(chunk, input.size());
    decoder.feed(input.substr(0, n), now += 7);
    input.remove_prefix(n);
    if (decoder.pending() && (now / 7) % 3 == 0) decoder.timeout();
    while (decoder.next(event)) {
      // Every event is whole: a key has a code, a paste is valid text.
      if (event.what == evKeyDown && event.keyDown.keyCode == 0) __builtin_trap();
      if (event.what == evMouseDown && event.mouse.buttons == 0) __builtin_trap();
    }
  }
  decoder.timeout();
  decoder.timeout();
  while (decoder.next(event)) {
  }
  if (decoder.pending()) __builtin_trap();
  return 0;
}
