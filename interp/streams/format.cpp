// FORMAT: a format string written to a stream, or collected into a new string, with the
// directives ~A, ~S, ~%, ~~ and tilde-newline.
#include "eval/errors.h"
#include "memory/alloc.h"
#include "streams/stream.h"
#include "streams/string_stream.h"
#include "symbols/args.h"
#include "symbols/builtin_list.h"
#include "symbols/system_symbols.h"
#include "syntax/printer.h"

namespace {

// Blanks that a tilde-newline skips on the next line: host white space other than a line feed.
bool format_blank(int c) { return c == 9 || c == 11 || c == 12 || c == 13 || c == 32; }

// The offending text is a new string that only the report refers to, and the report may
// allocate (to a string stream in *ERROR-OUTPUT*), so it is protected first; the frame where
// the error lands drops the cell with the rest of the EvalStack above it.
[[noreturn]] void format_error(const char* message, Node* text) {
  protect_keep(&text);
  lisp_error(message, text);
}

// The stream a FORMAT destination stands for; NIL gives a new string stream, the collector.
Node* format_destination(Node* dest) {
  if (!dest) return make_unnamed_stream();
  if (dest == s_T) return stdout_stream();
  if (unnamed_streamp(dest)) return dest;
  if (file_streamp(dest)) {
    if (!dest->stream.file) lisp_fail("file not open");
    return dest;
  }
  bad_arg_type(dest);
}

}  // namespace

// FORMAT destination format-string arguments...; arguments left over are ignored. The format
// text is walked up to its length, so a zero byte in it is written like any other.
Node* builtin_format() {
  Node* dest = next_arg();
  Node* stream;
  protect(&stream);
  stream = format_destination(dest);
  Node* format = next_string();
  int32_t len = str_len(format);
  for (int32_t i = 0; i < len; ++i) {
    int c = static_cast<unsigned char>(str_text(format)[i]);
    if (c != '~') {
      stream_put_char(stream, c);
      continue;
    }
    if (++i == len) format_error("expecting a format directive", make_string(""));
    int d = static_cast<unsigned char>(str_text(format)[i]);
    switch (d) {
      case 'A':
      case 'a':
        print_value(stream, next_arg(), false);
        break;
      case 'S':
      case 's':
        print_value(stream, next_arg(), true);
        break;
      case '%':
        print_newline(stream);
        break;
      case '~':
        stream_put_char(stream, '~');
        break;
      case '\n':
        while (i + 1 < len && format_blank(static_cast<unsigned char>(str_text(format)[i + 1])))
          ++i;
        break;
      default:
        format_error("unknown format directive", make_string_n(str_text(format) + i, len - i));
    }
  }
  Node* result = dest ? NIL : drain_to_string(stream);
  unprotect();
  return result;
}
