// Workspace images: the whole heap written to a file, and the heap rebuilt from one.
//
// The format does not depend on the host's pointer size or byte order. A node pointer is
// written as an image offset, a 32-bit little-endian integer: 0 for NIL, else 2 + 2k for the
// node whose ordinal is k, counting every node of every segment in segment order, free ones
// included (so the small integers are k = 0..383 and the characters k = 384..639). In order:
//   header   the offset of the *OBARRAY* symbol;
//   records  one per node that is not free, in ordinal order: the type byte and 8 payload
//            bytes; a node that does not directly follow the previous record is preceded by a
//            position record, the byte 0 and its offset;
//   end      the byte 0 and the offset 0;
//   payload  in the same order, the elements of each vector-like node as offsets and the
//            bytes of each string with its terminating zero.
// Vector sizes, string lengths, built-in slots, pushed-back characters and character codes
// are 16-bit fields, so a larger vector or string cannot be saved.
//
// A restore reads and checks the whole image before it touches the heap: a damaged or foreign
// image is refused and the workspace stays as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

constexpr int32_t IMAGE_FIELD_LIMIT = 65535;

// SAVE: true when written; false when the file cannot be created. An error, with any earlier
// file of that name left as it was, when the heap cannot be written.
bool save_workspace(const char* name);

// RESTORE: false when the file cannot be opened; an error when it is not a sound image (the
// heap untouched); true when the heap was replaced.
bool restore_workspace(const char* name);

// The restore of the default workspace at start: true when restored; false when the file
// cannot be opened or (after a message on standard output) is not a sound image.
bool restore_startup_workspace(const char* name);

// The restores that report instead of signalling.
struct ImageOutcome {
  enum Status { RESTORED, CANNOT_OPEN, REFUSED, NO_MEMORY } status;
  char reason[120];  // why an image was refused
};
ImageOutcome restore_image_file(const char* name);
ImageOutcome restore_image_bytes(const uint8_t* data, size_t size);

// Writes the heap as it is (no collection first) to an open file; false when it cannot be
// written. For tests and fuzzing, which check that what a restore accepts saves and restores
// again.
bool write_heap_image(FILE* file);

// The largest node space an image may ask for; lowered by the fuzz target.
extern int64_t image_node_limit;
