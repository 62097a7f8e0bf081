// Host files: text-mode open and close, and byte input and output.
#include "host/files.h"

#include <stdio.h>  // getc_unlocked and putc_unlocked
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "host/console.h"

// The interpreter is single-threaded, so the unlocked byte routines are safe and keep a file
// read or written one byte at a time cheap.

FILE* open_text_file(const char* name, const char* mode) {
  FILE* f = fopen(name, mode);
  if (!f) return nullptr;
  struct stat info {};
  if (fstat(fileno(f), &info) == 0 && S_ISDIR(info.st_mode)) {
    fclose(f);
    errno = EISDIR;
    return nullptr;
  }
  return f;
}

FILE* open_named_file(const char* name, size_t length, const char* mode) {
  if (strlen(name) != length) {
    errno = EINVAL;
    return nullptr;
  }
  return open_text_file(name, mode);
}

void close_file(FILE* f) {
  if (f) fclose(f);
}

namespace {

// Whether the next byte of the file needs a read of the host: nothing of it is buffered.
bool nothing_buffered(FILE* f) {
#ifdef __GLIBC__
  return f->_IO_read_ptr >= f->_IO_read_end;
#else
  (void)f;
  return true;
#endif
}

}  // namespace

// A read may wait (a FIFO, a terminal, a device): the console output written before it shows
// first, as on a console without a buffer.
int file_get_byte(FILE* f) {
  if (nothing_buffered(f)) console_flush_output();
  int c = getc_unlocked(f);
  return c == EOF ? -1 : c & 0xFF;
}

void file_put_byte(int c, FILE* f) { putc_unlocked(c & 0xFF, f); }
