// The byte layout of workspace images shared by the writer and the checker: record sizes,
// little-endian fields, and the map from ordinals to the records of a checked image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "memory/alloc.h"

constexpr size_t IMAGE_HEADER_SIZE = 4;
constexpr size_t IMAGE_RECORD_SIZE = 9;    // type byte and 8 payload bytes
constexpr size_t IMAGE_POSITION_SIZE = 5;  // byte 0 and an offset; offset 0 ends the records
constexpr uint32_t IMAGE_PREALLOCATED = FIXNUM_SEGMENT_SIZE + CHAR_SEGMENT_SIZE;

inline uint16_t get_u16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
inline uint32_t get_u32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
inline void put_u16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void put_u32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

inline uint32_t offset_of_ordinal(uint32_t k) { return 2 + 2 * k; }

// Consecutive ordinals whose records follow one another in the file.
struct ImageRun {
  uint32_t first;
  uint32_t count;
  size_t pos;  // file position of the first record
};

// An image whose records have been located and whose every field has been checked.
struct CheckedImage {
  const uint8_t* data = nullptr;
  size_t size = 0;
  std::vector<ImageRun> runs;
  uint32_t node_space = 0;  // one more than the highest ordinal with a record
  uint32_t live = 0;        // records
  size_t payload_pos = 0;
  uint32_t obarray = 0;  // ordinal of the *OBARRAY* symbol
};

// Checks the image; null when sound, else the problem (and *where, its file position).
const char* check_image(const uint8_t* data, size_t size, int64_t max_nodes, CheckedImage* image,
                        size_t* where);
