// Host files: opening in text mode, closing, and byte input and output through the host's
// buffered file layer.
#pragma once

#include <cstddef>
#include <cstdio>

// Opens a file in text mode with the mode "r" or "w"; null when the host refuses, and also
// for a directory, which the host would open for reading but never read.
FILE* open_text_file(const char* name, const char* mode);
// As open_text_file for a name of length bytes, which the name's text must fill: a name with
// a zero byte inside cannot name a file, and is refused rather than cut short.
FILE* open_named_file(const char* name, size_t length, const char* mode);
void close_file(FILE* f);            // accepts null
int file_get_byte(FILE* f);          // 0..255, or -1 at end of file or on a read failure
void file_put_byte(int c, FILE* f);  // the low 8 bits of c; a failing write is ignored
