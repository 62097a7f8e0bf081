// Workspace images: SAVE writes the heap through a temporary file renamed into place; RESTORE
// reads the whole file, has it checked, builds the new heap beside the old one, and only then
// replaces the old heap.
#include "memory/image.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "eval/context.h"
#include "eval/errors.h"
#include "eval/eval.h"
#include "host/console.h"
#include "host/replace_file.h"
#include "memory/alloc.h"
#include "memory/gc.h"
#include "memory/image_format.h"
#include "memory/node_reserve.h"
#include "streams/stream.h"
#include "symbols/args.h"
#include "symbols/builtin_list.h"
#include "symbols/function_table.h"
#include "symbols/symbol_table.h"
#include "symbols/system_symbols.h"
#include "symbols/toplevel.h"

int64_t image_node_limit = MAX_HEAP_NODES;

namespace {

// ---------------------------------------------------------------------------------------------
// Writing.

// Node pointers to offsets: the segments sorted by address, each with the offset of its first
// node, so that a pointer costs a binary search instead of a walk of the segment list.
class OffsetMap {
 public:
  OffsetMap() {
    uint32_t base = 2;
    for (NodeSegment* seg = segment_list; seg; seg = seg->next) {
      spans_.push_back({seg->nodes, seg->nodes + seg->count, base});
      base += 2 * static_cast<uint32_t>(seg->count);
    }
    std::sort(spans_.begin(), spans_.end(),
              [](const Span& a, const Span& b) { return a.begin < b.begin; });
  }
  // False for a pointer that is not the address of a node of a segment.
  bool offset(const Node* n, uint32_t* out) {
    if (!n) {
      *out = 0;
      return true;
    }
    if (!(hint_ < spans_.size() && n >= spans_[hint_].begin && n < spans_[hint_].end)) {
      auto after = std::upper_bound(spans_.begin(), spans_.end(), n,
                                    [](const Node* key, const Span& s) { return key < s.begin; });
      if (after == spans_.begin()) return false;
      hint_ = static_cast<size_t>(after - 1 - spans_.begin());
      if (n >= spans_[hint_].end) return false;
    }
    const Span& s = spans_[hint_];
    size_t bytes = reinterpret_cast<const char*>(n) - reinterpret_cast<const char*>(s.begin);
    if (bytes % sizeof(Node) != 0) return false;
    *out = s.base + 2 * static_cast<uint32_t>(bytes / sizeof(Node));
    return true;
  }

 private:
  struct Span {
    const Node* begin;
    const Node* end;
    uint32_t base;
  };
  std::vector<Span> spans_;
  size_t hint_ = 0;
};

enum class SaveStatus { SAVED, BAD_POINTER, VECTOR_TOO_LARGE, STRING_TOO_LONG, WRITE_FAILED };

class ImageWriter {
 public:
  explicit ImageWriter(FILE* file) : file_(file), buffer_(BUFFER_SIZE) {}

  SaveStatus write() {
    uint32_t header;
    if (!offsets_.offset(obarray_symbol, &header)) return SaveStatus::BAD_POINTER;
    uint8_t bytes[IMAGE_RECORD_SIZE];
    put_u32(bytes, header);
    put(bytes, IMAGE_HEADER_SIZE);
    uint32_t expected = 2;
    uint32_t current = 2;
    for (NodeSegment* seg = segment_list; seg; seg = seg->next) {
      for (int32_t i = 0; i < seg->count; ++i, current += 2) {
        const Node* n = &seg->nodes[i];
        if (n->type == FREE_NODE) continue;
        if (expected != current) {
          bytes[0] = FREE_NODE;
          put_u32(bytes + 1, current);
          put(bytes, IMAGE_POSITION_SIZE);
          expected = current;
        }
        if (SaveStatus s = record(n); s != SaveStatus::SAVED) return s;
        if (vector_like(n) || n->type == STRING) with_payload_.push_back(n);
        expected += 2;
      }
    }
    memset(bytes, 0, IMAGE_POSITION_SIZE);
    put(bytes, IMAGE_POSITION_SIZE);
    for (const Node* n : with_payload_)
      if (SaveStatus s = payload(n); s != SaveStatus::SAVED) return s;
    flush();
    return failed_ ? SaveStatus::WRITE_FAILED : SaveStatus::SAVED;
  }

  const Node* offender() const { return offender_; }

 private:
  static constexpr size_t BUFFER_SIZE = 1 << 20;

  void put(const void* p, size_t n) {
    if (used_ + n > BUFFER_SIZE) flush();
    if (n > BUFFER_SIZE) {
      if (fwrite(p, 1, n, file_) != n) failed_ = true;
      return;
    }
    memcpy(buffer_.data() + used_, p, n);
    used_ += n;
  }
  void flush() {
    if (used_ > 0 && fwrite(buffer_.data(), 1, used_, file_) != used_) failed_ = true;
    used_ = 0;
  }

  SaveStatus bad(const Node* n, SaveStatus s) {
    offender_ = n;
    return s;
  }

  SaveStatus record(const Node* n) {
    uint8_t r[IMAGE_RECORD_SIZE] = {};
    r[0] = n->type;
    uint8_t* p = r + 1;
    uint32_t a;
    uint32_t d;
    switch (n->type) {
      case CONS:
      case UNNAMED_STREAM:
        if (!offsets_.offset(n->pair.car, &a) || !offsets_.offset(n->pair.cdr, &d))
          return bad(n, SaveStatus::BAD_POINTER);
        put_u32(p, a);
        put_u32(p + 4, d);
        break;
      case SUBR:
      case FSUBR:
        put_u16(p + 4, static_cast<uint32_t>(n->subr.slot));
        break;
      case SYMBOL:
      case OBJECT:
      case ARRAY:
      case CLOSURE:
        if (n->vec.size > IMAGE_FIELD_LIMIT) return bad(n, SaveStatus::VECTOR_TOO_LARGE);
        put_u16(p, static_cast<uint32_t>(n->vec.size));
        break;
      case FIXNUM:
        put_u32(p, static_cast<uint32_t>(n->int_value));
        break;
      case FLONUM: {
        uint64_t bits;
        memcpy(&bits, &n->float_value, sizeof bits);
        put_u32(p, static_cast<uint32_t>(bits));
        put_u32(p + 4, static_cast<uint32_t>(bits >> 32));
        break;
      }
      case STRING:
        if (n->str.length > IMAGE_FIELD_LIMIT) return bad(n, SaveStatus::STRING_TOO_LONG);
        put_u16(p, static_cast<uint32_t>(n->str.length));
        break;
      case FILE_STREAM:
        put_u16(p + 4, static_cast<uint32_t>(n->stream.saved_char));
        break;
      case CHARACTER:
        put_u16(p, static_cast<uint32_t>(n->char_code));
        break;
      default:
        return bad(n, SaveStatus::BAD_POINTER);
    }
    put(r, IMAGE_RECORD_SIZE);
    return SaveStatus::SAVED;
  }

  SaveStatus payload(const Node* n) {
    if (vector_like(n)) {
      uint8_t element[4];
      for (int32_t i = 0; i < n->vec.size; ++i) {
        uint32_t off;
        if (!offsets_.offset(n->vec.data[i], &off)) return bad(n, SaveStatus::BAD_POINTER);
        put_u32(element, off);
        put(element, 4);
      }
    } else if (n->type == STRING) {
      put(n->str.bytes, static_cast<size_t>(n->str.length));
    }
    return SaveStatus::SAVED;
  }

  FILE* file_;
  OffsetMap offsets_;
  std::vector<uint8_t> buffer_;
  size_t used_ = 0;
  std::vector<const Node*> with_payload_;  // in ordinal order, for the payload section
  bool failed_ = false;
  const Node* offender_ = nullptr;
};

// What a failed write reports, filled before the writer's locals are gone.
struct SaveFailure {
  SaveStatus status;
  int32_t size;
};

SaveFailure write_image(FILE* file) {
  ImageWriter writer(file);
  SaveStatus s = writer.write();
  int32_t size = 0;
  if (s == SaveStatus::VECTOR_TOO_LARGE) size = writer.offender()->vec.size;
  if (s == SaveStatus::STRING_TOO_LONG) size = writer.offender()->str.length - 1;
  return {s, size};
}

// ---------------------------------------------------------------------------------------------
// Restoring.

// The nodes a restore may need after the heap is replaced, before anything else can run: the
// system symbols an image lacks and the fresh console streams.
constexpr int32_t SETUP_RESERVE = 512;

// A heap being built from a checked image, not yet linked into the allocation state.
struct NewHeap {
  NodeSegment* first = nullptr;
  NodeSegment* last = nullptr;
  int32_t segments = 0;
  int32_t nodes = 0;
  int64_t bytes = 0;
  Node* obarray = NIL;
};

void release_storage(Node* n) {
  if (n->type == STRING && n->str.bytes) release_string_storage(n->str.bytes, n->str.length);
  if (vector_like(n) && n->vec.data) free(n->vec.data);
}

// Frees a heap that was never installed.
void discard(NewHeap* heap) {
  for (NodeSegment* seg = heap->first; seg;) {
    NodeSegment* next = seg->next;
    for (int32_t i = 0; i < seg->count; ++i) release_storage(&seg->nodes[i]);
    free(seg);
    seg = next;
  }
  *heap = NewHeap{};
}

bool add_segment(NewHeap* heap, int32_t n) {
  NodeSegment* seg = allocate_node_segment(n);
  if (!seg) return false;
  if (heap->last)
    heap->last->next = seg;
  else
    heap->first = seg;
  heap->last = seg;
  ++heap->segments;
  heap->nodes += n;
  heap->bytes += static_cast<int64_t>(sizeof(NodeSegment)) + static_cast<int64_t>(n) * sizeof(Node);
  return true;
}

// Builds every node of the image into new segments of the restoring interpreter's segment size.
// False (and nothing built) when the host refuses memory.
bool build_heap(const CheckedImage& image, NewHeap* heap) {
  int32_t seg_size = node_segment_size > 0 ? node_segment_size : DEFAULT_SEGMENT_SIZE;
  int64_t ordinary = static_cast<int64_t>(image.node_space) - IMAGE_PREALLOCATED;
  int64_t ordinary_live = static_cast<int64_t>(image.live) - IMAGE_PREALLOCATED;
  int64_t segments = (ordinary + seg_size - 1) / seg_size;
  if (segments * seg_size - ordinary_live < SETUP_RESERVE)
    segments += (SETUP_RESERVE + seg_size - 1) / seg_size;
  std::vector<NodeSegment*> table;
  if (!add_segment(heap, FIXNUM_SEGMENT_SIZE) || !add_segment(heap, CHAR_SEGMENT_SIZE)) {
    discard(heap);
    return false;
  }
  for (int64_t i = 0; i < segments; ++i) {
    if (!add_segment(heap, seg_size)) {
      discard(heap);
      return false;
    }
    table.push_back(heap->last);
  }
  Node* fixnums = heap->first->nodes;
  Node* chars = heap->first->next->nodes;
  auto node_at = [&](uint32_t offset) -> Node* {
    if (offset == 0) return NIL;
    uint32_t k = (offset - 2) / 2;
    if (k < FIXNUM_SEGMENT_SIZE) return &fixnums[k];
    if (k < IMAGE_PREALLOCATED) return &chars[k - FIXNUM_SEGMENT_SIZE];
    k -= IMAGE_PREALLOCATED;
    return &table[k / seg_size]->nodes[k % seg_size];
  };

  const uint8_t* payload = image.data + image.payload_pos;
  for (const ImageRun& run : image.runs) {
    const uint8_t* rec = image.data + run.pos;
    for (uint32_t j = 0; j < run.count; ++j, rec += IMAGE_RECORD_SIZE) {
      Node* n = node_at(offset_of_ordinal(run.first + j));
      const uint8_t* p = rec + 1;
      n->type = rec[0];
      n->flags = 0;
      n->in_code = 0;
      n->code = 0;
      switch (n->type) {
        case CONS:
        case UNNAMED_STREAM:
          n->pair.car = node_at(get_u32(p));
          n->pair.cdr = node_at(get_u32(p + 4));
          break;
        case SUBR:
        case FSUBR:
          n->subr.slot = static_cast<int16_t>(get_u16(p + 4));
          n->subr.handler = function_table[n->subr.slot].handler;
          break;
        case SYMBOL:
        case OBJECT:
        case ARRAY:
        case CLOSURE: {
          int32_t size = get_u16(p);
          n->vec.size = 0;
          n->vec.data = nullptr;
          if (size > 0) {
            Node** data = static_cast<Node**>(malloc(static_cast<size_t>(size) * sizeof(Node*)));
            if (!data) {
              n->type = FREE_NODE;
              discard(heap);
              return false;
            }
            for (int32_t i = 0; i < size; ++i) data[i] = node_at(get_u32(payload + 4 * i));
            n->vec.data = data;
            n->vec.size = size;
            heap->bytes += static_cast<int64_t>(size) * static_cast<int64_t>(sizeof(Node*));
          }
          payload += 4 * static_cast<size_t>(size);
          break;
        }
        case FIXNUM:
          n->int_value = static_cast<int32_t>(get_u32(p));
          break;
        case FLONUM: {
          uint64_t bits = get_u32(p) | static_cast<uint64_t>(get_u32(p + 4)) << 32;
          memcpy(&n->float_value, &bits, sizeof bits);
          break;
        }
        case STRING: {
          int32_t length = get_u16(p);
          char* bytes = take_string_storage(length);
          if (!bytes) {
            n->type = FREE_NODE;
            discard(heap);
            return false;
          }
          memcpy(bytes, payload, static_cast<size_t>(length));
          n->str.bytes = bytes;
          n->str.length = length;
          heap->bytes += length;
          payload += static_cast<size_t>(length);
          break;
        }
        case FILE_STREAM:
          n->stream.file = nullptr;
          n->stream.saved_char = static_cast<int16_t>(get_u16(p + 4));
          break;
        case CHARACTER:
          n->char_code = get_u16(p);
          break;
        default:
          break;
      }
    }
  }
  heap->obarray = node_at(offset_of_ordinal(image.obarray));
  return true;
}

// Gives back the whole current heap: string bytes, element arrays, the files of file streams
// (not the host's standard handles, which belong to the process), the segments.
void release_heap() {
  for (NodeSegment* seg = segment_list; seg;) {
    NodeSegment* next = seg->next;
    for (int32_t i = 0; i < seg->count; ++i) {
      Node* n = &seg->nodes[i];
      release_storage(n);
      if (n->type == FILE_STREAM && n->stream.file && !console_file(n->stream.file))
        fclose(n->stream.file);
    }
    free(seg);
    seg = next;
  }
}

// Replaces the heap with the built one and sets up the workspace in it: empty stacks,
// environments and context stack, every unreached node freed, the system symbols found again
// with fresh console streams.
void install_heap(NewHeap* heap) {
  release_heap();
  segment_list = heap->first;
  last_segment = heap->last;
  fixnum_segment = heap->first;
  char_segment = heap->first->next;
  fixnum_nodes = fixnum_segment->nodes;
  char_nodes = char_segment->nodes;
  segment_count = heap->segments;
  node_count = heap->nodes;
  bytes_allocated = heap->bytes;
  free_list = NIL;
  free_count = 0;
  gc_count = 0;
  // Every cell outside the heap that held a node of the old one is cleared, *UNBOUND* among
  // them until the set-up finds it again; then only the symbol table is a root.
  clear_gc_roots();
  obarray_symbol = heap->obarray;
  *heap = NewHeap{};
  init_node_reserve();  // its block went with the old heap if it had joined it
  init_evaluator();
  reset_stacks();
  break_level = 0;
  context_top = nullptr;
  // Nothing can fail here but the host's memory; no frame of the old workspace may be landed on.
  static ContextFrame setup;
  begin_context(&setup, CTX_TOP_LEVEL | CTX_ERROR, NIL);
  if (RESUME_POINT(setup)) fatal_error("insufficient memory");
  collect_garbage();
  setup_system_symbols();
  end_context(&setup);
  context_top = nullptr;
}

ImageOutcome refused(const char* problem, size_t where) {
  ImageOutcome out{ImageOutcome::REFUSED, {}};
  snprintf(out.reason, sizeof out.reason, "%s at byte %zu", problem, where);
  return out;
}

// The name with ".wks" appended when it has no extension, in a new string.
Node* image_file_name(Node* name) {
  const char* text = str_text(name);
  if (!needs_extension(text)) return name;
  size_t len = strlen(text);
  Node* full;
  protect_keep(&name);
  protect(&full);
  full = new_string(static_cast<int32_t>(len) + 5);
  memcpy(str_bytes(full), str_text(name), len);
  memcpy(str_bytes(full) + len, ".wks", 5);
  unprotect(2);
  return full;
}

}  // namespace

bool write_heap_image(FILE* file) { return write_image(file).status == SaveStatus::SAVED; }

ImageOutcome restore_image_bytes(const uint8_t* data, size_t size) {
  NewHeap heap;
  {
    CheckedImage image;
    size_t where = 0;
    if (const char* problem = check_image(data, size, image_node_limit, &image, &where))
      return refused(problem, where);
    if (!build_heap(image, &heap)) return {ImageOutcome::NO_MEMORY, {}};
  }
  install_heap(&heap);
  return {ImageOutcome::RESTORED, {}};
}

ImageOutcome restore_image_file(const char* name) {
  unsigned char* data;
  size_t size;
  if (!read_whole_file(name, &data, &size)) return {ImageOutcome::CANNOT_OPEN, {}};
  ImageOutcome out = restore_image_bytes(data, size);
  free(data);
  return out;
}

bool restore_workspace(const char* name) {
  ImageOutcome out = restore_image_file(name);  // name is not read once the heap is replaced
  if (out.status == ImageOutcome::RESTORED) return true;
  if (out.status == ImageOutcome::CANNOT_OPEN) return false;
  Node* value;
  protect(&value);
  value = make_string(name);
  if (out.status == ImageOutcome::NO_MEMORY)
    lisp_error("insufficient memory for workspace image", value);
  value = new_string(static_cast<int32_t>(strlen(name) + strlen(out.reason) + 3));
  snprintf(str_bytes(value), static_cast<size_t>(value->str.length), "%s: %s", name, out.reason);
  lisp_error("bad workspace image", value);
}

bool restore_startup_workspace(const char* name) {
  ImageOutcome out = restore_image_file(name);
  if (out.status == ImageOutcome::RESTORED) return true;
  if (out.status == ImageOutcome::CANNOT_OPEN) return false;
  char text[300];
  if (out.status == ImageOutcome::NO_MEMORY)
    snprintf(text, sizeof text, "error: insufficient memory for workspace image - \"%s\"\n", name);
  else
    snprintf(text, sizeof text, "error: bad workspace image - \"%s: %s\"\n", name, out.reason);
  for (const char* p = text; *p; ++p) console_put_char(stdout, *p);
  return false;
}

bool save_workspace(const char* name) {
  ReplacementFile file;
  if (!begin_replacement(&file, name)) return false;
  ContextFrame guard;
  begin_context(&guard, CTX_UNWIND, NIL);
  if (RESUME_POINT(guard)) {  // an error or exit out of *GC-HOOK*
    end_context(&guard);
    abandon_replacement(&file);
    jump_to(jump_target, jump_kind, jump_value);
  }
  collect_garbage();  // only reachable nodes are written
  end_context(&guard);
  SaveFailure result = write_image(file.file);
  if (result.status == SaveStatus::SAVED) {
    if (commit_replacement(&file)) return true;
    result.status = SaveStatus::WRITE_FAILED;
  }
  abandon_replacement(&file);
  switch (result.status) {
    case SaveStatus::VECTOR_TOO_LARGE:
      lisp_error("vector too large for a workspace image", make_fixnum(result.size));
    case SaveStatus::STRING_TOO_LONG:
      lisp_error("string too long for a workspace image", make_fixnum(result.size));
    case SaveStatus::BAD_POINTER:
      lisp_fail("bad pointer found during image save");
    default:
      lisp_error("can't write workspace image", make_string(name));
  }
}

// SAVE name: T, or NIL when the file cannot be created.
Node* builtin_save() {
  Node* name = get_filename_arg();
  last_arg();
  name = image_file_name(name);
  protect_keep(&name);
  bool saved = save_workspace(str_text(name));
  unprotect();
  return lisp_bool(saved);
}

// RESTORE name: NIL when the file cannot be opened; otherwise it does not return but goes to
// the top level of the restored workspace.
Node* builtin_restore() {
  Node* name = get_filename_arg();
  last_arg();
  name = image_file_name(name);
  protect_keep(&name);
  if (!restore_workspace(str_text(name))) {
    unprotect();
    return NIL;
  }
  text_to_stdout("[ returning to the top level ]\n");
  longjmp(top_level_restart, 1);
}
