// The image checker: locates every record of a workspace image and checks every field before
// anything of the heap is touched, so that a damaged, truncated or foreign image is refused.
//
// Beyond the layout (record types, offsets that name nodes with records, payload sizes that
// match the file, the end record), it checks what the rest of the interpreter relies on
// without testing: the small integers and characters in their places, symbols of four
// elements named by strings, closures whose parameter lists have the shape closure making
// gives them, a symbol table of the size interning expects, objects whose class is an object,
// string queues made of conses, built-in slots of the function table with the kind of their slot.
#include <algorithm>
#include <cstdint>

#include "memory/image_format.h"
#include "symbols/function_table.h"
#include "symbols/symbol_table.h"

namespace {

class Checker {
 public:
  Checker(const uint8_t* data, size_t size, int64_t max_nodes, CheckedImage* image)
      : data_(data), size_(size), max_nodes_(max_nodes), image_(image) {
    image_->data = data;
    image_->size = size;
  }

  const char* run(size_t* where) {
    if (!locate_records() || !check_records()) {
      *where = where_;
      return problem_;
    }
    return nullptr;
  }

 private:
  bool fail(const char* problem, size_t where) {
    problem_ = problem;
    where_ = where;
    return false;
  }

  // The record of ordinal k, or null when k has none.
  const uint8_t* record(uint32_t k) const {
    if (!dense_.empty()) return dense_[k] ? data_ + dense_[k] : nullptr;
    const std::vector<ImageRun>& runs = image_->runs;
    auto inside = [k](const ImageRun& r) { return k >= r.first && k - r.first < r.count; };
    if (hint_ < runs.size() && inside(runs[hint_])) return data_ + runs[hint_].pos + record_at(k);
    auto after = std::upper_bound(runs.begin(), runs.end(), k,
                                  [](uint32_t key, const ImageRun& r) { return key < r.first; });
    if (after == runs.begin()) return nullptr;
    const ImageRun& r = *(after - 1);
    if (!inside(r)) return nullptr;
    hint_ = static_cast<size_t>(after - 1 - runs.begin());
    return data_ + r.pos + record_at(k);
  }
  size_t record_at(uint32_t k) const {
    return static_cast<size_t>(k - image_->runs[hint_].first) * IMAGE_RECORD_SIZE;
  }

  // A reference: NIL (*rec null) or a node with a record. False for anything else.
  bool target(uint32_t offset, const uint8_t** rec) const {
    *rec = nullptr;
    if (offset == 0) return true;
    if (offset & 1u) return false;
    uint32_t k = (offset - 2) / 2;
    if (k >= image_->node_space) return false;
    size_t saved = hint_;
    *rec = record(k);
    if (!*rec) hint_ = saved;
    return *rec != nullptr;
  }
  static int type_of_target(const uint8_t* rec) { return rec ? rec[0] : -1; }

  bool locate_records() {
    if (size_ < IMAGE_HEADER_SIZE) return fail("the image is shorter than its header", 0);
    const char* truncated = "the image ends before its end record";
    size_t pos = IMAGE_HEADER_SIZE;
    uint64_t next = 0;  // the ordinal of the next record
    for (;;) {
      if (pos >= size_) return fail(truncated, pos);
      uint8_t type = data_[pos];
      if (type == FREE_NODE) {
        if (size_ - pos < IMAGE_POSITION_SIZE) return fail(truncated, pos);
        uint32_t offset = get_u32(data_ + pos + 1);
        if (offset == 0) {
          pos += IMAGE_POSITION_SIZE;
          break;
        }
        if (offset & 1u) return fail("a position record with an odd offset", pos);
        uint64_t k = (offset - 2) / 2;
        if (k < next) return fail("a position record that goes back", pos);
        next = k;
        pos += IMAGE_POSITION_SIZE;
        continue;
      }
      if (type > UNNAMED_STREAM) return fail("a record of unknown type", pos);
      if (size_ - pos < IMAGE_RECORD_SIZE) return fail(truncated, pos);
      if (static_cast<int64_t>(next) >= max_nodes_)
        return fail("a node space larger than this interpreter can hold", pos);
      std::vector<ImageRun>& runs = image_->runs;
      // A run is a stretch of ordinals whose records are contiguous in the file; a position
      // record starts a new one even when it names the very next ordinal.
      if (runs.empty() || runs.back().first + runs.back().count != next ||
          runs.back().pos + runs.back().count * IMAGE_RECORD_SIZE != pos)
        runs.push_back({static_cast<uint32_t>(next), 0, pos});
      ++runs.back().count;
      ++image_->live;
      image_->node_space = static_cast<uint32_t>(next + 1);
      ++next;
      pos += IMAGE_RECORD_SIZE;
    }
    image_->payload_pos = pos;
    index_records();
    return true;
  }

  // Where the node space is not much larger than the records, every ordinal gets the file
  // position of its record (0 for none), so that a reference costs one load instead of a
  // search of the runs.
  void index_records() {
    uint64_t space = image_->node_space;
    if (size_ > UINT32_MAX || space > 8 * static_cast<uint64_t>(image_->live) + 4096) return;
    dense_.assign(space, 0);
    for (const ImageRun& r : image_->runs)
      for (uint32_t j = 0; j < r.count; ++j)
        dense_[r.first + j] = static_cast<uint32_t>(r.pos + j * IMAGE_RECORD_SIZE);
  }

  bool check_records() {
    const std::vector<ImageRun>& runs = image_->runs;
    if (runs.empty() || runs[0].first != 0 || runs[0].count < IMAGE_PREALLOCATED)
      return fail("the small integers and characters are incomplete", IMAGE_HEADER_SIZE);
    const uint8_t* obarray;
    uint32_t header = get_u32(data_);
    if (!target(header, &obarray) || type_of_target(obarray) != SYMBOL)
      return fail("the header does not name a symbol", 0);
    image_->obarray = (header - 2) / 2;
    payload_ = image_->payload_pos;
    for (const ImageRun& r : runs) {
      for (uint32_t j = 0; j < r.count; ++j) {
        size_t pos = r.pos + static_cast<size_t>(j) * IMAGE_RECORD_SIZE;
        if (!check_record(r.first + j, pos)) return false;
      }
    }
    if (payload_ != size_) return fail("bytes after the payload", payload_);
    return true;
  }

  bool check_record(uint32_t k, size_t pos) {
    const uint8_t* rec = data_ + pos;
    const uint8_t* p = rec + 1;
    int type = rec[0];
    if (k < FIXNUM_SEGMENT_SIZE) {
      if (type != FIXNUM || static_cast<int32_t>(get_u32(p)) != static_cast<int32_t>(k) - 128)
        return fail("a small integer out of place", pos);
      return true;
    }
    if (k < IMAGE_PREALLOCATED) {
      if (type != CHARACTER || get_u16(p) != k - FIXNUM_SEGMENT_SIZE)
        return fail("a character out of place", pos);
      return true;
    }
    switch (type) {
      case CONS:
      case UNNAMED_STREAM: {
        const uint8_t* a;
        const uint8_t* d;
        if (!target(get_u32(p), &a) || !target(get_u32(p + 4), &d))
          return fail("a pointer to no node", pos);
        if (type == UNNAMED_STREAM && (a && a[0] != CONS)) return fail("a bad string queue", pos);
        if (type == UNNAMED_STREAM && (d && d[0] != CONS)) return fail("a bad string queue", pos);
        return true;
      }
      case SUBR:
      case FSUBR: {
        int slot = static_cast<int16_t>(get_u16(p + 4));
        if (slot < 0 || slot >= FUNCTION_TABLE_SIZE || function_table[slot].kind != type)
          return fail("a built-in with a bad slot", pos);
        return true;
      }
      case SYMBOL:
      case OBJECT:
      case ARRAY:
      case CLOSURE:
        return check_vector(k, type, get_u16(p), pos);
      case FIXNUM: {
        int32_t v = static_cast<int32_t>(get_u32(p));
        if (v >= FIXNUM_CACHE_LOW && v <= FIXNUM_CACHE_HIGH)
          return fail("a small integer outside its segment", pos);
        return true;
      }
      case STRING: {
        size_t n = get_u16(p);
        if (n == 0) return fail("a string without its zero byte", pos);
        if (size_ - payload_ < n) return fail("the payload ends early", payload_);
        if (data_[payload_ + n - 1] != 0) return fail("a string without its zero byte", pos);
        payload_ += n;
        return true;
      }
      case FILE_STREAM: {
        int c = static_cast<int16_t>(get_u16(p + 4));
        if (c < -1 || c > 255) return fail("a bad pushed-back character", pos);
        return true;
      }
      case CHARACTER:
        return fail("a character outside its segment", pos);
      default:  // FLONUM: every bit pattern is a double
        return true;
    }
  }

  bool check_vector(uint32_t k, int type, uint32_t n, size_t pos) {
    if (size_ - payload_ < static_cast<size_t>(n) * 4)
      return fail("the payload ends early", payload_);
    const uint8_t* elements = data_ + payload_;
    for (uint32_t i = 0; i < n; ++i) {
      const uint8_t* rec;
      if (!target(get_u32(elements + 4 * i), &rec))
        return fail("a pointer to no node", payload_ + 4 * i);
    }
    payload_ += static_cast<size_t>(n) * 4;
    auto element_type = [&](uint32_t i) {
      const uint8_t* rec;
      target(get_u32(elements + 4 * i), &rec);
      return type_of_target(rec);
    };
    switch (type) {
      case SYMBOL:
        if (n != 4 || element_type(SYM_NAME) != STRING) return fail("a bad symbol", pos);
        if (k == image_->obarray && !symbol_table(get_u32(elements + 4 * SYM_VALUE)))
          return fail("*OBARRAY* without its table", pos);
        return true;
      case OBJECT:
        if (n < 1 || element_type(0) != OBJECT) return fail("an object without a class", pos);
        return true;
      case CLOSURE:
        if (n != CLOSURE_SIZE || !parameter_list(get_u32(elements + 4 * CLO_REQUIRED), 0) ||
            !parameter_list(get_u32(elements + 4 * CLO_OPTIONAL), 3) ||
            !parameter_list(get_u32(elements + 4 * CLO_KEYS), 4) ||
            !parameter_list(get_u32(elements + 4 * CLO_AUX), 2))
          return fail("a bad closure", pos);
        return true;
      default:
        return true;
    }
  }

  // The system symbols live only through the symbol table, so it must be one that interning
  // enters them into.
  bool symbol_table(uint32_t value) const {
    const uint8_t* rec;
    return target(value, &rec) && type_of_target(rec) == ARRAY && get_u16(rec + 1) == OBARRAY_SIZE;
  }

  // A proper list whose every element is a chain of at least chain conses through the cdrs
  // (a parameter entry), or anything when chain is 0.
  bool parameter_list(uint32_t list, int chain) const {
    uint64_t steps = 0;
    for (uint32_t cell = list; cell != 0;) {
      const uint8_t* rec;
      if (!target(cell, &rec) || rec[0] != CONS || ++steps > image_->live) return false;
      uint32_t entry = get_u32(rec + 1);
      for (int i = 0; i < chain; ++i) {
        const uint8_t* e;
        if (!target(entry, &e) || type_of_target(e) != CONS) return false;
        entry = get_u32(e + 5);
      }
      cell = get_u32(rec + 5);
    }
    return true;
  }

  const uint8_t* data_;
  size_t size_;
  int64_t max_nodes_;
  CheckedImage* image_;
  size_t payload_ = 0;
  mutable size_t hint_ = 0;
  std::vector<uint32_t> dense_;
  const char* problem_ = nullptr;
  size_t where_ = 0;
};

}  // namespace

const char* check_image(const uint8_t* data, size_t size, int64_t max_nodes, CheckedImage* image,
                        size_t* where) {
  *image = CheckedImage{};
  Checker checker(data, size, max_nodes, image);
  return checker.run(where);
}
