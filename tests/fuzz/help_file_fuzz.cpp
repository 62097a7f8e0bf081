// Fuzz target for the help reader: arbitrary bytes are read as a help file with the checksum
// check off (so the structure checks themselves are exercised), and every topic of a file that
// is accepted is read and laid out at a few widths. Nothing may crash, overrun or leak.
#include <cstddef>
#include <cstdint>

#include "help_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  THelpFile file(std::vector<uint8_t>(data, data + size), false);
  if (!file.ok()) return 0;
  for (uint16_t context : file.contexts()) {
    auto topic = file.topic(context);
    if (!topic) __builtin_trap();  // accepted at open, so every topic must read
    for (size_t width : {1u, 13u, 78u}) {
      topic->set_width(width);
      for (size_t r = 0; r < topic->cross_refs().size(); ++r) {
        for (const auto& span : topic->spans(r)) {
          if (span.line >= topic->line_count()) __builtin_trap();
        }
        (void)topic->ref_text(r);
      }
    }
  }
  (void)file.find_name("defun");
  return 0;
}
