// Fuzz target for the image reader: arbitrary bytes are restored as a workspace image. A
// refused image must leave the workspace as it was; an image that is accepted must give a
// heap that the collector can walk and in which symbols can be interned, and that saves to an
// image that is accepted again. Nothing may crash, overrun a buffer or leak.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "eval/context.h"
#include "eval/eval.h"
#include "fresh_workspace.h"
#include "memory/alloc.h"
#include "memory/gc.h"
#include "memory/image.h"
#include "symbols/symbol_table.h"
#include "symbols/system_symbols.h"
#include "symbols/toplevel.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  start_fresh_workspace();
  image_node_limit = 1 << 20;  // images may not ask for more than 16 MB of nodes here
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Node* obarray_before = obarray_symbol;
  int32_t nodes_before = node_count;
  ImageOutcome out = restore_image_bytes(data, size);
  if (out.status != ImageOutcome::RESTORED) {
    // The workspace is untouched.
    if (obarray_symbol != obarray_before || node_count != nodes_before) __builtin_trap();
    return 0;
  }
  static ContextFrame frame;
  begin_context(&frame, CTX_TOP_LEVEL | CTX_ERROR, NIL);
  if (RESUME_POINT(frame) == 0) {
    collect_garbage();
    intern("A-SYMBOL-NOT-IN-THE-IMAGE");
    intern("CAR");
    collect_garbage();
  }
  end_context(&frame);
  // What was accepted saves, and the saved image is accepted again.
  char* again = nullptr;
  size_t length = 0;
  FILE* memory = open_memstream(&again, &length);
  if (!memory || !write_heap_image(memory)) __builtin_trap();
  fclose(memory);
  ImageOutcome back = restore_image_bytes(reinterpret_cast<uint8_t*>(again), length);
  free(again);
  if (back.status != ImageOutcome::RESTORED) __builtin_trap();
  return 0;
}
