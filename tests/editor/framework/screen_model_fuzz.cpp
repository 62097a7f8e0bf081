// Fuzz target for the screen model: any output, at any size, resized on the way.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "screen_model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  TScreenModel model(1 + data[0] % 40, 1 + data[1] % 12);
  std::string_view input(reinterpret_cast<const char*>(data + 2), size - 2);
  if (data[0] & 0x80) {  // a console screen to start from: the input cut in two
    const std::size_t half = input.size() / 2;
    model.load_console(input.substr(0, half), input.substr(half));
  }
  while (!input.empty()) {
    const std::size_t n =
        std::min<std::size_t>(input.size(), 1 + static_cast<unsigned char>(input[0]) % 64);
    model.feed(input.substr(0, n));
    input.remove_prefix(n);
    if (!input.empty() && input[0] == '~') model.resize(1 + n % 30, 1 + n % 9);
    const TPoint at = model.cursor();
    if (!model.grid().contains(at.x, at.y)) __builtin_trap();
  }
  return 0;
}
