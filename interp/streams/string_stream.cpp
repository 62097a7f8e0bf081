// String streams: MAKE-STRING-INPUT-STREAM, MAKE-STRING-OUTPUT-STREAM, GET-OUTPUT-STREAM-STRING,
// GET-OUTPUT-STREAM-LIST, and the drain of a queue into a string.
#include "streams/string_stream.h"

#include <cstring>

#include "eval/errors.h"
#include "memory/alloc.h"
#include "streams/stream.h"
#include "symbols/args.h"
#include "symbols/builtin_list.h"

namespace {

// The number of conses in the queue that starts at head. The program may have made the list
// circular, so the walk runs a second pointer at half speed and refuses a cycle instead of
// looping for ever.
int32_t queue_length(Node* head) {
  int32_t n = 0;
  Node* slow = head;
  for (Node* fast = head; consp(fast); fast = cdr(fast)) {
    if (n == INT32_MAX - 1) lisp_fail("insufficient string space");
    ++n;
    if ((n & 1) == 0) slow = cdr(slow);  // slow stands at position n / 2, fast at n - 1
    if (n > 2 && slow == fast) lisp_fail("bad stream");
  }
  return n;
}

}  // namespace

void stream_put_bytes(Node* stream, const char* text, int32_t n) {
  for (int32_t i = 0; i < n; ++i) stream_put_char(stream, static_cast<unsigned char>(text[i]));
}

// Counting first sizes the string exactly, so the drain is one pass with no appends.
Node* drain_to_string(Node* stream) {
  int32_t n = queue_length(car(stream));
  Node* s = new_string(n + 1);  // nothing else refers to s until it is returned
  char* bytes = str_bytes(s);
  int32_t i = 0;
  for (int c; (c = stream_get_char(stream)) != -1;) {
    if (i < n) bytes[i++] = static_cast<char>(c);  // the count is exact; this only guards
  }
  while (i <= n) bytes[i++] = 0;
  return s;
}

// MAKE-STRING-INPUT-STREAM string [start [end]]
Node* builtin_make_string_input_stream() {
  Node* string = next_string();
  int32_t len = str_len(string);
  Node* start_arg = more_args() ? next_fixnum() : NIL;
  Node* end_arg = more_args() ? next_fixnum() : NIL;
  last_arg();
  int32_t start = start_arg ? fixval(start_arg) : 0;
  int32_t end = end_arg ? fixval(end_arg) : len;
  if (start < 0 || start > len) lisp_error("string index out of bounds", start_arg);
  if (end < 0 || end > len) lisp_error("string index out of bounds", end_arg);
  Node* stream;
  protect(&stream);
  stream = make_unnamed_stream();
  if (start < end) stream_put_bytes(stream, str_text(string) + start, end - start);
  unprotect();
  return stream;
}

// MAKE-STRING-OUTPUT-STREAM; extra arguments are ignored.
Node* builtin_make_string_output_stream() { return make_unnamed_stream(); }

// GET-OUTPUT-STREAM-STRING stream
Node* builtin_get_output_stream_string() {
  Node* stream = next_arg_of_type<unnamed_streamp>();
  last_arg();
  return drain_to_string(stream);
}

// GET-OUTPUT-STREAM-LIST stream: hands over the queue's own list, not a copy.
Node* builtin_get_output_stream_list() {
  Node* stream = next_arg_of_type<unnamed_streamp>();
  last_arg();
  Node* list = car(stream);
  set_car(stream, NIL);
  set_cdr(stream, NIL);
  return list;
}
