// Host files: text-mode open and close, and byte input and output.
#include "host/files.h"

#include <stdio.h>  // getc_unlocked and putc_unlocked

// The interpreter is single-threaded, so the unlocked byte routines are safe and keep a file
// read or written one byte at a time cheap.

FILE* open_text_file(const char* name, const char* mode) { return fopen(name, mode); }

void close_file(FILE* f) {
  if (f) fclose(f);
}

int file_get_byte(FILE* f) {
  int c = getc_unlocked(f);
  return c == EOF ? -1 : c & 0xFF;
}

void file_put_byte(int c, FILE* f) { putc_unlocked(c & 0xFF, f); }
