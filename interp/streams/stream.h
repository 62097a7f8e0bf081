// Character input and output on NIL, FILE-STREAM and UNNAMED-STREAM values, and the printers
// to the stream held by a standard stream symbol.
#pragma once

#include <cstddef>
#include <cstdint>

#include "memory/node.h"

// Characters written to any stream, NIL included. 64 bits: no run of the program can write
// enough to overflow it, though nothing resets it but a measurement of a flat size.
extern int64_t output_count;

// Characters got from any stream (peeks not counted): how a prompt tells that an error which
// lands on it again has come after input was used up, rather than before any could be read.
extern int64_t input_count;

int stream_get_char(Node* s);  // 0..255, or -1 at end of file
void stream_unget_char(Node* s, int c);
int stream_peek_char(Node* s);
void stream_put_char(Node* s, int c);
void stream_put_text(Node* s, const char* text);

// Opens a named file for a stream (as open_named_file), collecting once to close unreachable
// streams when the process has no file left; may therefore run Lisp code (*GC-HOOK*).
FILE* open_stream_file(const char* name, size_t length, const char* mode);

// True when the FILE-STREAM's file is one of the host's standard handles.
bool console_file(FILE* f);

void print_to_stdout(Node* v);
void text_to_stdout(const char* text);
void print_to_stderr(Node* v);
void text_to_stderr(const char* text);
void print_to_debug(Node* v);
void text_to_debug(const char* text);
void print_to_trace(Node* v);
void text_to_trace(const char* text);
void flush_console_input();

// The current value of a standard stream symbol.
Node* stdout_stream();
Node* stderr_stream();
Node* stdin_stream();
Node* debug_stream();
