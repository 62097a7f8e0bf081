// String streams: an UNNAMED-STREAM filled from the bytes of a string, or drained into a new
// string.
#pragma once

#include <cstdint>

#include "memory/node.h"

// Appends n bytes to the queue of an UNNAMED-STREAM, one CHARACTER each; callers keep the
// stream alive, and text must not move while the conses are made (string bytes never do).
void stream_put_bytes(Node* stream, const char* text, int32_t n);

// A new STRING of every character in the queue, in order; the queue is empty afterwards.
// Zero bytes are kept and counted in the string's length. "bad stream" when the queue is not a
// proper list of CHARACTERs (the program may have changed a list from GET-OUTPUT-STREAM-LIST).
Node* drain_to_string(Node* stream);
